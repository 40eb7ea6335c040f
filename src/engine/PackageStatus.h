#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

class JsonReader;

// Where a package stands: "ready", "downloading", "failed" or "missing" on the wire (in that case);
// any other text is unknown.
enum class PackageState { Ready, Downloading, Failed, Missing, Unknown };
void readWire(const QString &text, PackageState &state);

// One downloadable package: a language's ("fr", "de", ...) or speech recognition's ("speech").
// Identified by its id.
struct PackageStatus {
    QString id;
    QString name;
    PackageState state = PackageState::Unknown;
    QString error; // empty when the last download did not fail
    double size_mb = 0;
    double done_mb = 0;

    void read(JsonReader &r);
    bool operator==(const PackageStatus &) const = default;
};

// The answer to GET api/packages: the packages in the engine's order.
struct PackageList {
    QList<PackageStatus> packages;

    // The list in one JSON document, or none when the document is not readable.
    static std::optional<PackageList> decode(const QByteArray &json);

    void read(JsonReader &r);
    bool operator==(const PackageList &) const = default;
};
