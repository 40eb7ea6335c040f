/*
 * Checks how the stored HubURL setting turns into the address the client uses, how page addresses
 * are built on it, and which addresses offered by a hub may be opened in the browser. The tests
 * write the setting with setHubURL(), mostly going around the preferences, and then ask for the
 * result. Nothing is sent over the network. What a test stored is removed after it, so the next
 * one starts from the built-in address.
 */
#include "TestEnvironment.h"

#include "base/Preferences.h"
#include "hub/HubAddress.h"
#include "hub/client/BrowserAddress.h"

#include <QSettings>
#include <QTest>

class HubAddressTest : public QObject {
    Q_OBJECT

private:
    // An invalid QVariant, as made by {}, removes the key, which is a different case from storing
    // an empty text. The settings object lives only for this call, and its destructor writes the
    // change out before the next read.
    static void setHubURL(const QVariant &value)
    {
        QSettings settings(QStringLiteral("Vorlune"), QStringLiteral("Vorlune"));
        if (value.isValid())
            settings.setValue(QStringLiteral("HubURL"), value);
        else
            settings.remove(QStringLiteral("HubURL"));
    }

private Q_SLOTS:
    // Runs after each row as well. messagesNameTheHubsHost() depends on it, since its first check
    // expects nothing to be stored.
    void cleanup() { setHubURL({}); }

    // https is accepted for any host and plain http for this computer alone; anything else gives
    // the built-in address. Port and path are kept, slashes at the end are cut.
    void baseAddress_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("hub");
        const QString builtIn = QStringLiteral("https://vorlune.church");
        QTest::newRow("absent") << QVariant() << builtIn;
        QTest::newRow("empty") << QVariant(QString()) << builtIn;
        // Nothing is left once the slashes are cut, so it counts as empty.
        QTest::newRow("only slashes") << QVariant(QStringLiteral("///")) << builtIn;
        QTest::newRow("trailing slashes") << QVariant(QStringLiteral("https://hub.example.org///"))
                                          << "https://hub.example.org";
        QTest::newRow("path kept") << QVariant(QStringLiteral("https://hub.example.org/staging/"))
                                   << "https://hub.example.org/staging";
        QTest::newRow("https port") << QVariant(QStringLiteral("https://hub.example.org:8443"))
                                    << "https://hub.example.org:8443";
        QTest::newRow("http 127.0.0.1") << QVariant(QStringLiteral("http://127.0.0.1:8080/")) << "http://127.0.0.1:8080";
        QTest::newRow("http 127.9.9.9") << QVariant(QStringLiteral("http://127.9.9.9:1")) << "http://127.9.9.9:1";
        QTest::newRow("http localhost") << QVariant(QStringLiteral("http://localhost:5000")) << "http://localhost:5000";
        QTest::newRow("http ::1") << QVariant(QStringLiteral("http://[::1]:5000")) << "http://[::1]:5000";
        QTest::newRow("http elsewhere") << QVariant(QStringLiteral("http://hub.example.org")) << builtIn;
        // A private network is still a network, so plain http is refused there too.
        QTest::newRow("http private network") << QVariant(QStringLiteral("http://192.168.1.4:8000")) << builtIn;
        // The host has to be judged as a whole: this one begins like a loopback address but is a
        // name that can point anywhere.
        QTest::newRow("http host posing as loopback") << QVariant(QStringLiteral("http://127.0.0.1.example.org")) << builtIn;
        QTest::newRow("other scheme") << QVariant(QStringLiteral("ftp://hub.example.org")) << builtIn;
        QTest::newRow("no scheme") << QVariant(QStringLiteral("hub.example.org")) << builtIn;
        // A space is not allowed in a host, so the address is invalid despite its https.
        QTest::newRow("not an address") << QVariant(QStringLiteral("https://hub example")) << builtIn;
    }

    void baseAddress()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, hub);
        setHubURL(stored);
        QCOMPARE(AppPaths::hub().toString(), hub);
    }

    // Every change of the file shows at the next call, also one written outside the preferences
    // (as another process writes it) within the same instant and of the same size.
    void followsEveryChangeOfTheFile()
    {
        for (int round = 0; round < 20; ++round) {
            // Both names have the same length, so the file keeps its size from round to round, and
            // the rounds follow each other too fast to rely on its time. A value remembered by
            // size and time would be out of date here.
            const QString host = round % 2 ? QStringLiteral("one.example.org") : QStringLiteral("two.example.org");
            setHubURL(QStringLiteral("https://") + host);
            QCOMPARE(AppPaths::hub().host(), host);
            // Asked again with nothing changed in between, the answer has to stay the same.
            QCOMPARE(AppPaths::hub().host(), host);
        }
        // The same must hold for changes made through the preferences, including a removal, which
        // brings back the built-in address.
        Preferences::hubURL.set(QStringLiteral("https://three.example.org"));
        QCOMPARE(AppPaths::hub().host(), QStringLiteral("three.example.org"));
        Preferences::hubURL.remove();
        QCOMPARE(AppPaths::hub().toString(), QStringLiteral("https://vorlune.church"));
    }

    // The path is added after the hub's own path with exactly one slash between them, whether or
    // not it begins with one and however many the setting ends with.
    void pagesAppendOnePathComponent_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("page");
        QTest::newRow("root") << "https://hub.example.org"
                              << "/api/vl/billing"
                              << "https://hub.example.org/api/vl/billing";
        QTest::newRow("with base path") << "https://hub.example.org/staging//"
                                        << "/api/vl/billing"
                                        << "https://hub.example.org/staging/api/vl/billing";
        QTest::newRow("relative") << "https://hub.example.org"
                                  << "health"
                                  << "https://hub.example.org/health";
        QTest::newRow("account") << "https://hub.example.org/x"
                                 << "account"
                                 << "https://hub.example.org/x/account";
        // The question mark and the hash become %3F and %23, so the text stays part of the path
        // and does not start a query or a fragment.
        QTest::newRow("no query from a slug") << "https://hub.example.org"
                                              << "a?b#c"
                                              << "https://hub.example.org/a%3Fb%23c";
    }

    void pagesAppendOnePathComponent()
    {
        QFETCH(QString, stored);
        QFETCH(QString, path);
        QFETCH(QString, page);
        setHubURL(stored);
        // Compared in encoded form, which shows the escapes as they are sent.
        QCOMPARE(AppPaths::hubPage(path).toString(QUrl::FullyEncoded), page);
    }

    // https with a host is accepted from any hub. http is accepted only if the hub itself runs on
    // this computer.
    void browserAddresses_data()
    {
        QTest::addColumn<QString>("hub");
        QTest::addColumn<QJsonValue>("offered");
        QTest::addColumn<QString>("accepted"); // empty: refused
        const QString remote = QStringLiteral("https://hub.example.org");
        const QString local = QStringLiteral("http://127.0.0.1:8000");
        QTest::newRow("https") << remote << QJsonValue("https://pay.example.com/c/1?x=y") << "https://pay.example.com/c/1?x=y";
        // QUrl writes the scheme in lower case, so capitals make no difference.
        QTest::newRow("https in capitals") << remote << QJsonValue("HTTPS://pay.example.com/c") << "https://pay.example.com/c";
        QTest::newRow("http from a remote hub") << remote << QJsonValue("http://pay.example.com/c") << "";
        // What counts is where the hub runs, not where the address points: a remote hub cannot
        // send the browser to a service on this computer over http.
        QTest::newRow("http loopback from a remote hub") << remote << QJsonValue("http://127.0.0.1/c") << "";
        // This lets a hub on this computer use payment pages of its own.
        QTest::newRow("http from a loopback hub")
            << local << QJsonValue("http://127.0.0.1:8000/standin/pay/1") << "http://127.0.0.1:8000/standin/pay/1";
        QTest::newRow("https from a loopback hub")
            << local << QJsonValue("https://pay.example.com/c") << "https://pay.example.com/c";
        // A local hub widens the choice by http and by no other scheme.
        QTest::newRow("file") << local << QJsonValue("file:///etc/passwd") << "";
        QTest::newRow("script") << remote << QJsonValue("javascript:alert(1)") << "";
        // Three slashes leave the host empty, and the scheme alone is not enough.
        QTest::newRow("no host") << remote << QJsonValue("https:///c") << "";
        QTest::newRow("relative") << remote << QJsonValue("/account") << "";
        QTest::newRow("spaces") << remote << QJsonValue("https://pay example.com/") << "";
        QTest::newRow("not a text") << remote << QJsonValue(5) << "";
        QTest::newRow("empty") << remote << QJsonValue("") << "";
    }

    void browserAddresses()
    {
        QFETCH(QString, hub);
        QFETCH(QJsonValue, offered);
        QFETCH(QString, accepted);
        setHubURL(hub);
        const std::optional<QUrl> url = BrowserAddress::accept(offered);
        // A refused address shows as an empty text, which is what the empty entries in the table
        // stand for.
        QCOMPARE(url ? url->toString() : QString(), accepted);
    }

    void messagesNameTheHubsHost()
    {
        QCOMPARE(HubAddress::hostForMessages(), QStringLiteral("vorlune.church"));
        setHubURL(QStringLiteral("http://localhost:9"));
        QCOMPARE(HubAddress::hostForMessages(), QStringLiteral("localhost"));
        // An address without a host falls back to the built-in one, so a message does not end up
        // with an empty name.
        setHubURL(QStringLiteral("https:"));
        QCOMPARE(HubAddress::hostForMessages(), QStringLiteral("vorlune.church"));
    }
};

// The generated moc code comes after the class it belongs to, because the class is declared in
// this .cpp file.
VORLUNE_TEST_MAIN(HubAddressTest)
#include "tst_hubaddress.moc"
