#include "KeychainTesting.h"
#include "PaneTesting.h"
#include "RunTask.h"
#include "StandinEngine.h"
#include "StandinHub.h"
#include "TestEnvironment.h"
#include "base/Clock.h"
#include "ui/kit/LinkButton.h"
#include "ui/settings/congregation/CongregationSettings.h"
#include "ui/settings/congregation/CountdownNote.h"
#include "ui/settings/congregation/DevicesSection.h"
#include "ui/settings/congregation/ListenerLinkSection.h"
#include "ui/settings/congregation/PairingCountdown.h"

#include <QApplication>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

using namespace ModelTesting;
using namespace PaneTesting;
using namespace std::chrono_literals;

namespace {
const QString notConnected = QStringLiteral("This Mac isn't connected to a congregation.");
const QString expiredText = QStringLiteral("That code has expired.");

// The id of the seeded computer with this name, as the stand-in hub holds it.
qint64 deviceId(const StandinHub &hub, const QString &name)
{
    for (const QJsonValue &device : hub.state().value(QStringLiteral("devices")).toArray()) {
        if (device[QStringLiteral("name")].toString() == name)
            return device[QStringLiteral("id")].toInteger();
    }
    // A name the hub doesn't hold gives -1, which callers turn into "deviceRow:-1", so the missing
    // computer shows up as a row that cannot be found.
    return -1;
}
}

// Counts the layout requests any widget receives while it lives.
struct LayoutRequests : QObject {
    int count = 0;
    // A filter on the application object sees events for every object of the main thread before
    // they are delivered, so no widget has to be named. QObject's destructor takes the filter off
    // again, which ends the counting with the scope.
    LayoutRequests() { QApplication::instance()->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The comparison adds 1 for a layout request and 0 for anything else.
        count += event->type() == QEvent::LayoutRequest;
        // Returning false passes the event on; true would swallow it and change the layout
        // behaviour being measured.
        return false;
    }
};

// The connected computers with their pairing codes, and the listener link with its editor,
// in the congregation pane against the stand-in hub and the real keyring.
class TestDevicesSection : public QObject {
    Q_OBJECT

    StandinHub hub;

    // These finders search the pane on each call and give null once the widget is gone, which the
    // sign-out test relies on. Use them afresh after anything that may rebuild the pane.
    static DevicesSection *devices(const QWidget *pane) { return pane->findChild<DevicesSection *>(); }
    static ListenerLinkSection *link(const QWidget *pane) { return pane->findChild<ListenerLinkSection *>(); }
    static QPushButton *addDevice(const QWidget *pane) { return pane->findChild<QPushButton *>(QStringLiteral("addDevice")); }

    // "Revoke…" on the computer's row.
    static void pressRevoke(const QWidget *pane, qint64 id)
    {
        // The row is found by id, so its place in the list doesn't matter. It is looked up once
        // and must exist already; only its button is waited for. The click merely opens the
        // question, and nothing is sent until the caller presses "confirmRevoke".
        QWidget *row = pane->findChild<QWidget *>(QStringLiteral("deviceRow:%1").arg(id));
        QTRY_VERIFY(shown(row, QStringLiteral("revoke")));
        row->findChild<QPushButton *>(QStringLiteral("revoke"))->click();
    }

private Q_SLOTS:
    void initTestCase() { START_PANE_WORLD(hub, 1); }

    // Runs before each test and each data row. The tests count requests from zero and expect the
    // seeded computers and the slug "riverside", so whatever an earlier test revoked, renamed or
    // scripted must be undone here.
    void init() { PREPARE_PANE_WORLD(hub); }

    // The clock is shared by the whole process, so a shift left behind would reach the next test.
    // Qt Test calls this after a failed test too, which a reset at the end of a test body would
    // miss.
    void cleanup() { Clock::reset(); }

    void rowsMarkThisComputer()
    {
        // The rig is declared before the pane in these tests so that the pane, which works on the
        // rig's model, is destroyed first.
        ModelRig rig;
        auto pane = openPane(rig);
        const QString meetingRoom = QStringLiteral("deviceRow:%1").arg(deviceId(hub, QStringLiteral("Meeting room")));
        const QString library = QStringLiteral("deviceRow:%1").arg(deviceId(hub, QStringLiteral("Library laptop")));
        QTRY_VERIFY(shown(pane.get(), meetingRoom));
        const QWidget *mine = pane->findChild<QWidget *>(meetingRoom);
        const QWidget *other = pane->findChild<QWidget *>(library);
        QCOMPARE(labelText(mine, QStringLiteral("deviceName")), QStringLiteral("Meeting room"));
        QVERIFY(shown(mine, QStringLiteral("thisMac")));
        // The computer in use offers no way to revoke itself; only the other row has the button.
        QVERIFY(!shown(mine, QStringLiteral("revoke")));
        // The hub saw this computer as it asked.
        QVERIFY(labelText(mine, QStringLiteral("deviceDetail")).startsWith(QStringLiteral("Vorlune 0.1.0 \u00b7 last seen ")));
        QVERIFY(!shown(other, QStringLiteral("thisMac")));
        QVERIFY(shown(other, QStringLiteral("revoke")));
        // This text can be compared whole, while for the computer in use only the part before the
        // changing time is checked.
        QCOMPARE(labelText(other, QStringLiteral("deviceDetail")), QStringLiteral("Vorlune 0.1.0 \u00b7 last seen last week"));
    }

    void revokeActsOnTheComputerPressed()
    {
        ModelRig rig;
        auto pane = openPane(rig);
        const qint64 library = deviceId(hub, QStringLiteral("Library laptop"));
        // The id is taken before the list is reordered and has to stay the target throughout. Were
        // the question to remember a position in the list instead, the wrong computer would be
        // revoked after the reversal.
        pressRevoke(pane.get(), library);
        auto *box = pane->findChild<QMessageBox *>(QStringLiteral("revokeConfirmation"));
        QVERIFY(box);
        QCOMPARE(box->text(), QStringLiteral("Revoke Library laptop?"));
        QCOMPARE(
            box->informativeText(),
            QStringLiteral(
                "It stops publishing meetings at once (a meeting it is running ends). It can connect again with a new code."));
        // The list changes while the question is open (another answer came in, in another order).
        QJsonArray reversed;
        // Prepending each entry in turn reverses the order: A, B becomes B, A.
        for (const QJsonValue &device : hub.state().value(QStringLiteral("devices")).toArray())
            reversed.prepend(device);
        // Patching changes the hub alone. The model learns of the new order through the account
        // load that follows, and runTask sees that load through before the order is checked.
        QVERIFY(hub.patchState({{QStringLiteral("devices"), reversed}}));
        runTask(rig.model().hubAccount()->loadAccount());
        QCOMPARE(rig.model().hubAccount()->account()->devices.first().id, library);
        // Lets the pane take in the reordered list before the question is answered, so the click
        // really falls after the change.
        QApplication::processEvents();
        box->findChild<QPushButton *>(QStringLiteral("confirmRevoke"))->click();

        QTRY_COMPARE(hub.requests(QStringLiteral("POST /api/vl/devices/revoke")).size(), 1);
        QCOMPARE(hub.requests(QStringLiteral("POST /api/vl/devices/revoke")).first().json.toObject(),
                 (QJsonObject{{QStringLiteral("id"), library}}));
        // Gone without a reload (beyond the one that reordered the list).
        QTRY_VERIFY(!pane->findChild<QWidget *>(QStringLiteral("deviceRow:%1").arg(library)));
        // One load came from opening the pane and one from the explicit loadAccount above. A third
        // would mean the row vanished through a reload rather than through the answer to the
        // revocation.
        QCOMPARE(hub.requests(QStringLiteral("GET /api/vl/account")).size(), 2);
        QVERIFY(!devices(pane.get())->busy());
    }

    // A revocation waits for the hub alone: the buttons that would ask it for more are off and
    // start nothing meanwhile; a refusal shows its problem and gives the buttons back.
    void revokeWaitsAloneAndShowsItsRefusal()
    {
        // The held answer keeps the request pending until hub.release is called with the same key,
        // so the busy state can be examined without racing the reply. Once released, it is a 500.
        QJsonObject refused = answer(500);
        refused.insert(QStringLiteral("hold"), QStringLiteral("revoke"));
        hub.setAnswer(QStringLiteral("POST /api/vl/devices/revoke"), refused);
        ModelRig rig;
        auto pane = openPane(rig);
        DevicesSection *section = devices(pane.get());
        const qint64 library = deviceId(hub, QStringLiteral("Library laptop"));
        pressRevoke(pane.get(), library);
        pane->findChild<QPushButton *>(QStringLiteral("confirmRevoke"))->click();
        // This pointer is used again after the refusal, which works only because a refused
        // revocation leaves the row in place.
        auto *revoke = pane->findChild<QWidget *>(QStringLiteral("deviceRow:%1").arg(library))
                           ->findChild<QPushButton *>(QStringLiteral("revoke"));
        QVERIFY(section->busy());
        QVERIFY(!revoke->isEnabled());
        QVERIFY(!addDevice(pane.get())->isEnabled());
        QVERIFY(shown(pane.get(), QStringLiteral("devicesSpinner")));
        // Calling the section directly goes round the disabled buttons, so this tests that the
        // methods themselves refuse while busy.
        section->addDevice();
        section->revoke(library);
        // Waits for the first request to arrive, since the checks above may run before the hub has
        // received it.
        QTRY_COMPARE(hub.requests(QStringLiteral("POST /api/vl/devices/revoke")).size(), 1);

        QVERIFY(hub.release(QStringLiteral("revoke")));
        QTRY_VERIFY_WITH_TIMEOUT(!section->busy(), 20000);
        QTRY_VERIFY(!problem(pane.get())->isHidden());
        QCOMPARE(problem(pane.get())->text(), QStringLiteral("Server error 500."));
        QCOMPARE(problem(pane.get())->property("colorRole").toString(), QStringLiteral("red"));
        QVERIFY(revoke->isEnabled());
        QVERIFY(addDevice(pane.get())->isEnabled());
        QVERIFY(!shown(pane.get(), QStringLiteral("devicesSpinner")));
        // Counted again after the section is free, so that calls merely put off during the wait,
        // not dropped, would show up as well.
        QCOMPARE(hub.requests(QStringLiteral("POST /api/vl/devices/revoke")).size(), 1);
        QVERIFY(hub.requests(QStringLiteral("POST /api/vl/pairing-code")).isEmpty());
    }

    void revokeCancelledSendsNothing()
    {
        ModelRig rig;
        auto pane = openPane(rig);
        const qint64 library = deviceId(hub, QStringLiteral("Library laptop"));
        pressRevoke(pane.get(), library);
        pane->findChild<QMessageBox *>(QStringLiteral("revokeConfirmation"))->button(QMessageBox::Cancel)->click();
        // There is no event to wait for when nothing should be sent, so a short fixed wait gives a
        // stray request time to reach the hub.
        QTest::qWait(200);
        QVERIFY(hub.requests(QStringLiteral("POST /api/vl/devices/revoke")).isEmpty());
        QVERIFY(pane->findChild<QWidget *>(QStringLiteral("deviceRow:%1").arg(library)));
    }

    void pairingCodes()
    {
        ModelRig rig;
        auto pane = openPane(rig);
        QCOMPARE(addDevice(pane.get())->text(), QStringLiteral("Add device"));
        QVERIFY(!shown(pane.get(), QStringLiteral("pairingCode")));

        addDevice(pane.get())->click();
        QTRY_VERIFY(shown(pane.get(), QStringLiteral("pairingCode")));
        // Kept to tell later whether the code on show is still the first one or a replacement.
        const QString first = labelText(pane.get(), QStringLiteral("pairingCode"));
        QVERIFY2(QRegularExpression(QStringLiteral("^[A-Z0-9]{4}-[A-Z0-9]{4}$")).match(first).hasMatch(), qPrintable(first));
        // Plain text keeps the label from reading what the hub sends as markup.
        QCOMPARE(pane->findChild<QLabel *>(QStringLiteral("pairingCode"))->textFormat(), Qt::PlainText);
        const QString note = labelText(pane.get(), QStringLiteral("pairingNote"));
        // The code lives 900 seconds, shown as 15:00. A second may pass before the note is read,
        // so 14:59 is accepted too.
        QVERIFY2(note.endsWith(QStringLiteral("for 15:00 more.")) || note.endsWith(QStringLiteral("for 14:59 more.")),
                 qPrintable(note));
        QCOMPARE(addDevice(pane.get())->text(), QStringLiteral("New code"));
        QVERIFY(problem(pane.get())->isHidden());

        // A refused new code keeps the old one and shows why.
        hub.setAnswer(QStringLiteral("POST /api/vl/pairing-code"), answer(429));
        addDevice(pane.get())->click();
        QTRY_VERIFY(!problem(pane.get())->isHidden());
        QCOMPARE(problem(pane.get())->text(), QStringLiteral("Too many codes this hour. Try again later."));
        QCOMPARE(problem(pane.get())->property("colorRole").toString(), QStringLiteral("red"));
        QCOMPARE(labelText(pane.get(), QStringLiteral("pairingCode")), first);
        QVERIFY(!labelText(pane.get(), QStringLiteral("pairingNote")).isEmpty());

        // A new code replaces it and clears the problem.
        hub.clearAnswers();
        addDevice(pane.get())->click();
        // The problem's going and the new code's coming are awaited separately, so the test
        // doesn't depend on which happens first.
        QTRY_VERIFY(problem(pane.get())->isHidden());
        QTRY_VERIFY(labelText(pane.get(), QStringLiteral("pairingCode")) != first);
        // The three are the first code, the refused request and the replacement.
        QCOMPARE(hub.requests(QStringLiteral("POST /api/vl/pairing-code")).size(), 3);
    }

    // The code's life is counted from its answer's arrival as time passes, whatever the wall
    // clock does: here it was behind when the code came, is corrected, then set back two hours.
    void countdownFollowsElapsedTimeNotTheWallClock()
    {
        ModelRig rig;
        auto pane = openPane(rig);
        const auto note = [&] { return labelText(pane.get(), QStringLiteral("pairingNote")); };
        // Minutes and seconds left, a few seconds of real time allowed for.
        const auto reads = [&](const char *times) {
            // The brackets keep the alternatives between "for " and " more.". Without them
            // "5:00|4:5\d" would also match inside a longer time: "15:00" contains "5:00", but
            // here "for " must come directly before the 5.
            return QRegularExpression(QStringLiteral("for (%1) more\\.$").arg(QLatin1String(times))).match(note()).hasMatch();
        };
        // Shifted before the code is asked for, so the answer arrives under a wall clock that is
        // an hour slow.
        Clock::shiftWall(-1h);
        addDevice(pane.get())->click();
        QTRY_VERIFY(shown(pane.get(), QStringLiteral("pairingNote")));
        QVERIFY2(reads("15:00|14:5\\d"), qPrintable(note()));

        Clock::shiftWall(1h);
        // Only passed time may use up the code: 15 minutes less 10 leaves 5:00. A countdown tied
        // to the wall clock would have lost a further hour by the correction above and expired at
        // once.
        Clock::pass(10min);
        QTRY_VERIFY2(reads("5:00|4:5\\d"), qPrintable(note()));

        // Setting the wall clock back must not lengthen the code's life: after 10 and 4 minutes
        // passed, 1:00 is left, not two hours more.
        Clock::shiftWall(-2h);
        Clock::pass(4min);
        QTRY_VERIFY2(reads("1:00|0:5\\d"), qPrintable(note()));
        QVERIFY(!shown(pane.get(), QStringLiteral("pairingExpired")));

        // The last minute brings the total to 10 + 4 + 1 = 15, the whole life, so the expired text
        // takes the place of the code.
        Clock::pass(1min);
        QTRY_COMPARE(labelText(pane.get(), QStringLiteral("pairingExpired")), expiredText);
        QVERIFY(!shown(pane.get(), QStringLiteral("pairingCode")));
    }

    void countdownTicksWithoutLayout()
    {
        ModelRig rig;
        auto pane = openPane(rig);
        addDevice(pane.get())->click();
        QTRY_VERIFY(shown(pane.get(), QStringLiteral("pairingNote")));
        // A tick is recognised by the note's text changing. The clock isn't moved here, so each
        // call waits for the countdown's own next step in real time.
        const auto nextTick = [&] {
            const QString before = labelText(pane.get(), QStringLiteral("pairingNote"));
            QTRY_VERIFY_WITH_TIMEOUT(labelText(pane.get(), QStringLiteral("pairingNote")) != before, 20000);
        };
        // The pane has settled after showing the code by the first tick.
        nextTick();
        QApplication::processEvents();

        // Two ticks of the countdown, and whatever they post, ask no widget for a layout.
        LayoutRequests requests;
        nextTick();
        nextTick();
        // Layout requests are posted, not sent at once, so they must be delivered before the count
        // means anything.
        QApplication::processEvents();
        QCOMPARE(requests.count, 0);
    }

    // The note is laid out tall enough for any time it can show, at any width.
    void countdownNoteFitsEveryTime_data()
    {
        QTest::addColumn<int>("width");
        // From widths that force the sentence to wrap into several lines up to ones with plenty of
        // room, since the height depends on the wrapping.
        for (int width : {60, 120, 180, 240, 300, 420, 700})
            QTest::newRow(qPrintable(QString::number(width))) << width;
    }
    void countdownNoteFitsEveryTime()
    {
        QFETCH(int, width);
        CountdownNote note;
        // 899 seconds reads 14:59, with two digits of minutes, and its height is the reference for
        // the other times of that length.
        note.setText(PairingCountdown::sentence(899));
        const int height = note.heightForWidth(width);
        // These cover the changes in the text's shape: 600 is 10:00 and 599 is 9:59, where a digit
        // is lost; 60 is 1:00 and 59 is 0:59. 888 and 111 (14:48 and 1:51) vary the digits, whose
        // widths can differ by font.
        for (qint64 left : {899, 888, 600, 599, 111, 60, 59, 1}) {
            const QString text = PairingCountdown::sentence(left);
            note.setText(text);
            // The label's height is what the present text needs, the note's what it reserves. A
            // reserve smaller than the need would cut off the text.
            QVERIFY2(note.label()->heightForWidth(width) <= note.heightForWidth(width), qPrintable(text));
            // Minutes of as many digits give the same measure, so the pane keeps its layout.
            if (left >= 600)
                QCOMPARE(note.heightForWidth(width), height);
        }
    }

    void codeWithoutLifetimeLeftIsExpired_data()
    {
        QTest::addColumn<QJsonValue>("lifetime");
        QTest::newRow("0") << QJsonValue(0);
        QTest::newRow("negative") << QJsonValue(-30);
    }
    void codeWithoutLifetimeLeftIsExpired()
    {
        QFETCH(QJsonValue, lifetime);
        // The code itself is well formed, so only its lifetime can make the pane treat it as
        // expired.
        hub.setAnswer(QStringLiteral("POST /api/vl/pairing-code"),
                      answer(200,
                             QJsonObject{{QStringLiteral("code"), QStringLiteral("WXYZ-2345")},
                                         {QStringLiteral("expires_in"), lifetime}}));
        ModelRig rig;
        auto pane = openPane(rig);
        addDevice(pane.get())->click();
        QTRY_COMPARE(labelText(pane.get(), QStringLiteral("pairingExpired")), expiredText);
        QVERIFY(!shown(pane.get(), QStringLiteral("pairingCode")));
        QVERIFY(!shown(pane.get(), QStringLiteral("pairingNote")));
        // An expired code still counts as one that was given, so the button offers a new one
        // rather than going back to "Add device".
        QCOMPARE(addDevice(pane.get())->text(), QStringLiteral("New code"));
    }

    void withoutATokenNoCodeIsAsked()
    {
        // The token goes before the rig and pane exist, so they never start with it.
        KeychainTesting::remove(Keychain::Item::deviceToken);
        // Empties the log so that the last check speaks for this test alone. That check names no
        // route, so a request of any kind would fail it.
        hub.clearRequests();
        ModelRig rig;
        auto pane = openPane(rig, false);
        addDevice(pane.get())->click();
        QTRY_COMPARE(problem(pane.get())->text(), notConnected);
        QVERIFY(!problem(pane.get())->isHidden());
        QVERIFY(!shown(pane.get(), QStringLiteral("devicesSpinner")));
        QVERIFY(!devices(pane.get())->busy());
        QVERIFY(hub.requests().isEmpty());
    }

    void pairingCodeAnsweredWithSignOut()
    {
        hub.setAnswer(QStringLiteral("POST /api/vl/pairing-code"), answer(403));
        ModelRig rig;
        auto pane = openPane(rig);
        addDevice(pane.get())->click();
        // Unlike the 429 and 500 above, a 403 isn't shown as a problem: the profile loses its
        // finished setup, and the pane drops the devices section and the problem line with it.
        // Both finders then return null.
        QTRY_VERIFY(!rig.model().profile().setupDone);
        QTRY_VERIFY(!devices(pane.get()));
        QVERIFY(!problem(pane.get()));
    }

    // --- the listener link ------------------------------------------------------------------

    void linkShowsTheHubPage()
    {
        ModelRig rig;
        auto pane = openPane(rig);
        ListenerLinkSection *section = link(pane.get());
        QVERIFY(section->isVisible());
        const QString page = hub.url().toString() + QStringLiteral("/riverside");
        QCOMPARE(section->url().toString(), page);
        QCOMPARE(pane->findChild<LinkButton *>(QStringLiteral("listenerLink"))->linkText(), page);
        // Also while the meeting is shared on this network only.
        rig.engine().start(rig.model().engineEnvironment());
        WAIT_RUNNING(rig.engine());
        // The engine now reports a different listener address. If the link followed the engine's
        // status rather than the hub and slug, it would change to this one.
        StandinEngine::setBehaviour({{QStringLiteral("status_patch"),
                                      QJsonObject{{QStringLiteral("listener_url"), QStringLiteral("http://192.168.1.20:8080/")},
                                                  {QStringLiteral("sharing"), QStringLiteral("local")}}}});
        // The link is expected to stay as it is, so the wait only gives the changed status time to
        // come through.
        QTest::qWait(300);
        QCOMPARE(pane->findChild<LinkButton *>(QStringLiteral("listenerLink"))->linkText(), page);
    }

    void editorPreviewAndSaveState_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("preview"); // empty: none
        QTest::addColumn<bool>("savable");
        // In all these rows the preview appears exactly when the slug made from the text differs
        // from the text itself: "Hill Side" becomes "hill-side" and is previewed, while "hillside"
        // stays as typed and isn't.
        QTest::newRow("clean and new") << QStringLiteral("hillside") << QString() << true;
        QTest::newRow("words") << QStringLiteral("Hill Side") << QStringLiteral("Becomes 127.0.0.1/hill-side") << true;
        QTest::newRow("current in capitals")
            << QStringLiteral("RIVERSIDE") << QStringLiteral("Becomes 127.0.0.1/riverside") << false;
        // Whether a save is possible is judged on the resulting slug, so "RIVERSIDE" and
        // "riverside" both count as no change.
        QTest::newRow("current") << QStringLiteral("riverside") << QString() << false;
        // No usable character is left, so the preview is the bare prefix and there is nothing to
        // save.
        QTest::newRow("punctuation only") << QStringLiteral(" ?! ") << QStringLiteral("Becomes 127.0.0.1/") << false;
        // This row and the next mark the shortest length: three characters can be saved, two
        // cannot, and the hyphen counts.
        QTest::newRow("a-b is long enough") << QStringLiteral("a-b") << QString() << true;
        QTest::newRow("ab is too short") << QStringLiteral("ab") << QString() << false;
        QTest::newRow("empty") << QString() << QString() << false;
    }
    void editorPreviewAndSaveState()
    {
        QFETCH(QString, typed);
        QFETCH(QString, preview);
        QFETCH(bool, savable);
        ModelRig rig;
        auto pane = openPane(rig);
        link(pane.get())->change();
        auto *field = pane->findChild<QLineEdit *>(QStringLiteral("slugField"));
        QTRY_VERIFY(field->isVisible());
        // The editor opens with the current slug filled in.
        QCOMPARE(field->text(), QStringLiteral("riverside"));
        QCOMPARE(labelText(pane.get(), QStringLiteral("slugPrefix")), QStringLiteral("127.0.0.1/"));
        field->setText(typed);
        QCoreApplication::processEvents(); // the queued refresh
        QCOMPARE(pane->findChild<QPushButton *>(QStringLiteral("saveSlug"))->isEnabled(), savable);
        QCOMPARE(labelText(pane.get(), QStringLiteral("slugPreview")), preview);
        // Return with a slug that cannot be saved sends nothing.
        QTest::keyClick(field, Qt::Key_Return);
        QTest::qWait(200);
        // The same key press serves both kinds of row: a savable slug is sent exactly once, the
        // others not at all.
        QCOMPARE(hub.requests(QStringLiteral("POST /api/vl/slug")).size(), savable ? 1 : 0);
    }

    void saveTakesTheHubsSlug()
    {
        // The hub answers with a slug other than the one asked for. "Hillside" is sent as
        // "hillside", and "hillside-2" comes back and must be what the profile and the link use.
        hub.setAnswer(QStringLiteral("POST /api/vl/slug"),
                      answer(200, QJsonObject{{QStringLiteral("slug"), QStringLiteral("hillside-2")}}));
        ModelRig rig;
        auto pane = openPane(rig);
        link(pane.get())->change();
        auto *field = pane->findChild<QLineEdit *>(QStringLiteral("slugField"));
        field->setText(QStringLiteral("Hillside"));
        // The button follows the text through a queued refresh, so it must be waited for; clicking
        // a disabled button does nothing.
        QTRY_VERIFY(pane->findChild<QPushButton *>(QStringLiteral("saveSlug"))->isEnabled());
        pane->findChild<QPushButton *>(QStringLiteral("saveSlug"))->click();
        // The editor closes only once the save has succeeded, so the request read next is sure to
        // be in the log.
        QTRY_VERIFY(!link(pane.get())->editing());
        QCOMPARE(hub.requests(QStringLiteral("POST /api/vl/slug")).first().json.toObject(),
                 (QJsonObject{{QStringLiteral("slug"), QStringLiteral("hillside")}}));
        QCOMPARE(rig.model().profile().slug, QStringLiteral("hillside-2"));
        QTRY_COMPARE(pane->findChild<LinkButton *>(QStringLiteral("listenerLink"))->linkText(),
                     hub.url().toString() + QStringLiteral("/hillside-2"));
        QVERIFY(shown(pane.get(), QStringLiteral("slugSaved")));
        // The next "Change…" drops the note.
        link(pane.get())->change();
        // Back out of the editor, so the note is looked for in the view where it was shown before.
        link(pane.get())->cancel();
        QTRY_VERIFY(!shown(pane.get(), QStringLiteral("slugSaved")));
    }

    void saveRefused_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QJsonObject>("hubAnswer"); // empty: the stand-in's own
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("color");
        QTest::newRow("taken (409)") << QStringLiteral("Admin") << QJsonObject()
                                     << QStringLiteral("That address is taken. Try another one.") << QStringLiteral("red");
        // A hub without this route is no mistake of the user's, so the text takes the secondary
        // colour, not red.
        QTest::newRow("missing route") << QStringLiteral("hillside") << answer(404)
                                       << QStringLiteral("Available after the next update.") << QStringLiteral("secondary");
    }
    void saveRefused()
    {
        QFETCH(QString, typed);
        QFETCH(QJsonObject, hubAnswer);
        QFETCH(QString, text);
        QFETCH(QString, color);
        if (!hubAnswer.isEmpty())
            hub.setAnswer(QStringLiteral("POST /api/vl/slug"), hubAnswer);
        ModelRig rig;
        auto pane = openPane(rig);
        link(pane.get())->change();
        auto *field = pane->findChild<QLineEdit *>(QStringLiteral("slugField"));
        field->setText(typed);
        QTest::keyClick(field, Qt::Key_Return);
        auto *line = pane->findChild<QLabel *>(QStringLiteral("slugProblem"));
        QTRY_VERIFY(line->isVisible());
        QCOMPARE(line->text(), text);
        QCOMPARE(line->property("colorRole").toString(), color);
        // The editor stays open with the typed text; the pane's own line is not used.
        QVERIFY(link(pane.get())->editing());
        // The text stays as typed, "Admin" with its capital, not as the slug made from it.
        QCOMPARE(field->text(), typed);
        QVERIFY(problem(pane.get())->isHidden());
        QCOMPARE(rig.model().profile().slug, QStringLiteral("riverside"));
        // Cancel closes it and forgets the problem.
        link(pane.get())->cancel();
        // The editor is opened again before looking, because a closed one wouldn't tell whether
        // the problem was forgotten or just out of sight.
        link(pane.get())->change();
        QTRY_VERIFY(!line->isVisible());
    }

    void returnTwiceSavesOnce()
    {
        // Only a delay is set, no status or body, so the hub still accepts the slug but leaves
        // time for a second Return during the save.
        hub.setAnswer(QStringLiteral("POST /api/vl/slug"), {{QStringLiteral("delay"), 1.0}});
        ModelRig rig;
        auto pane = openPane(rig);
        // Counted before the change, because launches up to now don't belong to this save.
        const qsizetype launches = StandinEngine::launches().size();
        link(pane.get())->change();
        auto *field = pane->findChild<QLineEdit *>(QStringLiteral("slugField"));
        field->setText(QStringLiteral("hillside"));
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_VERIFY(link(pane.get())->saving());
        QVERIFY(shown(pane.get(), QStringLiteral("slugSpinner")));
        QVERIFY(!pane->findChild<QPushButton *>(QStringLiteral("saveSlug"))->isEnabled());
        // Sent while the first save is pending; it must neither start another request nor be kept
        // for later.
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!link(pane.get())->saving(), 20000);
        QCOMPARE(hub.requests(QStringLiteral("POST /api/vl/slug")).size(), 1);
        QCOMPARE(rig.model().profile().slug, QStringLiteral("hillside"));
        // One engine restart for the one change.
        QTRY_COMPARE_WITH_TIMEOUT(StandinEngine::launches().size(), launches + 1, 30000);
        // The wait above ends at the first new launch, so this one allows a surplus restart to
        // appear before the final count.
        QTest::qWait(500);
        QCOMPARE(StandinEngine::launches().size(), launches + 1);
    }
};

// The class with Q_OBJECT is declared in this source file, not in a header, so its generated moc
// code has to be included here, after the class.
VORLUNE_WIDGET_TEST_MAIN(TestDevicesSection)
#include "tst_devicessection.moc"
