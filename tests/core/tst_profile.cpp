/*
 * Checks how a Profile travels to and from its JSON file: the defaults without a file, the round
 * trip of saved fields, the exact bytes written, and the reading of mistyped or damaged input.
 * Most tests go through the disk, while the table of single keys hands its bytes to
 * Profile::fromJson and compares one value through field. The files on disk are state the tests
 * share, so init wipes the support folder before each of them. Order matters inside a test too,
 * because loading an unreadable file moves it aside and frees its path.
 */
#include "TestEnvironment.h"

#include "base/AppPaths.h"
#include "core/Profile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace {

// Puts raw bytes where Profile::load looks, so a test can feed it content that save would not
// write. The folder is made first because init has removed it and QFile does not create missing
// folders. The file is flushed and closed on leaving the function, before the caller loads it.
void writeProfileFile(const QByteArray &bytes)
{
    QDir().mkpath(AppPaths::support());
    QFile file(Profile::url());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Gives a marker text when the file can't be opened, so a missing file does not compare equal to
// an empty one. unreadableFilesAreAllKept needs this, as it expects an empty byte array from the
// first kept file.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

QByteArray readProfileFile()
{
    return readFile(Profile::url());
}

// One field of a profile as a comparable value; meeting times as "day time" texts.
QVariant field(const Profile &profile, const QString &name)
{
    if (name == u"church")
        return profile.church;
    if (name == u"unitType")
        return profile.unitType;
    if (name == u"name")
        return profile.name;
    if (name == u"timezone")
        return profile.timezone;
    // An absent coordinate becomes an invalid QVariant, which differs from QVariant(0.0), so a lat
    // wrongly read as 0 does not pass for a missing one.
    if (name == u"lat")
        return profile.lat ? QVariant(*profile.lat) : QVariant();
    if (name == u"lng")
        return profile.lng ? QVariant(*profile.lng) : QVariant();
    if (name == u"languages")
        return profile.languages;
    if (name == u"speakers")
        return profile.speakers;
    if (name == u"targets")
        return profile.targets;
    if (name == u"extraEmails")
        return profile.extraEmails;
    if (name == u"approved")
        return profile.approved;
    if (name == u"setupDone")
        return profile.setupDone;
    if (name == u"meetingPicked")
        return profile.meetingPicked;
    if (name == u"shareLogs")
        return profile.shareLogs;
    if (name == u"meetingTimes") {
        QStringList times;
        // The id is left out of the text: it changes with each reading and would make two
        // otherwise equal lists differ.
        for (const MeetingTime &time : profile.meetingTimes)
            times.append(time.day + u' ' + time.time);
        return times;
    }
    // Ends the test program, so a misspelt name in a data row can't pass as an empty value. Rows
    // about stake, address, email, slug, claim or languagesPicked would first need a branch above.
    qFatal("unknown field %s", qPrintable(name));
}

// Sets the fields to values other than the defaults, so a key lost in saving or loading shows up
// in the round trip. Only the timezone can coincide, on a machine set to Europe/Paris. A new
// Profile field needs a value here and a comparison in saveThenLoadKeepsEveryField, or that test
// can't notice its loss.
Profile everythingChanged()
{
    Profile profile;
    profile.church = QStringLiteral("Église de \"Lyon\" / Centre");
    profile.unitType = QStringLiteral("branch");
    profile.name = QStringLiteral("Lyon 2nd");
    profile.stake = QStringLiteral("Lyon Stake");
    profile.address = QStringLiteral("1 rue des Fleurs\n69001 Lyon");
    profile.lat = 45.764;
    profile.lng = -4.8357;
    MeetingTime saturday;
    saturday.day = QStringLiteral("sat");
    saturday.time = QStringLiteral("18:30");
    MeetingTime sunday;
    // The day stays at its default, "sun", which is what fileIsCompactInItsFixedKeyOrder expects
    // beside "09:00".
    sunday.time = QStringLiteral("09:00");
    profile.meetingTimes = {saturday, sunday};
    profile.timezone = QStringLiteral("Europe/Paris");
    profile.languages = {QStringLiteral("es")};
    profile.speakers = {QStringLiteral("fr"), QStringLiteral("en")};
    profile.targets = {QStringLiteral("uk"), QStringLiteral("zh")};
    profile.meetingPicked = true;
    profile.email = QStringLiteral("clerk@example.org");
    profile.extraEmails = {QStringLiteral("a@example.org"), QStringLiteral("b@example.org")};
    profile.approved = true;
    profile.slug = QStringLiteral("lyon-2");
    profile.claim = QStringLiteral("claim-7");
    profile.languagesPicked = true;
    profile.setupDone = true;
    profile.shareLogs = false;
    return profile;
}

}

class ProfileTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls this before each test and again before each row of a table, so a file left by
    // one row can't be found by the next. saveCreatesTheSupportFolder counts on the folder being
    // gone.
    void init() { QDir(AppPaths::support()).removeRecursively(); }

    void noFileGivesTheDefaultsAndWritesNothing()
    {
        const Profile profile = Profile::load();
        QCOMPARE(profile.unitType, QStringLiteral("ward"));
        QCOMPARE(profile.speakers, QStringList{QStringLiteral("en")});
        QCOMPARE(profile.targets, QStringList{QStringLiteral("fr")});
        QCOMPARE(profile.languages, QStringList{QStringLiteral("fr")});
        QCOMPARE(field(profile, QStringLiteral("meetingTimes")), QVariant(QStringList{QStringLiteral("sun 10:00")}));
        // The default zone comes from the machine, so it is compared with the same call instead of
        // a fixed name. The next line rules out that both are empty.
        QCOMPARE(profile.timezone, Profile::systemTimeZone());
        QVERIFY(!profile.timezone.isEmpty());
        QVERIFY(profile.shareLogs);
        QVERIFY(profile.church.isEmpty() && profile.name.isEmpty() && profile.stake.isEmpty());
        QVERIFY(profile.address.isEmpty() && profile.email.isEmpty() && profile.slug.isEmpty());
        QVERIFY(profile.claim.isEmpty() && profile.extraEmails.isEmpty());
        QVERIFY(!profile.lat && !profile.lng);
        QVERIFY(!profile.approved && !profile.meetingPicked && !profile.languagesPicked && !profile.setupDone);
        QVERIFY(!QFile::exists(Profile::url()));
    }

    void saveThenLoadKeepsEveryField()
    {
        const Profile saved = everythingChanged();
        saved.save();
        QVERIFY(QFile::exists(Profile::url()));

        const Profile loaded = Profile::load();
        QCOMPARE(loaded.church, saved.church);
        QCOMPARE(loaded.unitType, saved.unitType);
        QCOMPARE(loaded.name, saved.name);
        QCOMPARE(loaded.stake, saved.stake);
        QCOMPARE(loaded.address, saved.address);
        QCOMPARE(loaded.lat, saved.lat);
        QCOMPARE(loaded.lng, saved.lng);
        // Compared as day and time texts, because the ids must differ, as the last checks of this
        // test require.
        QCOMPARE(field(loaded, QStringLiteral("meetingTimes")), field(saved, QStringLiteral("meetingTimes")));
        QCOMPARE(loaded.timezone, saved.timezone);
        QCOMPARE(loaded.languages, saved.languages);
        QCOMPARE(loaded.speakers, saved.speakers);
        QCOMPARE(loaded.targets, saved.targets);
        QCOMPARE(loaded.meetingPicked, saved.meetingPicked);
        QCOMPARE(loaded.email, saved.email);
        QCOMPARE(loaded.extraEmails, saved.extraEmails);
        QCOMPARE(loaded.approved, saved.approved);
        QCOMPARE(loaded.slug, saved.slug);
        QCOMPARE(loaded.claim, saved.claim);
        QCOMPARE(loaded.languagesPicked, saved.languagesPicked);
        QCOMPARE(loaded.setupDone, saved.setupDone);
        QCOMPARE(loaded.shareLogs, saved.shareLogs);
        // Meeting-time ids are made afresh on reading, never stored.
        QVERIFY(loaded.meetingTimes.first().id != saved.meetingTimes.first().id);
        QVERIFY(!loaded.meetingTimes.first().id.isNull());
    }

    // The comparison is byte for byte, so key order, spacing and number format all count.
    // QJsonObject sorts its keys by name, while the order here begins with church, unitType, name,
    // so writing the profile through a plain QJsonObject would fail this test.
    void fileIsCompactInItsFixedKeyOrder()
    {
        Profile profile = everythingChanged();
        // Plain values replace the quotes, accent and line break, so the expected text needs no
        // escapes. 45.5 and -4.25 are exact in binary and print short.
        profile.church = QStringLiteral("Lyon");
        profile.address = QStringLiteral("Rue 1");
        profile.lat = 45.5;
        profile.lng = -4.25;
        profile.save();
        QCOMPARE(readProfileFile(),
                 QByteArray(R"({"church":"Lyon","unitType":"branch","name":"Lyon 2nd","stake":"Lyon Stake",)"
                            R"("address":"Rue 1","lat":45.5,"lng":-4.25,)"
                            R"("meetingTimes":[{"day":"sat","time":"18:30"},{"day":"sun","time":"09:00"}],)"
                            R"("timezone":"Europe/Paris","languages":["es"],"email":"clerk@example.org",)"
                            R"("approved":true,"slug":"lyon-2","claim":"claim-7","languagesPicked":true,)"
                            R"("setupDone":true,"speakers":["fr","en"],"targets":["uk","zh"],"meetingPicked":true,)"
                            R"("extraEmails":["a@example.org","b@example.org"],"shareLogs":false})"));
    }

    // A coordinate without a value loses its key instead of being written as null, whereas empty
    // texts, empty lists and false flags are still written.
    void absentCoordinatesAreLeftOut()
    {
        Profile profile;
        profile.timezone = QStringLiteral("UTC");
        QCOMPARE(profile.toJson(),
                 QByteArray(R"({"church":"","unitType":"ward","name":"","stake":"","address":"",)"
                            R"("meetingTimes":[{"day":"sun","time":"10:00"}],"timezone":"UTC","languages":["fr"],)"
                            R"("email":"","approved":false,"slug":"","claim":"","languagesPicked":false,)"
                            R"("setupDone":false,"speakers":["en"],"targets":["fr"],"meetingPicked":false,)"
                            R"("extraEmails":[],"shareLogs":true})"));
    }

    // Each row holds a small JSON object, the name of one field and the value expected after
    // reading. A value of the wrong type is not converted: it counts as missing and leaves its
    // neighbours alone.
    void eachKeyIsReadOnItsOwn_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("fieldName");
        QTest::addColumn<QVariant>("expected");

        // Makes a QVariant holding a QStringList, the type that field gives for lists. list({}) is
        // therefore a valid empty list, not the invalid QVariant that stands for an absent
        // coordinate.
        const auto list = [](std::initializer_list<const char *> items) {
            QStringList texts;
            for (const char *item : items)
                texts.append(QString::fromUtf8(item));
            return QVariant(texts);
        };

        QTest::newRow("shareLogs missing") << QByteArray(R"({"church":"x"})") << "shareLogs" << QVariant(true);
        QTest::newRow("shareLogs null") << QByteArray(R"({"shareLogs":null})") << "shareLogs" << QVariant(true);
        QTest::newRow("shareLogs false") << QByteArray(R"({"shareLogs":false})") << "shareLogs" << QVariant(false);
        QTest::newRow("setupDone as text") << QByteArray(R"({"setupDone":"true"})") << "setupDone" << QVariant(false);
        QTest::newRow("approved as number") << QByteArray(R"({"approved":1})") << "approved" << QVariant(false);
        QTest::newRow("meetingPicked true") << QByteArray(R"({"meetingPicked":true})") << "meetingPicked" << QVariant(true);
        QTest::newRow("unitType as number") << QByteArray(R"({"unitType":3})") << "unitType" << QVariant(u"ward"_s);
        QTest::newRow("unitType null") << QByteArray(R"({"unitType":null})") << "unitType" << QVariant(u"ward"_s);
        QTest::newRow("name kept beside a bad key")
            << QByteArray(R"({"setupDone":"x","name":"Lyon","speakers":7})") << "name" << QVariant(u"Lyon"_s);
        QTest::newRow("church as object") << QByteArray(R"({"church":{"a":1}})") << "church" << QVariant(QString());
        QTest::newRow("timezone as number")
            << QByteArray(R"({"timezone":5})") << "timezone" << QVariant(Profile::systemTimeZone());
        QTest::newRow("timezone kept") << QByteArray(R"({"timezone":"Asia/Tokyo"})") << "timezone" << QVariant(u"Asia/Tokyo"_s);
        QTest::newRow("lat as text") << QByteArray(R"({"lat":"45.2"})") << "lat" << QVariant();
        QTest::newRow("lat as bool") << QByteArray(R"({"lat":true})") << "lat" << QVariant();
        QTest::newRow("lat as integer") << QByteArray(R"({"lat":45})") << "lat" << QVariant(45.0);
        QTest::newRow("lng as number") << QByteArray(R"({"lng":-3.5})") << "lng" << QVariant(-3.5);

        // The target rows show an order of choice: a well-formed targets list wins, even when
        // empty; failing that, a languages list with entries is used; failing that, "fr". So
        // {"languages":[]} gives no languages but still one target, "fr".
        QTest::newRow("targets from languages")
            << QByteArray(R"({"languages":["es","ru"]})") << "targets" << list({"es", "ru"});
        QTest::newRow("targets from empty languages") << QByteArray(R"({"languages":[]})") << "targets" << list({"fr"});
        QTest::newRow("empty languages stay empty") << QByteArray(R"({"languages":[]})") << "languages" << list({});
        QTest::newRow("targets null falls back to languages")
            << QByteArray(R"({"targets":null,"languages":["vi"]})") << "targets" << list({"vi"});
        QTest::newRow("targets mistyped falls back to languages")
            << QByteArray(R"({"targets":"es","languages":["pt"]})") << "targets" << list({"pt"});
        QTest::newRow("targets win over languages")
            << QByteArray(R"({"targets":["uk"],"languages":["pt"]})") << "targets" << list({"uk"});
        QTest::newRow("empty targets stay empty")
            << QByteArray(R"({"targets":[],"languages":["pt"]})") << "targets" << list({});
        QTest::newRow("languages mistyped") << QByteArray(R"({"languages":"es"})") << "languages" << list({"fr"});
        QTest::newRow("targets with mistyped languages") << QByteArray(R"({"languages":"es"})") << "targets" << list({"fr"});
        QTest::newRow("empty speakers stay empty") << QByteArray(R"({"speakers":[]})") << "speakers" << list({});
        // One element of the wrong type rejects the whole list: ["fr",3] does not become ["fr"]
        // but the default ["en"].
        QTest::newRow("speakers with a number") << QByteArray(R"({"speakers":["fr",3]})") << "speakers" << list({"en"});
        QTest::newRow("speakers null") << QByteArray(R"({"speakers":null})") << "speakers" << list({"en"});
        QTest::newRow("extraEmails as text") << QByteArray(R"({"extraEmails":"a@b.c"})") << "extraEmails" << list({});
        QTest::newRow("extraEmails kept") << QByteArray(R"({"extraEmails":["a@b.c"]})") << "extraEmails" << list({"a@b.c"});

        // The entry without a time also discards the good Saturday one before it, and the default
        // "sun 10:00" replaces the whole list.
        QTest::newRow("meeting time without its time")
            << QByteArray(R"({"meetingTimes":[{"day":"sat","time":"18:00"},{"day":"mon"}]})") << "meetingTimes"
            << list({"sun 10:00"});
        QTest::newRow("meeting time with a numeric day")
            << QByteArray(R"({"meetingTimes":[{"day":1,"time":"18:00"}]})") << "meetingTimes" << list({"sun 10:00"});
        QTest::newRow("meeting time that is not an object")
            << QByteArray(R"({"meetingTimes":["sat 18:00"]})") << "meetingTimes" << list({"sun 10:00"});
        QTest::newRow("meeting times as object")
            << QByteArray(R"({"meetingTimes":{"day":"sat","time":"18:00"}})") << "meetingTimes" << list({"sun 10:00"});
        QTest::newRow("empty meeting times stay empty") << QByteArray(R"({"meetingTimes":[]})") << "meetingTimes" << list({});
        QTest::newRow("meeting times kept")
            << QByteArray(R"({"meetingTimes":[{"time":"18:00","day":"sat","extra":1},{"day":"wed","time":"19:30"}]})")
            << "meetingTimes" << list({"sat 18:00", "wed 19:30"});
    }

    void eachKeyIsReadOnItsOwn()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, fieldName);
        QFETCH(QVariant, expected);
        const std::optional<Profile> profile = Profile::fromJson(json);
        // fromJson comes back empty for content that is not a JSON object, not for a mistyped
        // value, so each row must yield a profile.
        QVERIFY(profile);
        QCOMPARE(field(*profile, fieldName), expected);
    }

    // Loading and then saving makes the fallbacks permanent: unreadable values are replaced by
    // their defaults on disk, and a key that Profile does not know is lost.
    void mistypedValuesAreWrittenBackAsDefaults()
    {
        writeProfileFile(R"({"lat":"north","meetingTimes":[{"day":"sat"}],"setupDone":"yes","unknown":1,"church":"Riga"})");
        Profile profile = Profile::load();
        QCOMPARE(profile.church, QStringLiteral("Riga"));
        profile.save();

        // Parsed instead of compared as bytes, since the timezone written here is the machine's
        // own.
        const QJsonObject written = QJsonDocument::fromJson(readProfileFile()).object();
        QVERIFY(!written.contains(QStringLiteral("lat")));
        QVERIFY(!written.contains(QStringLiteral("unknown")));
        QCOMPARE(written.value(QStringLiteral("setupDone")), QJsonValue(false));
        QCOMPARE(written.value(QStringLiteral("meetingTimes")).toArray(),
                 QJsonDocument::fromJson(R"([{"day":"sun","time":"10:00"}])").array());
        QCOMPARE(written.value(QStringLiteral("church")), QJsonValue(QStringLiteral("Riga")));
    }

    // None of these is a JSON object at the top level. The array holds a complete object, which is
    // not unwrapped, and the cut-short text has a whole church value before the break, which is
    // not rescued. An empty file counts as unreadable too, unlike a missing one.
    void fileThatIsNotAnObjectGivesTheDefaults_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("array") << QByteArray(R"([{"church":"Lyon"}])");
        QTest::newRow("string") << QByteArray(R"("church")");
        QTest::newRow("number") << QByteArray("42");
        QTest::newRow("null") << QByteArray("null");
        QTest::newRow("not json") << QByteArray("church = Lyon");
        QTest::newRow("cut short") << QByteArray(R"({"church":"Lyon","setupDone":tr)");
        QTest::newRow("empty") << QByteArray();
    }

    void fileThatIsNotAnObjectGivesTheDefaults()
    {
        QFETCH(QByteArray, content);
        QVERIFY(!Profile::fromJson(content));

        writeProfileFile(content);
        const Profile profile = Profile::load();
        QVERIFY(profile.church.isEmpty());
        QVERIFY(!profile.setupDone);
        QCOMPARE(profile.targets, QStringList{QStringLiteral("fr")});
        // The bad file may be what is left of the set-up: it is kept aside, out of the next save's way.
        QVERIFY(!QFile::exists(Profile::url()));
        QCOMPARE(readFile(Profile::unreadableURL()), content);
        // save returns an empty optional on success. It must also leave the copy that was set
        // aside untouched.
        QCOMPARE(profile.save(), std::nullopt);
        QVERIFY(QJsonDocument::fromJson(readProfileFile()).isObject());
        QCOMPARE(readFile(Profile::unreadableURL()), content);
    }

    // A later unreadable file takes the next free name; the earlier one stays as it was.
    void unreadableFilesAreAllKept()
    {
        writeProfileFile("");
        Profile::load();
        writeProfileFile(R"({"church":"Lyon","setupDone":tr)");
        Profile::load();
        // This works only because the load before it has moved the bad file away; mkpath can't
        // make a folder where a file stands. The folder is then set aside under the third name.
        QVERIFY(QDir().mkpath(Profile::url())); // not even a file
        Profile::load();
        QCOMPARE(readFile(Profile::unreadableURL(1)), QByteArray());
        QCOMPARE(readFile(Profile::unreadableURL(2)), QByteArray(R"({"church":"Lyon","setupDone":tr)"));
        QVERIFY(QFileInfo(Profile::unreadableURL(3)).isDir());
        QVERIFY(!QFileInfo::exists(Profile::url()));
    }

    void saveCreatesTheSupportFolder()
    {
        QVERIFY(!QFileInfo::exists(AppPaths::support()));
        everythingChanged().save();
        QCOMPARE(Profile::load().slug, QStringLiteral("lyon-2"));
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so its moc file has to be included below,
// after the class, for the test slots to be found.
VORLUNE_TEST_MAIN(ProfileTest)
#include "tst_profile.moc"
