/*
 * Turns the congregation's record into JSON and back, and keeps it on disk. load() reads the file
 * at url() and passes its bytes to fromJson(), where the small readers at the top check each
 * value's type and fall back to a default one key at a time. A file that fails to open or parse
 * goes to keepAside() before the defaults are returned, because save() writes toJson() to that
 * same path. A key added to the record must be handled in both fromJson() and toJson(), or it is
 * lost between runs.
 */
#include "core/Profile.h"

#include "base/AppPaths.h"
#include "base/WholeFile.h"

#include <QDebug>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

namespace {

// A stored empty string counts as a value and is kept; the fallback is for a missing key, null or
// another type.
QString text(const QJsonObject &object, const QString &key, const QString &fallback)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? value.toString() : fallback;
}

bool flag(const QJsonObject &object, const QString &key, bool fallback)
{
    const QJsonValue value = object.value(key);
    return value.isBool() ? value.toBool() : fallback;
}

// Zero is a valid result; only a missing key or a value that is not a number gives nothing.
std::optional<double> number(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    return value.isDouble() ? std::optional<double>(value.toDouble()) : std::nullopt;
}

// A list of strings, or nothing when the value is not an array of strings only.
std::optional<QStringList> texts(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (!value.isArray())
        return std::nullopt;
    QStringList list;
    for (const QJsonValue &element : value.toArray()) {
        // One wrong element discards the whole list, so the caller's default replaces it instead
        // of a shortened list; an empty array passes and stays empty.
        if (!element.isString())
            return std::nullopt;
        list.append(element.toString());
    }
    return list;
}

std::optional<QList<MeetingTime>> meetingTimeList(const QJsonObject &object)
{
    const QJsonValue value = object.value(QStringLiteral("meetingTimes"));
    if (!value.isArray())
        return std::nullopt;
    QList<MeetingTime> list;
    for (const QJsonValue &element : value.toArray()) {
        const std::optional<MeetingTime> meetingTime = MeetingTime::fromJson(element);
        // Same rule as in texts(): one entry that does not decode drops them all, and fromJson()
        // then uses a single default MeetingTime.
        if (!meetingTime)
            return std::nullopt;
        list.append(*meetingTime);
    }
    return list;
}

// One JSON value in compact form.
QByteArray encoded(const QJsonValue &value)
{
    // QJsonDocument only writes arrays and objects: wrap the value and strip the brackets.
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // For the string a, the array is ["a"], 5 bytes; mid(1, 3) leaves "a" with its quotes.
    return array.mid(1, array.size() - 2);
}

}

QString Profile::url()
{
    return AppPaths::support() + QStringLiteral("/profile.json");
}

QString Profile::systemTimeZone()
{
    return QString::fromUtf8(QTimeZone::systemTimeZoneId());
}

std::optional<Profile> Profile::fromJson(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();

    Profile profile;
    profile.church = text(object, QStringLiteral("church"), QString());
    profile.unitType = text(object, QStringLiteral("unitType"), QStringLiteral("ward"));
    profile.name = text(object, QStringLiteral("name"), QString());
    profile.stake = text(object, QStringLiteral("stake"), QString());
    profile.address = text(object, QStringLiteral("address"), QString());
    profile.lat = number(object, QStringLiteral("lat"));
    profile.lng = number(object, QStringLiteral("lng"));
    profile.meetingTimes = meetingTimeList(object).value_or(QList<MeetingTime>{MeetingTime()});
    profile.timezone = text(object, QStringLiteral("timezone"), systemTimeZone());
    // Read before targets, which falls back to it: a file with languages ["es"] and no targets
    // gets targets ["es"], one with an empty languages list gets ["fr"]. A stored empty targets
    // list stays empty.
    profile.languages = texts(object, QStringLiteral("languages")).value_or(QStringList{QStringLiteral("fr")});
    profile.speakers = texts(object, QStringLiteral("speakers")).value_or(QStringList{QStringLiteral("en")});
    // Files from before the speaker/target split only have "languages".
    profile.targets = texts(object, QStringLiteral("targets"))
                          .value_or(profile.languages.isEmpty() ? QStringList{QStringLiteral("fr")} : profile.languages);
    profile.meetingPicked = flag(object, QStringLiteral("meetingPicked"), false);
    profile.email = text(object, QStringLiteral("email"), QString());
    profile.extraEmails = texts(object, QStringLiteral("extraEmails")).value_or(QStringList());
    profile.approved = flag(object, QStringLiteral("approved"), false);
    profile.slug = text(object, QStringLiteral("slug"), QString());
    profile.claim = text(object, QStringLiteral("claim"), QString());
    profile.languagesPicked = flag(object, QStringLiteral("languagesPicked"), false);
    profile.setupDone = flag(object, QStringLiteral("setupDone"), false);
    profile.shareLogs = flag(object, QStringLiteral("shareLogs"), true);
    return profile;
}

QByteArray Profile::toJson() const
{
    QJsonArray times;
    for (const MeetingTime &meetingTime : meetingTimes)
        times.append(meetingTime.toJson());

    // QJsonObject sorts its keys; the file keeps this order, so the object is written here.
    using Field = std::pair<const char *, QJsonValue>;
    // Keys go into the output unescaped, so they must be plain literals without quotes or
    // backslashes.
    QList<Field> fields{
        {"church", church}, {"unitType", unitType}, {"name", name}, {"stake", stake}, {"address", address},
    };
    // The test is for presence, not for zero: a latitude of 0 is written.
    if (lat)
        fields.append({"lat", *lat});
    if (lng)
        fields.append({"lng", *lng});
    fields.append(QList<Field>{
        {"meetingTimes", times},
        {"timezone", timezone},
        {"languages", QJsonArray::fromStringList(languages)},
        {"email", email},
        {"approved", approved},
        {"slug", slug},
        {"claim", claim},
        {"languagesPicked", languagesPicked},
        {"setupDone", setupDone},
        {"speakers", QJsonArray::fromStringList(speakers)},
        {"targets", QJsonArray::fromStringList(targets)},
        {"meetingPicked", meetingPicked},
        {"extraEmails", QJsonArray::fromStringList(extraEmails)},
        {"shareLogs", shareLogs},
    });

    QByteArray json("{");
    for (const auto &[key, value] : fields) {
        // The opening brace alone is one byte, so the first field gets no comma before it.
        if (json.size() > 1)
            json.append(',');
        json.append('"').append(key).append("\":").append(encoded(value));
    }
    json.append('}');
    return json;
}

QString Profile::unreadableURL(int number)
{
    // 1 gives profile.json.unreadable, 2 gives profile.json.2.unreadable.
    return number == 1 ? url() + QStringLiteral(".unreadable") : url() + QStringLiteral(".%1.unreadable").arg(number);
}

namespace {
// Moves a profile file that could not be read out of the way of the next save: it may be all that
// is left of the congregation's set-up.
void keepAside(const QString &reason)
{
    constexpr int names = 100;
    for (int number = 1; number <= names; ++number) {
        const QString aside = Profile::unreadableURL(number);
        // A taken name belongs to a file kept earlier, which must not be overwritten.
        if (QFile::exists(aside))
            continue;
        if (QFile::rename(Profile::url(), aside)) {
            qWarning().noquote() << QStringLiteral("The congregation's settings file %1 %2; it is kept as %3.")
                                        .arg(Profile::url(), reason, aside);
            return;
        }
        // A failed rename is not tried under another name; this and 100 taken names both end in
        // the warning below.
        break;
    }
    qWarning().noquote() << QStringLiteral("The congregation's settings file %1 %2, and it could not be moved aside.")
                                .arg(Profile::url(), reason);
}
}

Profile Profile::load()
{
    QFile file(url());
    // No file is the normal state before the first save, so it gives the defaults without a
    // warning.
    if (!file.exists())
        return Profile();
    if (!file.open(QIODevice::ReadOnly)) {
        const QString reason = file.errorString();
        keepAside(QStringLiteral("cannot be read (%1)").arg(reason));
        return Profile();
    }
    const std::optional<Profile> stored = fromJson(file.readAll());
    // Closed first because keepAside() may rename the file by its path.
    file.close();
    if (!stored) {
        keepAside(QStringLiteral("is not a JSON object"));
        return Profile();
    }
    return *stored;
}

std::optional<QString> Profile::save() const
{
    return WholeFile::write(url(), toJson());
}
