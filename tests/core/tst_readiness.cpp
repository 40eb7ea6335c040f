/*
 * Checks the rows that Readiness::rows makes from a set of inputs: which ones appear, in what
 * order, and with which state, wording and button. Each table entry holds a function that changes
 * the inputs from readyBase, and the result is turned into text lines by describe, so an entry
 * names only what differs from a ready set-up. A second test passes in callbacks that record their
 * names and presses the buttons. The inputs are plain values set here, so no real microphone, hub
 * or engine has to be in a given state.
 */
#include "TestEnvironment.h"
#include "core/Readiness.h"

#include <QtTest>

#include <functional>

using Permission = MicMonitor::Permission;
using Change = std::function<void(Readiness::Inputs &)>;

// QtTest keeps table columns as metatypes, and this lets a std::function be one. The macro belongs
// at global scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(Change)

namespace {
// The switch has no default, so a compiler can warn when a new state lacks a case. Such a state
// would come out as an empty text.
QString stateName(Check::State state)
{
    switch (state) {
    case Check::State::Ok:
        return QStringLiteral("ok");
    case Check::State::Warn:
        return QStringLiteral("warn");
    case Check::State::Bad:
        return QStringLiteral("bad");
    case Check::State::Pending:
        return QStringLiteral("pending");
    }
    return {};
}

// "id | state | title | detail | button"
QStringList describe(const QList<Check> &checks)
{
    // A row without a button gets an empty last part, so there are always five parts and four
    // separators. An allowed microphone, with neither detail nor button, gives "mic | ok |
    // Microphone allowed |  | ", and the spaces at the end count in the comparison.
    QStringList lines;
    for (const Check &check : checks)
        lines.append(QStringList{check.id, stateName(check.state), check.title, check.detail,
                                 check.action ? check.action->title : QString()}
                         .join(QStringLiteral(" | ")));
    return lines;
}

PackageStatus package(const QString &id, const QString &name, const QString &state)
{
    PackageStatus package;
    package.id = id;
    package.name = name;
    package.state = state;
    return package;
}

// A set-up congregation on credit whose engine runs with every package ready, before any sound.
Readiness::Inputs readyBase()
{
    // Fields not set here, such as permission, online, onBattery and heardSound, keep the defaults
    // of Inputs, and the "ready" entry relies on them: microphone allowed, online, plugged in, no
    // sound yet. Changing one of those defaults changes most expected lists. The key is missing,
    // yet translation is ok, because access is by credit.
    Readiness::Inputs in;
    in.keyState = KeyState::missing();
    in.hasStatus = true;
    in.claudeAccess = QStringLiteral("credits");
    in.hubReachable = true;
    in.setupDone = true;
    in.speakers = {QStringLiteral("en")};
    in.targets = {QStringLiteral("fr")};
    in.engine = Engine::State::running();
    in.neededDownloads = {QStringLiteral("en"), QStringLiteral("fr")};
    // The entries below change packages by position: 0 is speech recognition, 1 English, 2 French.
    // Speech recognition is not in neededDownloads but counts all the same.
    in.packages = {package(QStringLiteral("speech"), QStringLiteral("Speech recognition"), QStringLiteral("ready")),
                   package(QStringLiteral("en"), QStringLiteral("English"), QStringLiteral("ready")),
                   package(QStringLiteral("fr"), QStringLiteral("French"), QStringLiteral("ready"))};
    in.hubHost = QStringLiteral("vorlune.church");
    return in;
}

const QString micOk = QStringLiteral("mic | ok | Microphone allowed |  | ");
const QString noSound = QStringLiteral(
    "level | warn | No sound yet | Speak near the microphone, or check the sound system's cable. | ");
const QString pluggedIn = QStringLiteral("power | ok | Plugged in |  | ");
const QString netOk = QStringLiteral("net | ok | Internet connected |  | ");
const QString credit = QStringLiteral("key | ok | Translation on Vorlune credit |  | ");
const QString modelsOk = QStringLiteral("models | ok | Languages downloaded |  | ");
}

class TestReadiness : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The expected lists also fix the order of the rows: mic, input, level, power, net, key,
    // languages, and last either engine or models. The engine row takes the place of the models
    // row, so the two do not appear together.
    void rows_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("ready") << Change([](Readiness::Inputs &) {})
                               << QStringList{micOk, noSound, pluggedIn, netOk, credit, modelsOk};
        // With neither a reported access nor a stored key, translation is taken to run on credit.
        // The unset hubReachable means not known yet and gives a pending net row, not a bad one.
        // The starting engine hides the models row although the packages are ready.
        QTest::newRow("start-up: no status, no key, engine starting") << Change([](Readiness::Inputs &in) {
            in.hasStatus = false;
            in.claudeAccess.reset();
            in.hubReachable.reset();
            in.engine = Engine::State::starting();
        }) << QStringList{micOk,     noSound,
                          pluggedIn, QStringLiteral("net | pending | Internet connected |  | "),
                          credit,    QStringLiteral("engine | pending | Starting the translation engine… |  | ")};
        // A stopped engine reads the same as a starting one, pending and without a button; only
        // the failed state below gives a bad row with "Try again".
        QTest::newRow("engine stopped")
            << Change([](Readiness::Inputs &in) { in.engine = Engine::State::stopped(); })
            << QStringList{micOk, noSound, pluggedIn,
                           netOk, credit,  QStringLiteral("engine | pending | Starting the translation engine… |  | ")};
        QTest::newRow("engine failed")
            << Change([](Readiness::Inputs &in) {
                   in.engine = Engine::State::failed(QStringLiteral("The translation engine keeps stopping."));
               })
            << QStringList{
                   micOk,
                   noSound,
                   pluggedIn,
                   netOk,
                   credit,
                   QStringLiteral("engine | bad | Translation engine stopped | The translation engine keeps stopping. | Try again")};
        // A running engine that does not answer: its last word on the packages no longer counts,
        // even when that word is that none matters.
        QTest::newRow("engine not answering")
            << Change([](Readiness::Inputs &in) { in.engineNotAnswering = true; })
            << QStringList{micOk, noSound, pluggedIn,
                           netOk, credit,  QStringLiteral("engine | bad | The translation engine is not answering. |  | ")};
        QTest::newRow("engine not answering, no relevant package") << Change([](Readiness::Inputs &in) {
            in.engineNotAnswering = true;
            in.packages.clear();
        }) << QStringList{micOk, noSound, pluggedIn,
                          netOk, credit,  QStringLiteral("engine | bad | The translation engine is not answering. |  | ")};

        // Translation
        QTest::newRow("own key reported, none stored")
            << Change([](Readiness::Inputs &in) { in.claudeAccess = QStringLiteral("key"); })
            << QStringList{micOk,
                           noSound,
                           pluggedIn,
                           netOk,
                           QStringLiteral("key | bad | No API key | Add one in Settings → AI. | Settings…"),
                           modelsOk};
        // Without a reported access, a stored key decides: any state but missing would be wrongly
        // shown as credit if the key were not looked at. Here it is still being checked, so the
        // row is pending.
        QTest::newRow("no status but a key stored: follows the key") << Change([](Readiness::Inputs &in) {
            in.hasStatus = false;
            in.claudeAccess.reset();
            in.keyState = KeyState::checking();
        }) << QStringList{micOk,   noSound, pluggedIn, netOk, QStringLiteral("key | pending | Checking the API key… |  | "),
                          modelsOk};
        QTest::newRow("key not tested yet") << Change([](Readiness::Inputs &in) {
            in.claudeAccess = QStringLiteral("key");
            in.keyState = KeyState::unknown();
        }) << QStringList{micOk,   noSound, pluggedIn, netOk, QStringLiteral("key | pending | Checking the API key… |  | "),
                          modelsOk};
        QTest::newRow("key works") << Change([](Readiness::Inputs &in) {
            in.claudeAccess = QStringLiteral("key");
            in.keyState = KeyState::ok();
        }) << QStringList{micOk, noSound, pluggedIn, netOk, QStringLiteral("key | ok | API key works |  | "), modelsOk};
        // The message holds markup characters and must reach the detail as it is, neither escaped
        // nor stripped.
        QTest::newRow("bad key message shown verbatim")
            << Change([](Readiness::Inputs &in) {
                   in.claudeAccess = QStringLiteral("key");
                   in.keyState = KeyState::bad(QStringLiteral("This key was not accepted. <b>Copy</b> it again."));
               })
            << QStringList{
                   micOk,
                   noSound,
                   pluggedIn,
                   netOk,
                   QStringLiteral("key | bad | API key problem | This key was not accepted. <b>Copy</b> it again. | Settings…"),
                   modelsOk};
        // A reported access comes before the stored key, so the working key does not turn the row
        // into "API key works".
        QTest::newRow("credit reported beats a stored good key")
            << Change([](Readiness::Inputs &in) { in.keyState = KeyState::ok(); })
            << QStringList{micOk, noSound, pluggedIn, netOk, credit, modelsOk};

        // Network and sharing
        QTest::newRow("offline")
            << Change([](Readiness::Inputs &in) { in.online = false; })
            << QStringList{micOk,     noSound,
                           pluggedIn, QStringLiteral("net | bad | No internet | Connect to Wi-Fi or Ethernet. | "),
                           credit,    modelsOk};
        // The net row carries the whole problem here and the credit row stays ok. With local
        // sharing it is the other way round, as a later entry shows, because the net row then
        // speaks of the Wi-Fi only.
        QTest::newRow("hub unreachable")
            << Change([](Readiness::Inputs &in) { in.hubReachable = false; })
            << QStringList{
                   micOk,
                   noSound,
                   pluggedIn,
                   QStringLiteral(
                       "net | bad | Can't reach vorlune.church | Listeners connect through it. Check the internet connection. | "),
                   credit,
                   modelsOk};
        // Only the host of the listener address is shown: port 8765 and the path are dropped.
        QTest::newRow("local sharing on the network") << Change([](Readiness::Inputs &in) {
            in.localSharing = true;
            in.listenerURL = QUrl(QStringLiteral("http://192.168.1.20:8765/listen/abc"));
        }) << QStringList{micOk,  noSound, pluggedIn, QStringLiteral("net | ok | Sharing on this Wi-Fi (192.168.1.20) |  | "),
                          credit, modelsOk};
        const QString notLocal = QStringLiteral(
            "net | bad | Not on a local network | Local sharing needs this Mac on the same Wi-Fi as the phones. | ");
        // A loopback address reaches only the Mac itself, so phones could not connect and the row
        // is bad. An empty address gives the same row. That the hub is reachable, as in the base,
        // does not help in either case.
        QTest::newRow("local sharing on the loopback address") << Change([](Readiness::Inputs &in) {
            in.localSharing = true;
            in.listenerURL = QUrl(QStringLiteral("http://127.0.0.1:8765/listen/abc"));
        }) << QStringList{micOk, noSound, pluggedIn, notLocal, credit, modelsOk};
        QTest::newRow("local sharing without a listener address")
            << Change([](Readiness::Inputs &in) { in.localSharing = true; })
            << QStringList{micOk, noSound, pluggedIn, notLocal, credit, modelsOk};
        // Phones on the Wi-Fi need no hub, so the net row is ok, but translation on credit does,
        // so the key row reports the failure.
        QTest::newRow("local sharing, credit, hub unreachable")
            << Change([](Readiness::Inputs &in) {
                   in.localSharing = true;
                   in.listenerURL = QUrl(QStringLiteral("http://10.0.0.5:1/x"));
                   in.hubReachable = false;
               })
            << QStringList{micOk,
                           noSound,
                           pluggedIn,
                           QStringLiteral("net | ok | Sharing on this Wi-Fi (10.0.0.5) |  | "),
                           QStringLiteral("key | bad | Translation on credit needs the internet | Phones listen on this Wi-Fi, "
                                          "but the translation goes through vorlune.church, which this Mac can't reach. "
                                          "Check the internet connection. | "),
                           modelsOk};
        // Only a hub known to be unreachable turns the credit row bad. While hubReachable is
        // unset, local sharing shows no warning.
        QTest::newRow("local sharing, credit, hub not known yet") << Change([](Readiness::Inputs &in) {
            in.localSharing = true;
            in.listenerURL = QUrl(QStringLiteral("http://10.0.0.5:1/x"));
            in.hubReachable.reset();
        }) << QStringList{micOk,  noSound, pluggedIn, QStringLiteral("net | ok | Sharing on this Wi-Fi (10.0.0.5) |  | "),
                          credit, modelsOk};

        // Microphone, input, level, power
        QTest::newRow("sound heard, on battery")
            << Change([](Readiness::Inputs &in) {
                   in.heardSound = true;
                   in.onBattery = true;
               })
            << QStringList{
                   micOk,
                   QStringLiteral("level | ok | Sound is reaching this Mac |  | "),
                   QStringLiteral("power | warn | On battery | Plug the Mac in and keep the lid open during the meeting. | "),
                   netOk,
                   credit,
                   modelsOk};
        // The input row comes in before the level row and does not replace it.
        QTest::newRow("chosen input missing")
            << Change([](Readiness::Inputs &in) { in.missingInput = QStringLiteral("USB Audio CODEC"); })
            << QStringList{
                   micOk,
                   QStringLiteral("input | bad | USB Audio CODEC is not connected | Connect it, or choose another input under Sound. | "),
                   noSound,
                   pluggedIn,
                   netOk,
                   credit,
                   modelsOk};
        // The missing input is set to show that a running meeting suppresses its row; without it,
        // the row would be absent anyway.
        QTest::newRow("during a meeting: no input or level rows") << Change([](Readiness::Inputs &in) {
            in.meetingRunning = true;
            in.missingInput = QStringLiteral("USB Audio CODEC");
        }) << QStringList{micOk, pluggedIn, netOk, credit, modelsOk};
        // Without permission no sound can arrive, so the level row goes as well. The button asks
        // for access directly, which macOS allows only while the user has not yet decided.
        QTest::newRow("microphone not asked yet")
            << Change([](Readiness::Inputs &in) { in.permission = Permission::NotDetermined; })
            << QStringList{QStringLiteral("mic | bad | Microphone | Vorlune needs to hear the meeting. | Allow"), pluggedIn,
                           netOk, credit, modelsOk};
        // Denied and restricted share this row. macOS does not ask again after a refusal, so the
        // button leads to System Settings.
        const QString blocked = QStringLiteral("mic | bad | Microphone blocked | Allow Vorlune in System Settings → Privacy & "
                                               "Security → Microphone. | Open Settings");
        QTest::newRow("microphone denied") << Change([](Readiness::Inputs &in) { in.permission = Permission::Denied; })
                                           << QStringList{blocked, pluggedIn, netOk, credit, modelsOk};
        QTest::newRow("microphone restricted") << Change([](Readiness::Inputs &in) { in.permission = Permission::Restricted; })
                                               << QStringList{blocked, pluggedIn, netOk, credit, modelsOk};

        // Languages
        const QString noLanguage = QStringLiteral("languages | bad | No language chosen | Choose a speaker language and a "
                                                  "translation language to start a meeting. | ");
        // An empty targets list and an empty speakers list give the same single row. The models
        // row stays ok, because it follows neededDownloads, which is unchanged here.
        QTest::newRow("set up without translation language")
            << Change([](Readiness::Inputs &in) { in.targets.clear(); })
            << QStringList{micOk, noSound, pluggedIn, netOk, credit, noLanguage, modelsOk};
        QTest::newRow("set up without speaker language")
            << Change([](Readiness::Inputs &in) { in.speakers.clear(); })
            << QStringList{micOk, noSound, pluggedIn, netOk, credit, noLanguage, modelsOk};
        // The same empty list that adds a row above is passed over while setupDone is false.
        QTest::newRow("during set-up an empty list adds no row") << Change([](Readiness::Inputs &in) {
            in.setupDone = false;
            in.targets.clear();
        }) << QStringList{micOk, noSound, pluggedIn, netOk, credit, modelsOk};

        // Packages
        QTest::newRow("one downloading outweighs one failed") << Change([](Readiness::Inputs &in) {
            // Speech recognition has failed and French is downloading: the row is pending, with no
            // Download button until the running download is over.
            in.packages[0].state = QStringLiteral("failed");
            in.packages[2].state = QStringLiteral("downloading");
        }) << QStringList{micOk, noSound, pluggedIn,
                          netOk, credit,  QStringLiteral("models | pending | Downloading languages… |  | ")};
        // Missing and failed packages share one row and are named in the order of the package
        // list, giving "English, French". Spanish is missing too but not in neededDownloads, so it
        // is left out.
        QTest::newRow("failed and missing listed in package order") << Change([](Readiness::Inputs &in) {
            in.packages[1].state = QStringLiteral("missing");
            in.packages[2].state = QStringLiteral("failed");
            in.packages.append(package(QStringLiteral("es"), QStringLiteral("Spanish"), QStringLiteral("missing")));
        }) << QStringList{micOk,     noSound,
                          pluggedIn, netOk,
                          credit,    QStringLiteral("models | bad | Languages not downloaded | English, French | Download")};
        QTest::newRow("a package the meeting does not need is ignored") << Change([](Readiness::Inputs &in) {
            in.packages.append(package(QStringLiteral("es"), QStringLiteral("Spanish"), QStringLiteral("downloading")));
        }) << QStringList{micOk, noSound, pluggedIn, netOk, credit, modelsOk};
        // With neededDownloads empty, English and French no longer count, and the missing speech
        // package alone makes the row bad.
        QTest::newRow("speech recognition always counts") << Change([](Readiness::Inputs &in) {
            in.neededDownloads.clear();
            in.packages[0].state = QStringLiteral("missing");
        }) << QStringList{micOk,     noSound,
                          pluggedIn, netOk,
                          credit,    QStringLiteral("models | bad | Languages not downloaded | Speech recognition | Download")};
        // neededDownloads still asks for English and French, but the row is built from reported
        // packages, so an empty list gives none.
        QTest::newRow("no relevant package: no last row") << Change([](Readiness::Inputs &in) { in.packages.clear(); })
                                                          << QStringList{micOk, noSound, pluggedIn, netOk, credit};
    }

    void rows()
    {
        QFETCH(Change, change);
        QFETCH(QStringList, expected);
        // A fresh base for each entry keeps one change from reaching the next.
        Readiness::Inputs in = readyBase();
        change(in);
        // The actions are empty, yet the expected lines still name buttons such as "Try again": a
        // button appears because of the state, whether or not a callback is set.
        QCOMPARE(describe(Readiness::rows(in, {})), expected);
    }

    // Each button does what its title says.
    void buttonsCallTheirActions()
    {
        QStringList pressed;
        Readiness::Actions actions;
        actions.allowMicrophone = [&] { pressed << QStringLiteral("allow"); };
        actions.openPrivacySettings = [&] { pressed << QStringLiteral("privacy"); };
        actions.openAISettings = [&] { pressed << QStringLiteral("ai"); };
        actions.restartEngine = [&] { pressed << QStringLiteral("restart"); };
        actions.downloadLanguages = [&] { pressed << QStringLiteral("download"); };

        // Builds the rows again for the given inputs and runs the button of the row with this id.
        // If there is no such row or button, nothing is recorded, and the comparison at the end
        // fails for the missing entry.
        auto press = [&](const Readiness::Inputs &in, const QString &id) {
            for (const Check &check : Readiness::rows(in, actions)) {
                if (check.id == id && check.action)
                    check.action->run();
            }
        };
        Readiness::Inputs in = readyBase();
        in.permission = Permission::NotDetermined;
        press(in, QStringLiteral("mic"));
        in.permission = Permission::Denied;
        press(in, QStringLiteral("mic"));
        in = readyBase();
        // The base has no stored key, so reporting "key" gives the "No API key" row, whose button
        // opens the AI settings. That row remains in the engine step below, where press picks by
        // id and leaves it alone.
        in.claudeAccess = QStringLiteral("key");
        press(in, QStringLiteral("key"));
        in.engine = Engine::State::failed(QStringLiteral("x"));
        press(in, QStringLiteral("engine"));
        in = readyBase();
        in.packages[1].state = QStringLiteral("failed");
        press(in, QStringLiteral("models"));
        // Comparing the whole list in order also catches a button that calls the wrong action or
        // calls it twice. The outer parentheses keep the commas inside the braces from splitting
        // the macro's arguments.
        QCOMPARE(pressed,
                 (QStringList{QStringLiteral("allow"), QStringLiteral("privacy"), QStringLiteral("ai"),
                              QStringLiteral("restart"), QStringLiteral("download")}));
    }
};

VORLUNE_TEST_MAIN(TestReadiness)
#include "tst_readiness.moc"
