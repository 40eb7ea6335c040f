#include "KeyringPrompter.h"
#include "TestEnvironment.h"

#include "hub/client/Keychain.h"

#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>

#include <gio/gio.h>
#include <libsecret/secret.h>

using Keychain::Item;

namespace {
// Appends the read's answer once it reaches this thread.
QCoro::Task<> record(QFuture<std::optional<QString>> read, QStringList *answers)
{
    const std::optional<QString> answer = co_await read;
    answers->append(answer.value_or(QStringLiteral("(none)")));
}
}

// The Keychain against a real Secret Service (an unlocked gnome-keyring on the
// private D-Bus session every test program gets from ctest, started on demand), locked
// for a while with its unlock prompt left unanswered.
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

    // The items' schema, to reach them independently of Keychain.
    static constexpr SecretSchema schema = {"church.vorlune.Vorlune",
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

    // The labels of the stored items of one name, found independently of Keychain.
    static QStringList labelsOf(const QString &account)
    {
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
        Keychain::remove(item).waitForFinished();
        QCOMPARE(Keychain::get(item).result(), std::nullopt);
        QVERIFY(Keychain::set(item, QStringLiteral("first")).result());
        QCOMPARE(Keychain::get(item).result(), QStringLiteral("first"));
        QVERIFY(Keychain::set(item, QStringLiteral("second")).result());
        QCOMPARE(Keychain::get(item).result(), QStringLiteral("second"));
        // Replaced in place, one item under its label.
        const QString account = Keychain::account(item);
        QCOMPARE(labelsOf(account), QStringList{QStringLiteral("Vorlune (%1)").arg(account)});
        Keychain::remove(item).waitForFinished();
        QCOMPARE(Keychain::get(item).result(), std::nullopt);
        QVERIFY(labelsOf(account).isEmpty());
        Keychain::remove(item).waitForFinished(); // a missing item is no failure
        QCOMPARE(Keychain::get(item).result(), std::nullopt);
    }

    void itemsAreSeparate()
    {
        QVERIFY(Keychain::set(Item::apiKey, QStringLiteral("sk-ant-api03-key")).result());
        QVERIFY(Keychain::set(Item::deviceToken, QStringLiteral("token")).result());
        QCOMPARE(Keychain::get(Item::apiKey).result(), QStringLiteral("sk-ant-api03-key"));
        Keychain::remove(Item::deviceToken);
        QCOMPARE(Keychain::get(Item::apiKey).result(), QStringLiteral("sk-ant-api03-key"));
        QCOMPARE(Keychain::get(Item::deviceToken).result(), std::nullopt);
        Keychain::remove(Item::apiKey).waitForFinished();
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
        QVERIFY(Keychain::set(Item::deviceToken, text).result());
        QCOMPARE(Keychain::get(Item::deviceToken).result(), text);
        Keychain::remove(Item::deviceToken).waitForFinished();
    }

    // An item whose data are not UTF-8 (stored by something else) reads as none.
    void nonUtf8ReadsAsNone()
    {
        GHashTable *attributes = g_hash_table_new(g_str_hash, g_str_equal);
        const QByteArray name = Keychain::account(Item::apiKey).toUtf8();
        g_hash_table_insert(attributes, const_cast<char *>("item"), const_cast<char *>(name.constData()));
        const char bytes[] = "sk-\xff\xfe";
        SecretValue *value = secret_value_new(bytes, gssize(sizeof bytes - 1), "application/octet-stream");
        const gboolean stored = secret_password_storev_binary_sync(&schema, attributes, SECRET_COLLECTION_DEFAULT, "binary",
                                                                   value, nullptr, nullptr);
        secret_value_unref(value);
        g_hash_table_unref(attributes);
        QVERIFY(stored);
        QCOMPARE(labelsOf(Keychain::account(Item::apiKey)), QStringList{QStringLiteral("binary")});
        QCOMPARE(Keychain::get(Item::apiKey).result(), std::nullopt);
        Keychain::remove(Item::apiKey).waitForFinished();
    }

    // Operations asked for one after another without waiting land in that order, and their answers
    // reach the asking thread in that order too.
    void operationsLandInTheOrderAsked()
    {
        const Item item = Item::connectCode;
        QStringList answers;
        Keychain::remove(item);
        Keychain::set(item, QStringLiteral("first"));
        record(Keychain::get(item), &answers);
        Keychain::set(item, QStringLiteral("second"));
        record(Keychain::get(item), &answers);
        Keychain::remove(item);
        record(Keychain::get(item), &answers);
        Keychain::set(item, QStringLiteral("third"));
        record(Keychain::get(item), &answers);
        QTRY_COMPARE(answers.size(), 4);
        QCOMPARE(answers, (QStringList{"first", "second", "(none)", "third"}));
        Keychain::remove(item).waitForFinished();
    }

    // While the locked keyring waits on its unlock prompt, the operation stays open, those asked
    // after it wait their turn and the asking thread's event loop goes on. Dismissed, a write fails
    // and leaves the old secret and a read gives none; a write goes on once the keyring is unlocked.
    void lockedKeyringWaitsOnItsPrompt_data()
    {
        QTest::addColumn<bool>("write");
        QTest::addColumn<bool>("unlocked");
        QTest::newRow("write, dismissed") << true << false;
        QTest::newRow("read, dismissed") << false << false;
        QTest::newRow("write, unlocked") << true << true;
    }

    void lockedKeyringWaitsOnItsPrompt()
    {
        QFETCH(bool, write);
        QFETCH(bool, unlocked);
        const QString oldKey = QStringLiteral("sk-ant-api03-old");
        const QString newKey = QStringLiteral("sk-ant-api03-new");
        KeyringPrompter prompter;
        QVERIFY(prompter.registered());
        QVERIFY(Keychain::set(Item::apiKey, oldKey).result());
        QVERIFY(KeyringPrompter::lockKeyring());
        const auto reopen = qScopeGuard([&] { prompter.answer(); });

        QFuture<bool> stored;
        QFuture<std::optional<QString>> read;
        if (write)
            stored = Keychain::set(Item::apiKey, newKey);
        else
            read = Keychain::get(Item::apiKey);
        const auto answered = [&] { return write ? stored.isFinished() : read.isFinished(); };
        const QFuture<std::optional<QString>> behind = Keychain::get(Item::apiKey);
        QTRY_COMPARE(prompter.open(), 1);

        int ticks = 0;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
        timer.start(10);
        QTRY_VERIFY(ticks >= 5);
        QCOMPARE(prompter.open(), 1);
        QVERIFY(!answered());
        QVERIFY(!behind.isFinished());

        if (unlocked)
            QVERIFY(prompter.answer());
        else
            prompter.dismiss();
        QTRY_VERIFY(answered());
        if (write)
            QCOMPARE(stored.result(), unlocked);
        else
            QCOMPARE(read.result(), std::nullopt);
        // Still locked, the keyring prompts again for what waited behind.
        if (!unlocked) {
            QTRY_COMPARE(prompter.open(), 1);
            QVERIFY(prompter.answer());
        }
        QTRY_VERIFY(behind.isFinished());
        QCOMPARE(prompter.open(), 0);
        const QString kept = write && unlocked ? newKey : oldKey;
        QCOMPARE(Keychain::get(Item::apiKey).result(), kept);
        Keychain::remove(Item::apiKey).waitForFinished();
    }
};

VORLUNE_TEST_MAIN(KeychainTest)
#include "tst_keychain.moc"
