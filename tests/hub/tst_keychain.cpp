#include "TestEnvironment.h"

#include "hub/client/Keychain.h"

#include <QTest>

#include <gio/gio.h>
#include <libsecret/secret.h>

using Keychain::Item;

// The Keychain against a real Secret Service (an unlocked gnome-keyring on the
// private D-Bus session every test program gets from ctest, started on demand).
class KeychainTest : public QObject {
    Q_OBJECT

    // Whether a Secret Service runs on the session bus or starts when asked.
    static bool secretServiceAvailable(QString &why)
    {
        GError *error = nullptr;
        GDBusConnection *bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
        if (!bus) {
            why = QStringLiteral("no session bus (%1)").arg(QString::fromUtf8(error->message));
            g_error_free(error);
            return false;
        }
        // A loaded machine can take seconds to start the keyring daemon.
        GVariant *reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                      "org.freedesktop.DBus", "StartServiceByName",
                                                      g_variant_new("(su)", "org.freedesktop.secrets", 0u),
                                                      G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 60000, nullptr, &error);
        g_object_unref(bus);
        if (!reply) {
            why = QString::fromUtf8(error->message);
            g_error_free(error);
            return false;
        }
        g_variant_unref(reply);
        return true;
    }

    // The labels of the stored items of one name, found independently of Keychain.
    static QStringList labelsOf(const QString &account)
    {
        static const SecretSchema schema = {"church.vorlune.Vorlune",
                                            SECRET_SCHEMA_NONE,
                                            {{"item", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SecretSchemaAttributeType(0)}},
                                            0,
                                            nullptr,
                                            nullptr,
                                            nullptr,
                                            nullptr,
                                            nullptr,
                                            nullptr,
                                            nullptr};
        GHashTable *attributes = g_hash_table_new(g_str_hash, g_str_equal);
        const QByteArray name = account.toUtf8();
        g_hash_table_insert(attributes, const_cast<char *>("item"), const_cast<char *>(name.constData()));
        GList *found = secret_password_searchv_sync(&schema, attributes, SECRET_SEARCH_ALL, nullptr, nullptr);
        g_hash_table_unref(attributes);
        QStringList labels;
        for (GList *entry = found; entry; entry = entry->next) {
            gchar *label = secret_retrievable_get_label(SECRET_RETRIEVABLE(entry->data));
            labels.append(QString::fromUtf8(label));
            g_free(label);
        }
        g_list_free_full(found, g_object_unref);
        return labels;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString why;
        if (secretServiceAvailable(why))
            return;
        const QString message = QStringLiteral("No Secret Service to test against: %1. Run it with ctest, which gives it a "
                                               "D-Bus session with an unlocked keyring of its own.")
                                    .arg(why);
        if (!qEnvironmentVariableIsEmpty("CI"))
            QFAIL(qPrintable(message));
        QSKIP(qPrintable(message));
    }

    void itemNames()
    {
        QCOMPARE(Keychain::account(Item::apiKey), QStringLiteral("anthropic-api-key"));
        QCOMPARE(Keychain::account(Item::deviceToken), QStringLiteral("device-token"));
        QCOMPARE(Keychain::account(Item::connectCode), QStringLiteral("connect-code"));
        QCOMPARE(Keychain::account(Item::ownKeyCode), QStringLiteral("own-key-code"));
    }

    void setGetReplaceRemove_data()
    {
        QTest::addColumn<Item>("item");
        QTest::newRow("apiKey") << Item::apiKey;
        QTest::newRow("deviceToken") << Item::deviceToken;
        QTest::newRow("connectCode") << Item::connectCode;
        QTest::newRow("ownKeyCode") << Item::ownKeyCode;
    }

    void setGetReplaceRemove()
    {
        QFETCH(Item, item);
        Keychain::remove(item);
        QCOMPARE(Keychain::get(item), std::nullopt);
        QVERIFY(Keychain::set(item, QStringLiteral("first")));
        QCOMPARE(Keychain::get(item), QStringLiteral("first"));
        QVERIFY(Keychain::set(item, QStringLiteral("second")));
        QCOMPARE(Keychain::get(item), QStringLiteral("second"));
        // Replaced in place, one item under its label.
        const QString account = Keychain::account(item);
        QCOMPARE(labelsOf(account), QStringList{QStringLiteral("Vorlune (%1)").arg(account)});
        Keychain::remove(item);
        QCOMPARE(Keychain::get(item), std::nullopt);
        QVERIFY(labelsOf(account).isEmpty());
        Keychain::remove(item); // a missing item is no failure
        QCOMPARE(Keychain::get(item), std::nullopt);
    }

    void itemsAreSeparate()
    {
        QVERIFY(Keychain::set(Item::apiKey, QStringLiteral("sk-ant-api03-key")));
        QVERIFY(Keychain::set(Item::deviceToken, QStringLiteral("token")));
        QCOMPARE(Keychain::get(Item::apiKey), QStringLiteral("sk-ant-api03-key"));
        Keychain::remove(Item::deviceToken);
        QCOMPARE(Keychain::get(Item::apiKey), QStringLiteral("sk-ant-api03-key"));
        QCOMPARE(Keychain::get(Item::deviceToken), std::nullopt);
        Keychain::remove(Item::apiKey);
    }

    void textsRoundTrip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("non-ASCII") << QString::fromUtf8("cl\xc3\xa9-\xd0\xba\xd0\xbb\xd1\x8e\xd1\x87-\xf0\x9f\x94\x91");
        QTest::newRow("long") << QString(4096, u'k');
    }

    void textsRoundTrip()
    {
        QFETCH(QString, text);
        QVERIFY(Keychain::set(Item::deviceToken, text));
        QCOMPARE(Keychain::get(Item::deviceToken), text);
        Keychain::remove(Item::deviceToken);
    }
};

VORLUNE_TEST_MAIN(KeychainTest)
#include "tst_keychain.moc"
