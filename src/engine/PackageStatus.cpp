#include "engine/PackageStatus.h"

#include "engine/JsonReader.h"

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
    r.required("id", id);
    r.required("name", name);
    r.required("state", state);
    r.required("error", error);
    r.required("size_mb", size_mb);
    r.required("done_mb", done_mb);
}
