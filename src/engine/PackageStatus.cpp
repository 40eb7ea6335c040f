/*
 * Reads the package list from JSON: decode() hands the document to JsonReader, the read() methods
 * name the members, and readWire() turns a state word into its case.
 */
#include "engine/PackageStatus.h"

#include "engine/JsonReader.h"

void readWire(const QString &text, PackageState &state)
{
    // The match is exact and case-sensitive: "Ready" gives Unknown.
    if (text == QLatin1String("ready"))
        state = PackageState::Ready;
    else if (text == QLatin1String("downloading"))
        state = PackageState::Downloading;
    else if (text == QLatin1String("failed"))
        state = PackageState::Failed;
    else if (text == QLatin1String("missing"))
        state = PackageState::Missing;
    else
        state = PackageState::Unknown;
}

std::optional<PackageList> PackageList::decode(const QByteArray &json)
{
    return JsonReader::decode<PackageList>(json);
}

void PackageList::read(JsonReader &r)
{
    r.required("packages", packages);
}

void PackageStatus::read(JsonReader &r)
{
    // These keys are the wire names, so renaming a field must leave them unchanged.
    r.required("id", id);
    r.required("name", name);
    r.required("state", state);
    r.required("error", error);
    r.required("size_mb", size_mb);
    r.required("done_mb", done_mb);
}
