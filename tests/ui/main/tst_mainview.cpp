#include "CardTesting.h"
#include "PaneWorld.h"
#include "StandinHub.h"
#include "TestEnvironment.h"
#include "base/Clock.h"
#include "base/Preferences.h"
#include "ui/kit/LevelMeter.h"
#include "ui/kit/SymbolLabel.h"
#include "ui/main/MainView.h"
#include "ui/main/sidebar/BeforeMeeting.h"
#include "ui/main/sidebar/IdlePane.h"
#include "ui/main/sidebar/Sidebar.h"
#include "ui/main/topbar/ConnectionBadge.h"
#include "ui/main/topbar/MeetingState.h"
#include "ui/main/topbar/StartButton.h"
#include "ui/main/topbar/TopBar.h"
#include "ui/main/transcript/TranscriptView.h"
#include "ui/shared/CheckRow.h"
#include "ui/shared/EngineFailedBanner.h"

#include <QDBusConnection>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

// Lets connectionBadge_data use an optional link as a test column, since test data travels through
// Qt's meta-type system. The macro has to stand at global scope, so it comes before the anonymous
// namespace.
Q_DECLARE_METATYPE(std::optional<EngineStatus::Link>)

using namespace CardTesting;
using namespace ModelTesting;
using namespace std::chrono_literals;

namespace {
// Saves a profile with fixed names and the given languages. The top bar checks in
// startWaitsForTheReadinessList expect exactly "Riverside" and "Hillview", so the names must
// change in both places together. Tests call this before they create the model.
void saveProfile(const QStringList &speakers, const QStringList &targets)
{
    Profile profile = setUpProfile();
    profile.name = QStringLiteral("Riverside");
    profile.stake = QStringLiteral("Hillview");
    profile.speakers = speakers;
    profile.targets = targets;
    profile.save();
}

// The console in a window of the main window's default size.
class ConsoleWindow {
public:
    // The model is only pointed to and must outlive the console. Tests therefore declare the
    // ModelRig first, so that the console is destroyed before it.
    explicit ConsoleWindow(AppModel &model, QSize size = QSize(1100, 780))
    {
        auto *stack = new QVBoxLayout(&window);
        // Without margins the view fills the window, so the requested size is also the view's
        // size; narrowWindow depends on this.
        stack->setContentsMargins(0, 0, 0, 0);
        view = new MainView(&model);
        // Adding the view to the layout makes it a child of the window, which deletes it; the raw
        // pointer in view is valid as long as this object lives.
        stack->addWidget(view);
        window.resize(size);
        // The window has to be really shown, because isVisible() is false for each child of a
        // hidden window and the helpers below test just that.
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    void grab(const QString &name)
    {
        // Runs pending layout and update events first, so that the picture shows the state the
        // test has just checked.
        QApplication::processEvents();
        saveGrab(&window, name);
    }

    QWidget window;
    MainView *view = nullptr;
};

// One button serves as both Start and Stop, so tests tell its present meaning by its text.
StartButton *startButton(const MainView &view)
{
    return view.topBar()->startButton();
}

// The text of the readiness label, or an empty string when the label is missing or hidden.
// Comparing the result with a text therefore checks visibility as well.
QString readiness(const MainView &view)
{
    const auto *label = view.topBar()->meetingState()->findChild<SymbolLabel *>(QStringLiteral("readiness"));
    return label && label->isVisible() ? label->text() : QString();
}

// The one sentence expected in the readiness label, Start's tooltip, the readiness list's engine
// row, the top bar's notice and the sidebar's message line.
const QString notAnswering = QStringLiteral("The translation engine is not answering.");

// What the top bar says of the engine beside a live meeting; empty when nothing.
QString engineNotice(const MainView &view)
{
    const auto *label = view.topBar()->meetingState()->findChild<SymbolLabel *>(QStringLiteral("engineNotice"));
    return label && label->isVisible() ? label->text() : QString();
}

// The red line at the top of the left column; empty when it is not shown.
QString sidebarMessage(const MainView &view)
{
    const auto *label = view.sidebar()->findChild<QLabel *>(QStringLiteral("message"));
    return label && label->isVisible() ? label->text() : QString();
}

// False both for a widget that does not exist and for one that is hidden. A test that must know a
// widget is gone has to call findChild itself, as the end of meetingFromStartToStop does.
bool isShown(const QWidget *parent, const char *name)
{
    const QWidget *widget = parent->findChild<QWidget *>(QLatin1String(name));
    return widget && widget->isVisible();
}

bool showsLive(const MainView &view)
{
    const QWidget *live = view.topBar()->meetingState()->findChild<QWidget *>(QStringLiteral("live"));
    return live && live->isVisible();
}

// Speech, English and French installed; a meeting English → French can start.
void seedMeeting(std::initializer_list<std::pair<QString, QJsonValue>> behaviour = {})
{
    seedReady();
    saveProfile({QStringLiteral("en")}, {QStringLiteral("fr")});
    // The default goes in first and the caller's entries after it. Inserting an existing key
    // replaces its value, so a caller could override the speed as well.
    QJsonObject object{{QStringLiteral("speed"), 20}};
    for (const auto &[key, value] : behaviour)
        object.insert(key, value);
    StandinEngine::setBehaviour(object);
}

// Stands in for the file manager on the session bus, to see "Show log" reach it.
class FileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    // Names of the methods called, in order of arrival. The arguments are dropped, so a test
    // learns which call came but not for which file.
    QStringList calls;
public Q_SLOTS:
    // Qt D-Bus finds the slot by its name and parameter types, and the class info above supplies
    // the interface name. The unused parameters must stay, or a caller's message would no longer
    // match.
    void ShowItems(const QStringList &, const QString &) { calls.append(QStringLiteral("ShowItems")); }
    void ShowFolders(const QStringList &, const QString &) { calls.append(QStringLiteral("ShowFolders")); }
};
}

// The console against the stand-in engine and hub: Start and Stop, the switch to the live
// console at the engine's word, the failure banner, and the top bar's texts.
class TestMainView : public QObject {
    Q_OBJECT

    StandinHub hub;

private Q_SLOTS:
    void initTestCase() { START_PANE_WORLD(hub, 0.05); }

    // Qt Test runs this before each test function and, in a data-driven test, before each row, so
    // no row starts from the hub as the previous one left it.
    void init() { PaneWorld::fresh(hub); }

    // Runs after a failed test too, so the clock shifts made in meetingFromStartToStop do not
    // reach the next test even if it stops halfway.
    void cleanup() { Clock::reset(); }

    void elapsed_data()
    {
        // Column types are matched exactly at run time, which is why the rows below wrap their
        // numbers in qint64; a plain int would not fit the column.
        QTest::addColumn<qint64>("milliseconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("start") << qint64(0) << "0:00";
        QTest::newRow("59 s") << qint64(59000) << "0:59";
        // Paired with the row above: 59900 ms is 59 whole seconds and a rest, and the rest is
        // dropped, not rounded up to 1:00.
        QTest::newRow("59.9 s truncates") << qint64(59900) << "0:59";
        QTest::newRow("4:07") << qint64(247000) << "4:07";
        QTest::newRow("3599 s") << qint64(3599000) << "59:59";
        // Together with the row above this marks where the format changes: 3599 s still reads as
        // minutes and seconds, and 3600 s brings in the hours, with the minutes padded to two
        // digits.
        QTest::newRow("an hour") << qint64(3600000) << "1:00:00";
        // 5025 s is one hour (3600 s) with 1425 s left, which is 23 minutes (1380 s) and 45
        // seconds.
        QTest::newRow("1:23:45") << qint64(5025000) << "1:23:45";
        QTest::newRow("ten hours, not wrapped") << qint64(36000000) << "10:00:00";
        // 108000 s divided by 3600 is 30, and the hours are neither cut at 24 nor turned into
        // days.
        QTest::newRow("30 hours") << qint64(108000000) << "30:00:00";
        QTest::newRow("start in the future") << qint64(-5000) << "0:00";
        // Less than a second below zero: rounding down would give −1 and truncating would give 0,
        // but the text has to be 0:00 either way, without a minus sign.
        QTest::newRow("half a second early") << qint64(-500) << "0:00";
    }
    void elapsed()
    {
        QFETCH(qint64, milliseconds);
        QFETCH(QString, text);
        QCOMPARE(MeetingState::elapsed(std::chrono::milliseconds(milliseconds)), text);
    }

    // The rows fix the order in which face() decides: being offline wins over local sharing, and
    // local sharing wins over the state of the link. The tooltip is independent of that choice: it
    // carries the link's error if there is one, otherwise its notice, otherwise nothing.
    void connectionBadge_data()
    {
        using Link = EngineStatus::Link;
        QTest::addColumn<bool>("online");
        QTest::addColumn<bool>("local");
        QTest::addColumn<bool>("status"); // a status is held
        // The column's type is the optional itself, so the rows wrap their links in std::optional;
        // a bare Link would be a different type.
        QTest::addColumn<std::optional<Link>>("link");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("toolTip");
        Link connected;
        connected.connected = true;
        connected.live = true;
        connected.notice = QStringLiteral("Listeners on the page");
        // Carries both an error and a notice, so that a row using it shows which of the two
        // reaches the tooltip.
        Link failing;
        failing.connected = false;
        failing.live = false;
        failing.error = QStringLiteral("Hub refused the token");
        failing.notice = QStringLiteral("retrying");
        // Nothing is set here, not even whether the link is connected; its row expects the same
        // "Connecting…" face as a link that is known to be down.
        const Link bare{};
        const QString linked = "antenna.radiowaves.left.and.right", unlinked = linked + ".slash";
        // The link's error still has to appear in the tooltip here, although neither the text nor
        // the symbol comes from the link.
        QTest::newRow("offline beats local sharing") << false << true << true << std::optional(failing) << "Offline"
                                                     << "wifi.slash"
                                                     << "red"
                                                     << "Hub refused the token";
        QTest::newRow("local sharing") << true << true << true << std::optional(connected) << "This Wi-Fi only"
                                       << "wifi"
                                       << "green"
                                       << "Listeners on the page";
        QTest::newRow("no status") << true << false << false << std::optional<Link>() << "Not linked" << unlinked << "secondary"
                                   << "";
        // Differs from the row above in that a status is held but has no client in it. Both ways
        // of knowing nothing about the link must look the same.
        QTest::newRow("no client") << true << false << true << std::optional<Link>() << "Not linked" << unlinked << "secondary"
                                   << "";
        QTest::newRow("connected") << true << false << true << std::optional(connected) << "hub.example.org" << linked
                                   << "green"
                                   << "Listeners on the page";
        QTest::newRow("error before notice")
            << true << false << true << std::optional(failing) << "Connecting…" << unlinked << "orange"
            << "Hub refused the token";
        QTest::newRow("connected unknown") << true << false << true << std::optional(bare) << "Connecting…" << unlinked
                                           << "orange"
                                           << "";
    }
    void connectionBadge()
    {
        QFETCH(bool, online);
        QFETCH(bool, local);
        QFETCH(bool, status);
        QFETCH(std::optional<EngineStatus::Link>, link);
        QFETCH(QString, text);
        QFETCH(QString, symbol);
        QFETCH(QString, role);
        QFETCH(QString, toolTip);
        std::optional<EngineStatus> held;
        if (status) {
            // Creates a status with default values, so the client link is the only part that
            // varies between rows. Without this step held stays empty, which is the "no status"
            // case.
            held.emplace();
            held->engine.client = link;
        }
        // The host name passed here comes back as the badge's text only in the "connected" row.
        const ConnectionBadge::Face face = ConnectionBadge::face(online, local, held, QStringLiteral("hub.example.org"));
        QCOMPARE(face.text, text);
        QCOMPARE(face.symbol, symbol);
        // The role is compared by name because the column holds it as text.
        QCOMPARE(ColorRoles::name(face.role), role);
        QCOMPARE(face.toolTip, toolTip);
    }

    // Before the engine answers: "Starting…", Start disabled with the reason; once everything is
    // in order "Ready" and Start enabled; the congregation and the listeners in the top bar.
    void startWaitsForTheReadinessList()
    {
        seedMeeting();
        ModelRig rig;
        ConsoleWindow console(rig.model());
        MainView &view = *console.view;
        // The engine has not been launched yet, so this block reads the widgets at once instead of
        // polling.
        QCOMPARE(readiness(view), QStringLiteral("Starting…"));
        QVERIFY(!startButton(view)->isEnabled());
        QCOMPARE(startButton(view)->text(), QStringLiteral("Start meeting"));
        QCOMPARE(startButton(view)->toolTip(), QStringLiteral("Fix the items marked in red first"));
        QCOMPARE(labelText(view.topBar(), "congregationName"), QStringLiteral("Riverside"));
        QCOMPARE(labelText(view.topBar(), "congregationStake"), QStringLiteral("Hillview"));
        const auto *listeners = view.topBar()->findChild<SymbolLabel *>(QStringLiteral("listenerCount"));
        QCOMPARE(listeners->text(), QStringLiteral("0 listening"));
        QCOMPARE(listeners->role(), ColorRole::Secondary);
        // The meter's object name tells which level the top bar shows: "micMeter" outside a
        // meeting and "engineLevel" during one.
        QCOMPARE(view.topBar()->inputMeter()->objectName(), QStringLiteral("micMeter"));
        QVERIFY(view.idlePane() && view.idlePane()->isVisible());
        QVERIFY(!view.idlePane()->lastMeeting());

        rig.model().launch();
        WAIT_ENGINE_READY(rig);
        // Waits for the model first, with a long limit that covers the engine's launch. The label
        // then only has to catch up, within QTRY's default time.
        QTRY_VERIFY_WITH_TIMEOUT(rig.model().canStart(), 20000);
        QTRY_COMPARE(readiness(view), QStringLiteral("Ready"));
        QVERIFY(startButton(view)->isEnabled());
        QVERIFY(startButton(view)->toolTip().isEmpty());
        console.grab("mainview-idle");

        // Without a stake only the name shows.
        Profile profile = rig.model().profile();
        // Changes a copy of the profile and hands it back to the running model; the top bar has to
        // follow without a new launch.
        profile.stake.clear();
        rig.model().setProfile(profile);
        QTRY_VERIFY(labelText(view.topBar(), "congregationStake").isEmpty());
        QCOMPARE(labelText(view.topBar(), "congregationName"), QStringLiteral("Riverside"));
    }

    void thingsToFix_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("problems");
        QTest::addColumn<QString>("text");
        // Russian never downloads here; a chosen input that is not connected is a second problem.
        QTest::newRow("one") << QString() << 1 << "1 thing to fix";
        QTest::newRow("two") << QStringLiteral("Gone USB Microphone") << 2 << "2 things to fix";
    }
    void thingsToFix()
    {
        QFETCH(QString, input);
        QFETCH(int, problems);
        QFETCH(QString, text);
        // Only speech, English and French are seeded while the profile below also wants Russian,
        // and its download is made to fail: that is the first problem. An empty input device adds
        // none, but "Gone USB Microphone" matches no connected device and makes it two.
        seedEngine({{"audio", QJsonObject{{"input_device", input}}}}, {"speech", "en", "fr"});
        saveProfile({"en"}, {"fr", "ru"});
        StandinEngine::setBehaviour({{"download_fail", true}, {"speed", 20}});
        ModelRig rig;
        ConsoleWindow console(rig.model());
        rig.model().launch();
        WAIT_ENGINE_READY(rig);
        QTRY_COMPARE_WITH_TIMEOUT(rig.model().problems(), problems, 20000);
        QTRY_COMPARE(readiness(*console.view), text);
        const auto *label = console.view->topBar()->meetingState()->findChild<SymbolLabel *>(QStringLiteral("readiness"));
        QCOMPARE(label->symbol(), QStringLiteral("exclamationmark.circle.fill"));
        // Things the user can fix are orange; an engine that does not answer turns the same label
        // red, as notAnsweringBeforeAMeeting checks.
        QCOMPARE(label->role(), ColorRole::Orange);
        QVERIFY(!startButton(*console.view)->isEnabled());
        QCOMPARE(startButton(*console.view)->toolTip(), QStringLiteral("Fix the items marked in red first"));
    }

    // Start stays disabled while the engine takes its time; the console turns live only when the
    // status reports the pipeline running, and Stop asks first, then returns to the idle pane
    // with the last meeting's transcript.
    void meetingFromStartToStop()
    {
        // The engine takes a while to answer the start, then still reports the pipeline stopped.
        seedMeeting({{"routes", QJsonObject{{"api/start", QJsonObject{{"delay", 1.0}}}}},
                     {"status_patch", QJsonObject{{"pipeline", QJsonObject{{"running", false}}}}}});
        ModelRig rig;
        ConsoleWindow console(rig.model());
        MainView &view = *console.view;
        rig.model().launch();
        WAIT_ENGINE_READY(rig);
        QTRY_VERIFY_WITH_TIMEOUT(startButton(view)->isEnabled(), 20000);
        // Taken before the click, so that posted() counts only the requests made from here on.
        const qsizetype mark = requestMark();

        QTest::mouseClick(startButton(view), Qt::LeftButton);
        // The click is delivered synchronously, so the button must already be busy and disabled
        // when mouseClick returns, long before the delayed answer arrives.
        QVERIFY(startButton(view)->busy());
        QVERIFY(!startButton(view)->isEnabled());
        QTRY_COMPARE(posted("api/start", mark).size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!startButton(view)->busy(), conditionDeadline);
        // The busy state also ends when a start fails, so an empty message is what shows that this
        // one was accepted.
        QCOMPARE(rig.model().message(), std::nullopt);
        // The engine accepted the start, but its status says the pipeline is stopped: still idle.
        QTest::qWait(300);
        // Checks that something did not happen, which is why a fixed wait comes before it: a
        // polling macro would pass at its first look, before any further status could arrive.
        QVERIFY(!rig.model().meetingRunning());
        QCOMPARE(startButton(view)->text(), QStringLiteral("Start meeting"));
        QVERIFY(!showsLive(view));
        QVERIFY(view.idlePane());
        QVERIFY(!view.transcript());

        // The status reports the pipeline running: the live console.
        StandinEngine::setBehaviour({{"speed", 20}});
        // The new behaviour no longer patches the pipeline to stopped. No second click is made, so
        // the change to live can only come from the engine's status.
        QTRY_VERIFY_WITH_TIMEOUT(showsLive(view), conditionDeadline);
        QCOMPARE(startButton(view)->text(), QStringLiteral("Stop meeting"));
        QVERIFY(startButton(view)->isEnabled());
        QVERIFY(startButton(view)->toolTip().isEmpty());
        QCOMPARE(startButton(view)->property("colorRole").toString(), QStringLiteral("red"));
        QTRY_VERIFY(view.transcript() && view.transcript()->isVisible());
        // The idle pane and the transcript take turns: during a meeting idlePane() is null, and
        // outside one transcript() is.
        QVERIFY(!view.idlePane());
        QCOMPARE(view.topBar()->inputMeter()->objectName(), QStringLiteral("engineLevel"));
        const auto *listeners = view.topBar()->findChild<SymbolLabel *>(QStringLiteral("listenerCount"));
        QCOMPARE(listeners->role(), ColorRole::Primary);
        // The meeting's cards in the sidebar, the readiness card hidden.
        for (const char *card : {"duringMeeting", "languagesSection", "statsSection", "soundSection", "listenersSection"})
            QVERIFY2(isShown(view.sidebar(), card), card);
        QVERIFY(!isShown(view.sidebar(), "beforeMeeting"));
        // Every title of the column, the statistics block's included, in the one card-title look.
        QStringList titles;
        // The search also returns the titles of hidden cards. The first one serves only as the
        // font to compare the others with, so it does not matter whether it is visible.
        const QList<QLabel *> titleLabels = view.sidebar()->findChildren<QLabel *>(QStringLiteral("cardTitle"));
        for (const QLabel *title : titleLabels) {
            if (!title->isVisible())
                continue;
            titles.append(title->text());
            QCOMPARE(title->font(), titleLabels.first()->font());
            QCOMPARE(title->property("colorRole").toString(), QStringLiteral("secondary"));
        }
        // Sorted because the order of the search follows the widget tree, not the screen.
        // Comparing the whole list also catches a title too many.
        titles.sort();
        QCOMPARE(titles, (QStringList{"LANGUAGES", "LISTENERS", "SOUND", "STATS", "TRANSLATING"}));
        const QLabel *clock = view.topBar()->meetingState()->findChild<QLabel *>(QStringLiteral("clock"));
        QVERIFY(clock->isVisible());
        QVERIFY(QRegularExpression(QStringLiteral("^\\d+:\\d\\d$")).match(clock->text()).hasMatch());
        // The clock counts the meeting's time as it passes, whatever the wall clock does: set back an
        // hour, then forward three.
        const auto clockReads = [clock](const char *pattern) {
            // Reads the label anew at each call, so the polling macros below see its current text.
            return QRegularExpression(QLatin1String(pattern)).match(clock->text()).hasMatch();
        };
        // A clock that followed the wall time would now lie about an hour before the meeting's
        // start and stand at 0:00. The expected reading is 2 minutes plus the few seconds the test
        // has really taken, hence the open seconds in the pattern.
        Clock::shiftWall(-1h);
        Clock::pass(2min);
        QTRY_VERIFY2(clockReads("^2:[0-5]\\d$"), qPrintable(clock->text()));
        // The wall time is now about two hours ahead of the meeting, which would give a reading
        // with hours. Only the passed time may count: 2 minutes and 1 more make 3.
        Clock::shiftWall(3h);
        Clock::pass(1min);
        QTRY_VERIFY2(clockReads("^3:[0-5]\\d$"), qPrintable(clock->text()));
        const QLabel *capsule = view.topBar()->meetingState()->findChild<QLabel *>(QStringLiteral("liveCapsule"));
        QCOMPARE(capsule->text(), QStringLiteral("LIVE"));
        // Waits for a few sentences, so that the picture shows a transcript with content.
        QTRY_VERIFY_WITH_TIMEOUT(rig.engine().chunks().size() >= 3, 15000);
        console.grab("mainview-live");

        // Stop asks first; cancelling leaves the meeting running.
        const qsizetype beforeStop = requestMark();
        QTest::mouseClick(startButton(view), Qt::LeftButton);
        // The dialog has to be open as soon as the click returns. It must not block in an event
        // loop of its own, or the test could never get here to press its buttons.
        auto *dialog = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        QCOMPARE(dialog->text(), QStringLiteral("Stop translating for every listener?"));
        QCOMPARE(startButton(view)->stopConfirmation(), dialog);
        dialog->button(QMessageBox::Cancel)->click();
        // Polled because the dialog may go away only after the event loop has run.
        QTRY_VERIFY(!startButton(view)->stopConfirmation());
        // Another check for something that must not happen, so a stop request gets a fixed time in
        // which to show up.
        QTest::qWait(200);
        QVERIFY(posted("api/stop", beforeStop).isEmpty());
        QVERIFY(rig.model().meetingRunning());

        // The mark from before the first dialog is kept: the cancelled attempt posted nothing, so
        // exactly one request since then must belong to this confirmation.
        QTest::mouseClick(startButton(view), Qt::LeftButton);
        dialog = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        auto *stop = dialog->findChild<QPushButton *>(QStringLiteral("stopMeeting"));
        QCOMPARE(stop->text(), QStringLiteral("Stop meeting"));
        QCOMPARE(dialog->buttonRole(stop), QMessageBox::DestructiveRole);
        stop->click();
        QTRY_COMPARE(posted("api/stop", beforeStop).size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(view.idlePane() && view.idlePane()->isVisible(), conditionDeadline);
        QVERIFY(!showsLive(view));
        QCOMPARE(startButton(view)->text(), QStringLiteral("Start meeting"));
        QTRY_VERIFY(!view.transcript());
        // This was null before the first meeting; the finished meeting's transcript now lives in
        // the idle pane, not in the view's transcript().
        TranscriptView *last = view.idlePane()->lastMeeting();
        QVERIFY(last && last->isVisible());
        QCOMPARE(labelText(last, "title"), QStringLiteral("Last meeting"));
        QCOMPARE(view.topBar()->inputMeter()->objectName(), QStringLiteral("micMeter"));
        QTRY_VERIFY(isShown(view.sidebar(), "beforeMeeting"));
        // These cards must be removed, not merely hidden, so the search itself has to come back
        // empty. It is polled because deletion may wait for the event loop.
        for (const char *card : {"duringMeeting", "languagesSection", "statsSection"})
            QTRY_VERIFY2(!view.sidebar()->findChild<QWidget *>(QLatin1String(card)), card);
        console.grab("mainview-after-meeting");
    }

    // Closed to the tray, the console does no view work while statuses and lines keep coming: the
    // figures, the transcript and the meeting clock stay as they were. Shown again, every view
    // shows the latest at once.
    void closedWindowWaitsUntilShown()
    {
        seedMeeting();
        ModelRig rig;
        ConsoleWindow console(rig.model());
        MainView &view = *console.view;
        rig.model().launch();
        WAIT_ENGINE_READY(rig);
        QTRY_VERIFY_WITH_TIMEOUT(startButton(view)->isEnabled(), 20000);
        QTest::mouseClick(startButton(view), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(showsLive(view), conditionDeadline);

        // The labels are looked up once and read before, during and after hiding, so the same
        // widgets have to survive the window being closed and shown again.
        const QWidget *heardLine = view.sidebar()->findChild<QWidget *>(QStringLiteral("statsLine:Heard"));
        const auto *listening = view.topBar()->findChild<SymbolLabel *>(QStringLiteral("listenerCount"));
        const QLabel *clock = view.topBar()->meetingState()->findChild<QLabel *>(QStringLiteral("clock"));
        const QLabel *sentences = view.transcript()->findChild<QLabel *>(QStringLiteral("summary"));
        const auto sentencesShown = [&] {
            // Compares only the start of the summary: with 4 chunks it must begin with "4
            // sentences", whatever follows.
            return sentences->text().startsWith(QString::number(rig.engine().chunks().size()) + QStringLiteral(" sentences"));
        };
        const auto linesHeard = [&rig] {
            const std::optional<EngineStatus> &status = rig.engine().status();
            // Zero stands for no status or no statistics yet, so the first wait below also asks
            // for at least one line; otherwise it could accept a meeting that has no figures.
            return status && status->pipeline.meeting_stats ? status->pipeline.meeting_stats->lines : 0;
        };
        const auto heardShows = [&](qint64 lines) {
            return heardLine && heardLine->isVisible()
                && labelText(heardLine, QStringLiteral("value")).startsWith(QString::number(lines) + QStringLiteral(" lines"));
        };
        // All parts are tested in one expression, because the engine keeps sending: figures
        // checked one after another could belong to different moments.
        QTRY_VERIFY_WITH_TIMEOUT(linesHeard() >= 1 && heardShows(linesHeard()) && sentencesShown(), conditionDeadline);

        console.window.hide();
        // The model's counts and the shown texts are recorded right after hiding, before the test
        // waits again, so they describe the same moment.
        const qint64 linesThen = linesHeard();
        const qsizetype chunksThen = rig.engine().chunks().size();
        const auto shown = [&] {
            // The clock must stay last in this list, as the wait below reads it with last().
            return QStringList{labelText(heardLine, QStringLiteral("value")), listening->text(), sentences->text(),
                               clock->text()};
        };
        const QStringList shownThen = shown();
        // Dereferences the elapsed time without a check, so it may be called only while a meeting
        // is running.
        const auto clockNow = [&rig] { return MeetingState::elapsed(*rig.model().meetingElapsed()); };
        // The model has to move on in all three respects before the labels are compared; unchanged
        // labels would otherwise prove nothing. With 3 lines at hiding time, for example, the wait
        // lasts until at least 5 are heard.
        QTRY_VERIFY_WITH_TIMEOUT(linesHeard() >= linesThen + 2 && rig.engine().chunks().size() > chunksThen
                                     && clockNow() != shownThen.last(),
                                 conditionDeadline);
        // Delivers updates that are still queued, so that a view working while hidden would give
        // itself away in the next comparison.
        QApplication::processEvents();
        QCOMPARE(shown(), shownThen);

        console.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&console.window));
        QTRY_VERIFY(heardShows(linesHeard()));
        QTRY_VERIFY(sentencesShown());
        // The polling macro evaluates both sides again at each try, so the expected text keeps up
        // with a model that is still changing.
        QTRY_COMPARE(listening->text(), QString::number(rig.model().listeners()) + QStringLiteral(" listening"));
        QTRY_COMPARE(clock->text(), clockNow());
    }

    // Ways a running engine stops answering: its status hangs while the rest goes on, its status
    // is far past the size the console reads, or it answers nothing at all (the feed included).
    void silences()
    {
        QTest::addColumn<QJsonObject>("silence");
        QTest::addColumn<bool>("feedGoesOn");
        QTest::newRow("status that hangs") << QJsonObject{{"routes", QJsonObject{{"api/status", QJsonObject{{"hang", true}}}}}}
                                           << true;
        QTest::newRow("status of 30 MB") << QJsonObject{{"status_error_bytes", 30000000}} << true;
        QTest::newRow("no answer at all") << QJsonObject{{"never_answer", true}} << false;
    }

    // Before a meeting an engine that does not answer blocks the start, and the top bar, Start's
    // tooltip and the readiness list say why; its next readable status makes the console ready.
    void notAnsweringBeforeAMeeting_data() { silences(); }
    void notAnsweringBeforeAMeeting()
    {
        QFETCH(QJsonObject, silence);
        seedMeeting();
        ModelRig rig;
        ConsoleWindow console(rig.model());
        MainView &view = *console.view;
        rig.model().launch();
        WAIT_ENGINE_READY(rig);
        // "Ready" has to be reached first, so that the later message is a change in a working
        // console and not a slow launch.
        QTRY_COMPARE_WITH_TIMEOUT(readiness(view), QStringLiteral("Ready"), 20000);
        auto *card = view.sidebar()->findChild<BeforeMeeting *>();
        QVERIFY(card && card->isVisible());

        // QFETCH made a local copy, so the table row stays as it was. The speed is added so that
        // the silent engine keeps the pace set by seedMeeting.
        silence.insert(QStringLiteral("speed"), 20);
        StandinEngine::setBehaviour(silence);
        QTRY_COMPARE_WITH_TIMEOUT(readiness(view), notAnswering, conditionDeadline);
        const auto *label = view.topBar()->meetingState()->findChild<SymbolLabel *>(QStringLiteral("readiness"));
        QCOMPARE(label->role(), ColorRole::Red);
        QVERIFY(!startButton(view)->isEnabled());
        QCOMPARE(startButton(view)->toolTip(), notAnswering);
        // The engine's row exists only while there is something to report, so it is looked up each
        // time and never kept in a variable. It must be gone again once the engine answers.
        QTRY_VERIFY(card->row("engine"));
        QCOMPARE(labelText(card->row("engine"), "title"), notAnswering);
        QCOMPARE(card->row("engine")->state(), Check::State::Bad);
        QVERIFY(view.idlePane() && view.idlePane()->isVisible());
        console.grab("mainview-engine-not-answering");

        StandinEngine::setBehaviour({{"speed", 20}});
        QTRY_COMPARE_WITH_TIMEOUT(readiness(view), QStringLiteral("Ready"), conditionDeadline);
        QVERIFY(startButton(view)->isEnabled());
        QVERIFY(startButton(view)->toolTip().isEmpty());
        QTRY_VERIFY(!card->row("engine"));
    }

    // During a meeting an engine that does not answer leaves the live console as it is (LIVE, the
    // clock, Stop, the transcript, which goes on with the feed), and the top bar says that the
    // engine does not answer. A Stop it does not answer says so on the message line and keeps the
    // clock. The next readable status ends both notices.
    void notAnsweringDuringAMeeting_data() { silences(); }
    void notAnsweringDuringAMeeting()
    {
        QFETCH(QJsonObject, silence);
        QFETCH(bool, feedGoesOn);
        seedMeeting();
        ModelRig rig;
        ConsoleWindow console(rig.model());
        MainView &view = *console.view;
        rig.model().launch();
        WAIT_ENGINE_READY(rig);
        QTRY_VERIFY_WITH_TIMEOUT(startButton(view)->isEnabled(), 20000);
        QTest::mouseClick(startButton(view), Qt::LeftButton);
        // The start's answer sets the clock's start, whichever came first: it or the status.
        QTRY_VERIFY_WITH_TIMEOUT(showsLive(view) && !startButton(view)->busy(), conditionDeadline);
        // Guards the dereference on the next line: a failed check returns from the test.
        QVERIFY(rig.model().meetingStarted());
        // A copy to compare with later; a meeting start set anew during the silence would make the
        // clock jump.
        const QDateTime started = *rig.model().meetingStarted();
        const QLabel *clock = view.topBar()->meetingState()->findChild<QLabel *>(QStringLiteral("clock"));
        // What of the live console is not as it was: empty when all of it is.
        const auto liveConsole = [&] {
            QStringList missing;
            // Collects the names of the missing parts, so a failed comparison says what went
            // wrong: without the badge and the button, for example, it reads "LIVE, Stop".
            const auto expect = [&missing](bool shown, const char *what) {
                if (!shown)
                    missing.append(QLatin1String(what));
            };
            expect(showsLive(view), "LIVE");
            expect(clock->isVisible(), "the clock");
            expect(rig.model().meetingStarted() == started, "the meeting's start");
            expect(startButton(view)->text() == QStringLiteral("Stop meeting") && startButton(view)->isEnabled(), "Stop");
            expect(view.transcript() && view.transcript()->isVisible() && !view.idlePane(), "the transcript");
            expect(isShown(view.sidebar(), "duringMeeting"), "the meeting's card");
            return missing.join(QStringLiteral(", "));
        };

        silence.insert(QStringLiteral("speed"), 20);
        StandinEngine::setBehaviour(silence);
        QTRY_COMPARE_WITH_TIMEOUT(engineNotice(view), notAnswering, conditionDeadline);
        QCOMPARE(liveConsole(), QString());
        console.grab("mainview-live-engine-not-answering");
        if (feedGoesOn) {
            // Lines must keep arriving while the status is silent, and they must not clear the
            // notice, which is why it is checked again afterwards.
            const qsizetype lines = rig.engine().chunks().size();
            QTRY_VERIFY_WITH_TIMEOUT(rig.engine().chunks().size() > lines, conditionDeadline);
            QCOMPARE(engineNotice(view), notAnswering);
        } else {
            const qsizetype mark = requestMark();
            QTest::mouseClick(startButton(view), Qt::LeftButton);
            auto *dialog = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            dialog->findChild<QPushButton *>(QStringLiteral("stopMeeting"))->click();
            // The unanswered stop reports in the sidebar's message line, apart from the notice in
            // the top bar. The request did reach the engine once, yet the console must stay live
            // because nothing has confirmed the stop.
            QTRY_COMPARE_WITH_TIMEOUT(sidebarMessage(view), notAnswering, conditionDeadline);
            QCOMPARE(posted("api/stop", mark).size(), 1);
            QCOMPARE(liveConsole(), QString());
        }

        StandinEngine::setBehaviour({{"speed", 20}});
        QTRY_VERIFY_WITH_TIMEOUT(engineNotice(view).isEmpty(), conditionDeadline);
        QCOMPARE(sidebarMessage(view), QString());
        // A stop that got no answer does not count as one: once the engine can be read again, the
        // same meeting is still live with its original start.
        QCOMPARE(liveConsole(), QString());
    }

    // The engine keeps exiting: the failure banner, "Starting…" and Start disabled. "Show log"
    // reaches the file manager; "Restart engine" brings the engine back.
    void failureBanner()
    {
        seedMeeting({{"exit_at_once", 3}});
        ModelRig rig;
        ConsoleWindow console(rig.model());
        MainView &view = *console.view;
        rig.model().launch();
        // Waits for the model to give up on the engine; a single exit is not what the banner is
        // about, so the limit is generous.
        QTRY_COMPARE_WITH_TIMEOUT(rig.engine().state().kind(), Engine::State::Failed, 30000);
        EngineFailedBanner *banner = view.failureBanner();
        QTRY_VERIFY(banner->isVisible());
        QCOMPARE(banner->text(), rig.engine().state().message());
        // A failed engine does not change the readiness text; the banner alone carries the
        // failure.
        QCOMPARE(readiness(view), QStringLiteral("Starting…"));
        QVERIFY(!startButton(view)->isEnabled());
        QCOMPARE(startButton(view)->toolTip(), QStringLiteral("Fix the items marked in red first"));
        console.grab("mainview-failed");

        QDBusConnection bus = QDBusConnection::sessionBus();
        FileManager fileManager;
        // Registering fails when another program on the session bus already owns the name, as on a
        // desktop with a running file manager. The check is then skipped with a warning, so that
        // the rest of the test still runs.
        if (bus.registerService(QStringLiteral("org.freedesktop.FileManager1"))) {
            bus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &fileManager, QDBusConnection::ExportAllSlots);
            QTest::mouseClick(banner->findChild<QPushButton *>(QStringLiteral("showLog")), Qt::LeftButton);
            // Polling also keeps the event loop running, through which the call reaches the object
            // in this same process. The exact list rules out a second call or a ShowFolders.
            QTRY_COMPARE(fileManager.calls, QStringList{QStringLiteral("ShowItems")});
            bus.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
            bus.unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
        } else {
            qWarning("a file manager owns the name on this bus: \"Show log\" not checked");
        }

        // Has to come before the click, or the restarted engine would again be told to exit at
        // once.
        StandinEngine::setBehaviour({{"speed", 20}});
        const qsizetype launches = StandinEngine::launches().size();
        QTest::mouseClick(banner->findChild<QPushButton *>(QStringLiteral("restartEngine")), Qt::LeftButton);
        WAIT_RUNNING(rig.engine());
        // Exactly one more launch: the button must not start the engine twice.
        QCOMPARE(StandinEngine::launches().size(), launches + 1);
        QTRY_VERIFY(!banner->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(readiness(view), QStringLiteral("Ready"), 20000);
    }

    // The settings button calls the model's way to open the settings window, when it has one.
    void settingsButton()
    {
        seedMeeting();
        ModelRig rig;
        ConsoleWindow console(rig.model());
        auto *gear = console.view->topBar()->findChild<QToolButton *>(QStringLiteral("settingsButton"));
        QCOMPARE(gear->toolTip(), QStringLiteral("Settings"));
        int opened = 0;
        QObject::connect(&rig.model(), &AppModel::settingsRequested, [&] { ++opened; });
        // Set before the click, so that the check below can tell whether opening the settings
        // overwrites the remembered tab.
        Preferences::settingsTab.set(QStringLiteral("glossary"));
        QTest::mouseClick(gear, Qt::LeftButton);
        QCOMPARE(opened, 1);
        // The window opens on the tab it remembers.
        QCOMPARE(Preferences::settingsTab.value(), QStringLiteral("glossary"));
    }

    // The window shrinks to its minimum width: the top bar's long labels give way.
    void narrowWindow()
    {
        seedMeeting();
        // Replaces the profile that seedMeeting has just saved, and does so before the model is
        // created, so that the top bar has the long names from the start.
        Profile profile = setUpProfile();
        profile.name = QStringLiteral("Riverside Community Church of the Valley, Second Congregation");
        profile.stake = QStringLiteral("Hillview Region");
        profile.save();
        ModelRig rig;
        ConsoleWindow console(rig.model(), QSize(760, 560));
        QApplication::processEvents();
        // A top bar needing more than 760 pixels would keep the window from being this narrow, so
        // its minimum is checked before the window's real width.
        const int minimum = console.view->topBar()->minimumSizeHint().width();
        QVERIFY2(minimum <= 760, qPrintable(QString::number(minimum)));
        QCOMPARE(console.window.width(), 760);
        // The long labels are to give up their space, not the button, which keeps a usable width.
        QVERIFY(startButton(*console.view)->width() >= 170);
        console.grab("mainview-narrow");
    }
};

// The include below has to follow the classes with Q_OBJECT, because moc's generated code for them
// needs their full definitions.
VORLUNE_WIDGET_TEST_MAIN(TestMainView)
#include "tst_mainview.moc"
