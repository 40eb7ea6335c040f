/*
 * Shows the listeners card in a window of its own and checks its texts, buttons and QR code while
 * the profile, the engine's settings and its reported status change. The code is checked from
 * outside: the widget is grabbed as a picture and read by the zbarimg program, so the whole class
 * is skipped where that is not installed. Each test first saves the profile and seeds the engine,
 * then builds the model and the card, and launches the engine only if it needs one. What comes
 * from the engine arrives later, so those checks wait for it.
 */
#include "BrowserCapture.h"
#include "CardTesting.h"
#include "PaneWorld.h"
#include "StandinHub.h"
#include "TestEnvironment.h"
#include "ui/kit/LinkButton.h"
#include "ui/kit/WidgetSync.h"
#include "ui/main/sidebar/ListenersSection.h"
#include "ui/main/sidebar/QRCodeView.h"

#include <QClipboard>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace CardTesting;
using namespace ModelTesting;

namespace {
// The text zbarimg reads from a picture; empty when it finds no code.
QString decode(const QImage &picture)
{
    // The folder and the picture in it are deleted when the function returns.
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("code.png"));
    if (!picture.save(file))
        return QString();
    QProcess zbar;
    // The options make zbarimg print only the content of the code, without its type or statistics,
    // and leave the bytes unconverted, so they can be read as UTF-8 below.
    zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), QStringLiteral("-Sbinary"), file});
    // Also false when the program cannot be started. The empty text then fails the caller's
    // comparison.
    if (!zbar.waitForFinished(20000))
        return QString();
    // Trimming removes the line break that zbarimg prints after the content.
    return QString::fromUtf8(zbar.readAllStandardOutput()).trimmed();
}

// Null when there is no push button of that name, even if another kind of widget has it;
// sharingChoiceFollowsTheEngine relies on that.
QPushButton *button(const QWidget *card, const QString &name)
{
    return card->findChild<QPushButton *>(name);
}

// To be called before the engine is launched. The tests use "local" for the private choice and
// "cloud" for the public one.
void seedSharing(const QString &mode)
{
    seedEngine({{"server", QJsonObject{{"sharing", mode}}}}, {"speech", "en", "fr"});
}
}

// The listeners card: the sharing choice, the listener link as a QR code and text, copying it,
// the printable sign and the test sentence, against the stand-in engine and hub.
class TestListenersSection : public QObject {
    Q_OBJECT

    StandinHub hub;

private Q_SLOTS:
    void initTestCase()
    {
        // A skip in initTestCase skips every test of the class.
        if (QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty())
            QSKIP("zbarimg (zbar-tools) is not installed");
        START_PANE_WORLD(hub, 0.05);
    }

    // Runs before every test and every data row, so that no test depends on what another left
    // behind.
    void init() { PaneWorld::fresh(hub); }

    void shownLink_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("shown");
        QTest::newRow("https") << "https://vorlune.church/riverside"
                               << "vorlune.church/riverside";
        QTest::newRow("http with a port") << "http://192.168.1.24:8765/listen/x1"
                                          << "192.168.1.24:8765/listen/x1";
        QTest::newRow("schemes later in the text") << "https://example.org/go?to=http://a.example/&via=https://b.example/"
                                                   << "example.org/go?to=a.example/&via=b.example/";
    }
    void shownLink()
    {
        QFETCH(QString, url);
        QFETCH(QString, shown);
        QCOMPARE(ListenersSection::shownLink(QUrl(url)), shown);
    }

    // Public sharing of a congregation without a page yet: the sentence, no code, no buttons.
    void publicWithoutAPage()
    {
        Profile profile = setUpProfile();
        // An empty slug is what makes the congregation one without a page. It has to be saved
        // before the model is built below.
        profile.slug.clear();
        profile.save();
        ModelRig rig;
        ListenersSection card(&rig.model());
        CardWindow window(&card);
        QCOMPARE(card.title(), QStringLiteral("LISTENERS"));
        QVERIFY(button(&card, "sharingPublic")->isChecked());
        QCOMPARE(button(&card, "sharingPublic")->text(), QStringLiteral("vorlune.church"));
        QCOMPARE(labelText(&card, "explanation"), QStringLiteral("Public: anyone with the link can listen, from anywhere."));
        QCOMPARE(labelText(&card, "waiting"), QStringLiteral("This Mac isn't linked to vorlune.church yet."));
        // The code and the buttons exist even with nothing to share and are only hidden, so they
        // can be looked up here without a null check.
        QVERIFY(!card.findChild<QRCodeView *>("qrCode")->isVisible());
        QVERIFY(!button(&card, "copyLink")->isVisible());
        QVERIFY(!button(&card, "printSign")->isVisible());
        window.grab("listeners-public-not-linked");
    }

    // Public sharing: the congregation's page on the hub, as code and text.
    void publicPage()
    {
        setUpProfile();
        ModelRig rig;
        ListenersSection card(&rig.model());
        CardWindow window(&card);
        // The page is the hub's address followed by the congregation's slug. No engine is launched
        // here: the public link does not need one.
        const QString page = hub.url().toString() + QStringLiteral("/riverside");
        QVERIFY(button(&card, "sharingPublic")->isChecked());
        QCOMPARE(card.findChild<LinkButton *>("link")->linkText(), ListenersSection::shownLink(QUrl(page)));
        // The line above takes its expected text from shownLink itself, so this checks separately
        // that no scheme is left.
        QVERIFY(!card.findChild<LinkButton *>("link")->linkText().contains("http"));
        window.fit();
        // The code holds the whole address with its scheme, unlike the text beside it, because a
        // phone needs the scheme to open it.
        QCOMPARE(decode(card.findChild<QRCodeView *>("qrCode")->grab().toImage()), page);
        window.grab("listeners-public");
    }

    // Local sharing: the engine's address for this meeting, waiting for it first; the QR code
    // decodes to it; copy, print and the test sentence; "Copied" until the address changes.
    void localLinkCodeCopyPrintAndTest()
    {
        setUpProfile();
        seedSharing("local");
        // With a null address the engine can be ready while there is still no link, which holds
        // the card in its waiting state.
        patchStatus({{"listener_url", QJsonValue::Null}});
        ModelRig rig;
        // Collects the addresses the card opens, so that they can be compared below.
        BrowserCapture browser;
        ListenersSection card(&rig.model());
        CardWindow window(&card);
        rig.model().launch();
        WAIT_ENGINE_READY(rig);
        QTRY_VERIFY(button(&card, "sharingLocal")->isChecked());
        QCOMPARE(
            labelText(&card, "explanation"),
            QStringLiteral(
                "Private: only phones on the same Wi-Fi as this Mac, with this meeting's QR code. A new code after every meeting."));
        QCOMPARE(labelText(&card, "waiting"), QStringLiteral("Waiting for the translation engine…"));
        window.grab("listeners-local-waiting");

        // Drops the null address set above, so the engine reports its own and the card leaves the
        // waiting state.
        StandinEngine::setBehaviour({});
        QTRY_VERIFY(rig.model().listenerURL().has_value());
        // Fully encoded, so that it can be compared character by character with the QR code and
        // the clipboard.
        const QString link = rig.model().listenerURL()->toString(QUrl::FullyEncoded);
        QTRY_VERIFY(button(&card, "copyLink")->isVisible());
        QVERIFY(labelText(&card, "waiting").isEmpty());
        QCOMPARE(labelText(&card, "membersScan"), QStringLiteral("Members scan this, or open:"));
        QCOMPARE(card.findChild<LinkButton *>("link")->linkText(), ListenersSection::shownLink(QUrl(link)));
        window.fit();
        QCOMPARE(decode(card.findChild<QRCodeView *>("qrCode")->grab().toImage()), link);
        window.grab("listeners-local");

        QTest::mouseClick(card.findChild<LinkButton *>("link"), Qt::LeftButton);
        QCOMPARE(browser.opened, QList<QUrl>{QUrl(link)});

        QCOMPARE(button(&card, "copyLink")->text(), QStringLiteral("Copy link"));
        QTest::mouseClick(button(&card, "copyLink"), Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), link);
        QCOMPARE(button(&card, "copyLink")->text(), QStringLiteral("Copied"));
        // A second click copies again and must not switch the label back.
        QTest::mouseClick(button(&card, "copyLink"), Qt::LeftButton);
        QCOMPARE(button(&card, "copyLink")->text(), QStringLiteral("Copied"));
        window.grab("listeners-copied");

        QTest::mouseClick(button(&card, "printSign"), Qt::LeftButton);
        // The first of the two was the link clicked above. The sign is a page of the engine
        // itself, under its base address.
        QCOMPARE(browser.opened.size(), 2);
        QCOMPARE(browser.opened.last(), QUrl(rig.engine().client().baseURL().toString() + QStringLiteral("/print")));

        QCOMPARE(button(&card, "testSentence")->toolTip(),
                 QStringLiteral("Every listening phone hears a short sentence in its language"));
        // Taken before the click, so that only requests caused by it are looked at.
        const qsizetype mark = requestMark();
        QTest::mouseClick(button(&card, "testSentence"), Qt::LeftButton);
        QTRY_COMPARE(posted("api/test-voice", mark).size(), 1);
        // The request carries an empty object: the card sends no sentence and no languages of its
        // own.
        QCOMPARE(posted("api/test-voice", mark).first(), QJsonObject());

        // Another address (after a meeting): "Copy link" again, and a code of the new address.
        const QString next = QStringLiteral("http://192.168.1.24:8765/listen/next-meeting");
        patchStatus({{"listener_url", next}});
        QTRY_COMPARE(button(&card, "copyLink")->text(), QStringLiteral("Copy link"));
        // Read without waiting, since the label and the code have to change in the same update.
        QCOMPARE(decode(card.findChild<QRCodeView *>("qrCode")->grab().toImage()), next);
    }

    // Choosing how it is shared asks the engine, which restarts; the control follows the engine.
    // During a meeting the choice is locked, the rest stays usable.
    void sharingChoiceFollowsTheEngine()
    {
        setUpProfile();
        seedSharing("cloud");
        ModelRig rig;
        ListenersSection card(&rig.model());
        CardWindow window(&card);
        rig.model().launch();
        WAIT_ENGINE_READY(rig);
        QVERIFY(button(&card, "sharingPublic")->isChecked());
        // The name "sharing" belongs to the widget around the two choices, which is no push
        // button. It is what gets disabled and given a tooltip during a meeting.
        QVERIFY(button(&card, "sharing") == nullptr);
        QVERIFY(card.findChild<QWidget *>("sharing")->toolTip().isEmpty());

        const qsizetype mark = requestMark();
        // Counted before the click, because a restart shows as one more launch.
        const qsizetype launches = StandinEngine::launches().size();
        QTest::mouseClick(button(&card, "sharingLocal"), Qt::LeftButton);
        QTRY_VERIFY(!posted("api/settings", mark).isEmpty());
        // Only the sharing key is sent, so the choice cannot overwrite other engine settings.
        QCOMPARE(posted("api/settings", mark).first(), QJsonObject({{"server", QJsonObject{{"sharing", "local"}}}}));
        QTRY_VERIFY(button(&card, "sharingLocal")->isChecked());
        QVERIFY(!button(&card, "sharingPublic")->isChecked());
        // The restart comes after the request and takes longer than the usual wait allows for.
        QTRY_COMPARE_WITH_TIMEOUT(StandinEngine::launches().size(), launches + 1, 20000);
        // Only the operator's choice was posted about sharing (the restarted engine gets its meeting too).
        QList<QJsonObject> sharing = posted("api/settings", mark);
        // Leaves only the requests with a "server" part; one that merely sets the meeting is
        // dropped.
        sharing.removeIf([](const QJsonObject &body) { return !body.contains("server"); });
        QCOMPARE(sharing.size(), 1);

        // A running pipeline in the status is what the model takes for a running meeting, so the
        // test needs no start button.
        patchStatus({{"pipeline", QJsonObject{{"running", true}}}});
        WAIT_RUNNING(rig.engine());
        QTRY_VERIFY_WITH_TIMEOUT(rig.model().meetingRunning(), 20000);
        // The lock follows once the card has heard of the meeting, so it is waited for.
        QTRY_VERIFY(!card.findChild<QWidget *>("sharing")->isEnabled());
        QCOMPARE(card.findChild<QWidget *>("sharing")->toolTip(), plainToolTip("Stop the meeting to change how it is shared"));
        QTRY_VERIFY(button(&card, "copyLink")->isVisible());
        // The link stays the same during the meeting, and late listeners still need it.
        for (const char *name : {"copyLink", "printSign", "testSentence"})
            QVERIFY(button(&card, name)->isEnabled());
        QVERIFY(card.findChild<LinkButton *>("link")->isEnabled());
        window.grab("listeners-meeting");
    }
};

VORLUNE_WIDGET_TEST_MAIN(TestListenersSection)
#include "tst_listenerssection.moc"
