// The console program, joined to its congregation, against a hub that sends far too much, too
// slowly or what cannot be read, when it reads the billing at launch. The bound: the main thread
// goes on polling the engine, the memory stays below a bound, an answer that is not taken leaves
// the stored billing mode as it was, and after SIGTERM the console quits in order (exit status 0,
// given only by its own main thread) with its engine gone.

#include "ModelWorld.h"
#include "ProcessTesting.h"
#include "StandinEngine.h"
#include "StandinHub.h"
#include "TestEnvironment.h"

#include "KeychainTesting.h"
#include "base/InputLimits.h"
#include "base/Preferences.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSettings>
#include <QtTest>

using ProcessTesting::alive;
using ProcessTesting::residentKb;

namespace {
// Far above what the console needs, far below what the unbounded input would have taken.
constexpr qint64 memoryBoundKb = 600 * 1024;

// A billing answer of the "internal" mode with `bundles` bundles, padded with long texts to `size` bytes.
QByteArray billingOf(qsizetype bundles, qint64 size)
{
    QJsonArray list;
    for (qsizetype i = 0; i < bundles; ++i)
        list.append(QJsonObject{{"usd", 10 + i}, {"hours", 2}});
    QByteArray text = QJsonDocument(QJsonObject{{"billing", "internal"}, {"balance_usd", 5}, {"bundles", list}})
                          .toJson(QJsonDocument::Compact);
    text.chop(1);
    const qint64 fill = size - text.size() - 12;
    if (fill < 0)
        qFatal("billingOf: too small");
    return text + ",\"pad\":\"" + QByteArray(fill, 'x') + "\"}";
}

qsizetype statusPolls()
{
    qsizetype polls = 0;
    for (const QJsonObject &request : StandinEngine::requests())
        polls += request.value("path").toString() == QLatin1String("api/status");
    return polls;
}

QString storedBillingMode()
{
    QSettings settings(QStringLiteral("Vorlune"), QStringLiteral("Vorlune"));
    settings.sync();
    return settings.value(QStringLiteral("HubBilling")).toString();
}
}

class TestMisbehavingHub : public QObject {
    Q_OBJECT

    StandinHub hub;

private Q_SLOTS:
    void initTestCase() { START_MODEL_WORLD(hub, 1); }

    void init() { ModelWorld::fresh(hub); }

    void consoleStaysResponsive_data()
    {
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<QByteArray>("body");
        // Whether the console takes the answer (its billing mode is then stored).
        QTest::addColumn<bool>("taken");
        const qint64 limit = InputLimits::hubAnswerBytes;
        const qsizetype entries = InputLimits::hubListEntries;
        QTest::newRow("the largest answer allowed")
            << QJsonObject{{"status", 200}, {"body_file", "billing.json"}} << billingOf(entries, limit) << true;
        QTest::newRow("100000 bundles") << QJsonObject{{"status", 200}, {"body_file", "billing.json"}}
                                        << billingOf(100000, 20 * limit) << false;
        QTest::newRow("a list one past the limit")
            << QJsonObject{{"status", 200}, {"body_file", "billing.json"}} << billingOf(entries + 1, limit) << false;
        QTest::newRow("a body that never ends")
            << QJsonObject{{"status", 200}, {"body_file", "billing.json"}, {"endless", true}} << QByteArray(1024 * 1024, ' ')
            << false;
        QTest::newRow("an answer that trickles")
            << QJsonObject{{"status", 200}, {"body_file", "billing.json"}, {"trickle", QJsonObject{{"bytes", 1}, {"every", 1}}}}
            << billingOf(1, 1000) << false;
        QTest::newRow("not JSON") << QJsonObject{{"status", 200}, {"body_file", "billing.json"}, {"content_type", "text/html"}}
                                  << QByteArray("<html>ok</html>") << false;
    }

    void consoleStaysResponsive()
    {
        QFETCH(QJsonObject, answer);
        QFETCH(QByteArray, body);
        QFETCH(bool, taken);

        QVERIFY(hub.prepareBody(QStringLiteral("billing.json"), body));
        hub.setAnswer(QStringLiteral("GET /api/vl/billing"), answer);
        if (!KeychainTesting::set(Keychain::Item::deviceToken, StandinHub::seededToken()))
            QSKIP("the Secret Service is not available");
        ModelTesting::setUpProfile();
        Preferences::hubBilling.set(QStringLiteral("own_key"));

        // The console shares this test's throw-away home, preferences and keyring.
        QProcess console;
        console.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/vorlune"));
        console.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        console.start();
        QVERIFY(console.waitForStarted());

        QTRY_VERIFY_WITH_TIMEOUT(!StandinEngine::launches().isEmpty(), 60000);
        const qint64 engine = StandinEngine::launches().first().value("pid").toInteger();
        QTRY_VERIFY_WITH_TIMEOUT(!hub.requests(QStringLiteral("GET /api/vl/billing")).isEmpty(), 60000);
        if (taken)
            QTRY_COMPARE_WITH_TIMEOUT(storedBillingMode(), QStringLiteral("internal"), 60000);
        // The poll goes on while the answer arrives and after: each request follows the handling of the previous answer.
        const qsizetype seen = statusPolls();
        QTRY_VERIFY_WITH_TIMEOUT(statusPolls() >= seen + 3, 60000);
        const qint64 memory = residentKb(console.processId());
        QVERIFY2(memory > 0 && memory < memoryBoundKb, qPrintable(QStringLiteral("%1 kB").arg(memory)));

        QCOMPARE(ProcessTesting::terminateInOrder(console), QString());
        QTRY_VERIFY_WITH_TIMEOUT(!alive(engine), 30000);
        // An answer not taken changes nothing.
        QCOMPARE(storedBillingMode(), taken ? QStringLiteral("internal") : QStringLiteral("own_key"));
    }
};

VORLUNE_TEST_MAIN(TestMisbehavingHub)
#include "tst_misbehavinghub.moc"
