#pragma once

#include "core/MeetingTime.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The congregation's persistent record, kept in profile.json in the support folder.
// Reading is lenient key by key; writing replaces the file in one step.
struct Profile {
    QString church;
    QString unitType = QStringLiteral("ward");
    QString name;
    QString stake;
    QString address;
    std::optional<double> lat;
    std::optional<double> lng;
    QList<MeetingTime> meetingTimes{MeetingTime()};
    QString timezone = systemTimeZone();
    QStringList languages{QStringLiteral("fr")};
    QStringList speakers{QStringLiteral("en")};
    QStringList targets{QStringLiteral("fr")};
    bool meetingPicked = false;
    QString email;
    QStringList extraEmails;
    bool approved = false;
    QString slug;
    QString claim;
    bool languagesPicked = false;
    bool setupDone = false;
    bool shareLogs = true;

    // profile.json in the support folder.
    static QString url();

    // Decodes a stored file. A missing, null or mistyped key takes its default;
    // only a document that is not a JSON object gives nothing.
    static std::optional<Profile> fromJson(const QByteArray &json);
    // Compact JSON with the keys in the file's fixed order; lat and lng left out when absent.
    QByteArray toJson() const;

    // The stored profile, or the defaults when the file is missing, unreadable or not an object.
    // A file that exists but cannot be read is kept aside (see unreadableURL) so that the next
    // save does not replace it.
    static Profile load();
    // Writes the file whole or not at all, creating the support folder first. Nothing on
    // success; otherwise the system's reason, and the old file stays as it was.
    std::optional<QString> save() const;
    // Where load() keeps a file it could not read; a later one gets a number.
    static QString unreadableURL(int number = 1);

    // The system's current time-zone identifier.
    static QString systemTimeZone();
};
