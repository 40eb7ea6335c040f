#include "KeychainTesting.h"
#include "ModelRig.h"
#include "ModelTesting.h"
#include "PaneWorld.h"
#include "StandinHub.h"
#include "TestEnvironment.h"
#include "WholeText.h"
#include "WidgetGrab.h"
#include "base/Preferences.h"
#include "system/LoginItem.h"
#include "ui/kit/LinkButton.h"
#include "ui/settings/general/GeneralSettings.h"
#include "ui/settings/general/SendLogsSheet.h"
#include "ui/shared/HelpLinks.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QVBoxLayout>

#include <memory>

using namespace ModelTesting;

namespace {
// On its own this entry counts as switched on. It ends with a line break so that a row can append
// another key as a line of its own.
const QString autostartEntry = QStringLiteral("[Desktop Entry]\nType=Application\nName=Vorlune\nExec=\"/usr/bin/vorlune\"\n");

// Replaces what the file held before. A failed open ends the whole run through qFatal, since a
// test without its file would check the wrong case.
void writeFile(const QString &path, const QString &text)
{
    // Opening a file for writing does not create its folders.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    file.write(text.toUtf8());
}

// Taken from the path LoginItem itself uses, so the tests and the code under test look at the same
// place.
QString autostartFolder()
{
    return QFileInfo(LoginItem::entryPath()).absolutePath();
}

// Every text the sheet shows is whole, as drawn; a failure names the first cut one.
bool allWhole(const QWidget *sheet)
{
    for (const QLabel *label : sheet->findChildren<QLabel *>()) {
        // A label inside a hidden parent counts as not visible too, so texts of the sheet's other
        // states are left out.
        if (!label->isVisible())
            continue;
        // cutText() gives an empty string for a label that is drawn whole. Callers wrap this check
        // in QTRY_VERIFY, so a warning can appear while the layout is still settling and the test
        // can pass all the same.
        if (const QString cut = cutText(label); !cut.isEmpty()) {
            qWarning("%s", qPrintable(cut));
            return false;
        }
    }
    return true;
}

// The pane in a window.
class Pane {
public:
    // Puts the pane into a real, shown window without margins, because focus, visibility and
    // drawing can't be checked on a widget that is not on screen.
    explicit Pane(AppModel &model)
        : window(std::make_unique<QWidget>())
        , pane(new GeneralSettings(&model, window.get()))
    {
        auto *stack = new QVBoxLayout(window.get());
        stack->setContentsMargins(0, 0, 0, 0);
        stack->addWidget(pane);
        window->resize(560, 480);
        window->show();
        window->activateWindow();
        // QApplication::focusWidget() stays null while no window of the application is active, so
        // the focus checks depend on this. It is just a warning here; the test goes on.
        if (!QTest::qWaitForWindowActive(window.get()))
            qWarning("the pane's window did not become active");
    }

    QCheckBox *atLogin() const { return pane->findChild<QCheckBox *>("openAtLogin"); }
    QCheckBox *share() const { return pane->findChild<QCheckBox *>("shareLogs"); }
    QPushButton *sendLogs() const { return pane->findChild<QPushButton *>("sendLogs"); }
    QWidget *devUpdates() const { return pane->findChild<QWidget *>("devUpdates"); }

    // Opens the send-logs sheet as the operator does.
    SendLogsSheet *openSheet() const
    {
        // Send logs must be enabled, which takes a finished set-up; a disabled button opens
        // nothing.
        QTest::mouseClick(sendLogs(), Qt::LeftButton);
        // The sheet is looked up right after the click, so the click has to return while the sheet
        // is still open. The result is null when no sheet came up, which callers check first.
        return qobject_cast<SendLogsSheet *>(QApplication::activeModalWidget());
    }

    // Declared before the pane because members are initialised in this order and the pane needs
    // its parent. It owns the pane: destroying the window deletes it.
    std::unique_ptr<QWidget> window;
    GeneralSettings *pane;
};

QPushButton *button(const QWidget *sheet, const char *name)
{
    return sheet->findChild<QPushButton *>(name);
}

// A missing, a hidden and an empty label all give an empty string, so comparing with QString()
// means "the user sees no such text".
QString shownText(const QWidget *sheet, const char *name)
{
    const QLabel *label = sheet->findChild<QLabel *>(name);
    return label && label->isVisible() ? label->text() : QString();
}
}

// The general tab and the send-logs sheet: the login item over an autostart entry in the
// test's own config folder, log sharing through the model, and the support-log upload against
// the stand-in hub.
class TestGeneralSettings : public QObject {
    Q_OBJECT

    StandinHub hub;
    // Built by each test after its own preparations, because the model and pane take their
    // starting state from them.
    std::unique_ptr<ModelRig> rig;

    // Stores the token under the keychain item that sendLogs() reads back later. Without a working
    // Secret Service the outcome is reported as a skip, not as a failure.
    void storeToken(const QString &token)
    {
        if (!KeychainTesting::set(Keychain::Item::deviceToken, token))
            QSKIP("the Secret Service is not available: run the tests inside dbus-run-session with an unlocked keyring");
    }

private Q_SLOTS:
    void initTestCase() { START_PANE_WORLD(hub, 0.1); }

    void init()
    {
        PaneWorld::fresh(hub);
        // The blocked row of openAtLogin leaves a plain file at the folder's path, other rows
        // leave a real folder. The first call clears the one, the second the other.
        QFile::remove(autostartFolder());
        QDir(autostartFolder()).removeRecursively();
    }

    // Qt Test runs this after a failed test as well, so a rig does not reach into the next test.
    void cleanup() { rig.reset(); }

    // Tab walks every control of the pane, each one visible and showing that it has the focus, and
    // comes back to where it began (with and without the test-channel notice).
    void everyFocusStopShows_data()
    {
        QTest::addColumn<bool>("devUpdates");
        QTest::newRow("plain") << false;
        QTest::newRow("dev updates on") << true;
    }
    void everyFocusStopShows()
    {
        QFETCH(bool, devUpdates);
        // Set before the pane is built, since the pane reads this preference when it is shown.
        Preferences::devUpdates.set(devUpdates);
        // A finished set-up enables Send logs; a disabled button would be left out of the Tab
        // walk.
        ModelTesting::setUpProfile();
        rig = std::make_unique<ModelRig>();
        Pane pane(rig->model());
        // What the keyboard reaches is shown with focus frames.
        pane.window->setAttribute(Qt::WA_KeyboardFocusChange);
        pane.atLogin()->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), pane.atLogin());

        QStringList stops;
        // Eight stops are expected. The limit of 20 ends a walk that never comes back to the
        // start, and the comparison after the loop then fails.
        for (int step = 0; step < 20; ++step) {
            QWidget *stop = QApplication::focusWidget();
            QVERIFY(stop);
            // The accessible name stands in where a stop has no object name.
            const QString name = stop->objectName().isEmpty() ? stop->accessibleName() : stop->objectName();
            const QString what = QString::fromLatin1(stop->metaObject()->className()) + u' ' + name;
            stops.append(what);
            // A widget can count as visible and still have nothing on screen, for example when its
            // parent clips it away; the empty region catches that.
            QVERIFY2(stop->isVisible() && !stop->visibleRegion().isEmpty(), qPrintable(what));
            // Seen with the focus and without it, the stop looks different.
            const QImage focused = stop->grab().toImage();
            // The focus is parked on the window itself so that the same stop can be drawn without
            // it.
            pane.window->setFocus(Qt::OtherFocusReason);
            QTRY_COMPARE(QApplication::focusWidget(), pane.window.get());
            const QImage unfocused = stop->grab().toImage();
            QVERIFY2(focused != unfocused, qPrintable(what + QStringLiteral(" shows no focus")));
            // Tab moves on from the focused widget, so the stop needs the focus back before the
            // key is pressed.
            stop->setFocus(Qt::TabFocusReason);
            QTest::keyClick(stop, Qt::Key_Tab);
            if (QApplication::focusWidget() == pane.atLogin())
                break;
        }
        QCOMPARE(QApplication::focusWidget(), pane.atLogin());
        // Checks the order as well as the set: a control that is added, lost or moved changes this
        // list.
        QCOMPARE(stops,
                 QStringList({QStringLiteral("QCheckBox openAtLogin"), QStringLiteral("QCheckBox shareLogs"),
                              QStringLiteral("QPushButton sendLogs"), QStringLiteral("LinkButton Privacy"),
                              QStringLiteral("LinkButton Terms"), QStringLiteral("LinkButton Voice credits"),
                              QStringLiteral("LinkButton Open-source notices"), QStringLiteral("LinkButton Contact support")}));
    }

    // The toggle starts from the autostart entry and shows the entry as it is after a change.
    void openAtLogin_data()
    {
        QTest::addColumn<QString>("entry"); // empty: none
        QTest::addColumn<bool>("blocked"); // a file stands where the autostart folder belongs
        QTest::addColumn<bool>("startsOn");
        QTest::addColumn<bool>("onAfterClick");

        QTest::newRow("no entry: switched on") << QString() << false << false << true;
        QTest::newRow("entry: switched off") << autostartEntry << false << true << false;
        // The file exists but its Hidden key switches it off, so finding the file is not enough to
        // show the toggle as on. The click must then leave an entry that counts as on.
        QTest::newRow("hidden by the desktop: off, switched on") << autostartEntry + "Hidden=true\n" << false << false << true;
        QTest::newRow("disabled by the desktop: off, switched on") << autostartEntry + "X-GNOME-Autostart-enabled=false\n"
                                                                   << false << false << true;
        // With a file in the folder's place the entry can't be written, and the toggle must fall
        // back to off instead of showing what was clicked.
        QTest::newRow("folder cannot be written: stays off") << QString() << true << false << false;
    }
    void openAtLogin()
    {
        QFETCH(QString, entry);
        QFETCH(bool, blocked);
        QFETCH(bool, startsOn);
        QFETCH(bool, onAfterClick);
        // The entry and the blocking file must be in place before the pane is built, because the
        // toggle's starting state is checked without any change in between.
        if (!entry.isEmpty())
            writeFile(LoginItem::entryPath(), entry);
        if (blocked)
            writeFile(autostartFolder(), "not a folder");
        rig = std::make_unique<ModelRig>();
        Pane pane(rig->model());
        QCOMPARE(pane.atLogin()->isChecked(), startsOn);
        QCOMPARE(pane.atLogin()->text(), QStringLiteral("Open Vorlune when this Mac starts"));

        // The failed write logs a warning, which is expected in this row. Qt Test also fails the
        // test if the announced message never comes.
        if (blocked)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^launch at login: "));
        pane.atLogin()->click();
        // The toggle, LoginItem and the disk must agree. Switching off therefore means that the
        // file is gone, not that it is marked as hidden.
        QCOMPARE(pane.atLogin()->isChecked(), onAfterClick);
        QCOMPARE(LoginItem::isOn(), onAfterClick);
        QCOMPARE(QFileInfo::exists(LoginItem::entryPath()), onAfterClick);
    }

    // The entry as it is each time the settings window opens: written by finishing set-up, or
    // removed outside the console, while the window was closed.
    void openAtLoginReadWhenShown()
    {
        rig = std::make_unique<ModelRig>();
        Pane pane(rig->model());
        QWidget *window = pane.pane->window();
        QVERIFY(!pane.atLogin()->isChecked());

        // The entry is changed while the window is hidden, so nothing but showing it again can
        // bring the toggle up to date.
        window->hide();
        writeFile(LoginItem::entryPath(), autostartEntry);
        window->show();
        // Checked without waiting: the entry has to be read during show() itself.
        QVERIFY(pane.atLogin()->isChecked());

        window->hide();
        QVERIFY(QFile::remove(LoginItem::entryPath()));
        window->show();
        QVERIFY(!pane.atLogin()->isChecked());
    }

    // Log sharing shows the profile's consent and changes it only through the model.
    void shareLogs()
    {
        rig = std::make_unique<ModelRig>();
        AppModel &model = rig->model();
        Pane pane(model);
        // This test sets up no profile, so the toggle shows the starting value: sharing is on.
        QVERIFY(pane.share()->isChecked());
        QCOMPARE(pane.share()->text(), QStringLiteral("Share diagnostic logs with Vorlune support"));
        QSignalSpy changes(&model, &AppModel::profileChanged);

        pane.share()->click();
        QVERIFY(!pane.share()->isChecked());
        QCOMPARE(model.profile().shareLogs, false);
        // Loading the profile anew proves that the click was stored and not just held by the
        // model.
        QCOMPARE(Profile::load().shareLogs, false);
        pane.share()->click();
        QCOMPARE(model.profile().shareLogs, true);
        // Two clicks, two signals. If the toggle answered a change from the model by setting it
        // again, there would be more.
        QCOMPARE(changes.size(), 2);

        // A change made elsewhere shows.
        model.setShareLogs(false);
        QTRY_VERIFY(!pane.share()->isChecked());
    }

    // The help links keep 16 px between each other, as in the welcome page's footer, however
    // wide the pane is.
    void helpLinksSpacedEvenly()
    {
        rig = std::make_unique<ModelRig>();
        Pane pane(rig->model());
        // Children come in the order they were added, which the spacing check below takes as the
        // order from left to right.
        const QList<LinkButton *> links = pane.pane->findChild<HelpLinks *>()->findChildren<LinkButton *>();
        QCOMPARE(links.size(), 5);
        QTRY_VERIFY(links.first()->isVisible());
        for (qsizetype i = 1; i < links.size(); ++i) {
            const QRect before = links.at(i - 1)->geometry();
            // QRect::right() is left + width - 1, hence the extra -1. A link at 0 that is 50 wide
            // has right() 49; with the next at 66 the gap is 66 - 49 - 1 = 16.
            QCOMPARE(links.at(i)->geometry().left() - before.right() - 1, 16);
            // A link that took up spare width would keep the 16 px and still look further from its
            // neighbour, so the width is checked too.
            QCOMPARE(links.at(i)->width(), links.at(i)->sizeHint().width());
        }
        saveGrab(pane.window.get(), QStringLiteral("generalsettings"));
    }

    // Before set-up both toggles work, but there is nobody to send logs to.
    void sendLogsNeedsSetUp()
    {
        rig = std::make_unique<ModelRig>();
        Pane pane(rig->model());
        QVERIFY(!pane.sendLogs()->isEnabled());
        QVERIFY(pane.atLogin()->isEnabled());
        QVERIFY(pane.share()->isEnabled());
        // The tool tip is there while the button is still disabled, so its purpose can be read
        // before set-up.
        QVERIFY(
            pane.sendLogs()->toolTip().contains("Send the last 7 days of diagnostic logs now, with a note on what went wrong"));
        QVERIFY(pane.pane->findChild<QWidget *>("aboutAndHelp")->findChild<HelpLinks *>()->isVisible());

        // A changed profile is handed back through the model, and the open pane must enable the
        // button without being rebuilt.
        Profile profile = rig->model().profile();
        profile.setupDone = true;
        rig->model().saveProfile(profile);
        QTRY_VERIFY(pane.sendLogs()->isEnabled());
        SendLogsSheet *sheet = pane.openSheet();
        QVERIFY(sheet);
        // Modal to its own window alone; other windows of the application stay usable.
        QCOMPARE(sheet->windowModality(), Qt::WindowModal);
        QCOMPARE(sheet->width(), 440);
        QCOMPARE(pane.pane->sendLogsSheet(), sheet);
        saveGrab(sheet, "send-logs-form");
        sheet->reject();
    }

    void devUpdatesNotice()
    {
        rig = std::make_unique<ModelRig>();
        Pane pane(rig->model());
        // isHidden() tells whether the notice itself was hidden, whatever the state of its
        // parents; the later isVisible() also needs the whole window on screen.
        QVERIFY(pane.devUpdates()->isHidden());

        Preferences::devUpdates.set(true);
        // Read again when the pane is drawn anew.
        pane.pane->hide();
        pane.pane->show();
        QVERIFY(pane.devUpdates()->isVisible());
        // QSettings is opened just to learn which file the names lead to on this platform, since
        // the notice tells the user that path.
        const QString settingsFile = QSettings(QStringLiteral("Vorlune"), QStringLiteral("Vorlune")).fileName();
        // Makes sure the preferences written here land in the test's own home and not in the
        // settings of whoever runs it.
        QVERIFY(settingsFile.startsWith(TestEnvironment::home()));
        // The tool tip holds the text in escaped form, so the expected text, path included, is
        // escaped before it is looked for.
        QVERIFY(pane.devUpdates()->toolTip().contains(
            ("This Mac also gets test builds. Turn off: remove VLDevUpdates from " + settingsFile).toHtmlEscaped()));

        // The way back matters too: a notice once shown must go away when the preference is off
        // again.
        Preferences::devUpdates.set(false);
        pane.pane->hide();
        pane.pane->show();
        QVERIFY(pane.devUpdates()->isHidden());
    }

    // What the sheet shows after one upload, against the stand-in hub.
    void sendLogs_data()
    {
        QTest::addColumn<bool>("token");
        QTest::addColumn<QJsonObject>("answer"); // of POST /api/vl/logs; empty: the stand-in's own
        QTest::addColumn<bool>("unreachable");
        QTest::addColumn<QString>("reference"); // empty: none
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("errorColor");

        QTest::newRow("the hub's reference") << true << QJsonObject() << false << "own" << QString() << QString();
        QTest::newRow("a given reference") << true << QJsonObject{{"status", 200}, {"json", QJsonObject{{"ref", 4711}}}}
                                           << false << "Sent. Reference #4711" << QString() << QString();
        // The request is never made in this case; the test checks further down that the hub
        // received none.
        QTest::newRow("no token") << false << QJsonObject() << false << QString() << "Sign in to your congregation first."
                                  << "red";
        QTest::newRow("disconnected: shown, not signed out")
            << true << QJsonObject{{"status", 403}, {"json", QJsonObject{{"detail", "revoked"}}}} << false << QString()
            << "This Mac was disconnected from the congregation."
            << "red";
        // Status 200 alone is no success. Without a reference the logs count as not stored.
        QTest::newRow("answer without a reference") << true << QJsonObject{{"status", 200}, {"json", QJsonObject{{"ok", true}}}}
                                                    << false << QString() << "The logs were not stored. Try again later."
                                                    << "red";
        // The digits are right but the JSON type is a string, and the sheet does not convert it.
        QTest::newRow("a reference that is not a number")
            << true << QJsonObject{{"status", 200}, {"json", QJsonObject{{"ref", "12"}}}} << false << QString()
            << "The logs were not stored. Try again later."
            << "red";
        // An older hub that lacks this address is no failure of the user's, so the text is drawn
        // in the secondary colour instead of red.
        QTest::newRow("an older hub") << true << QJsonObject{{"status", 404}, {"json", QJsonObject{{"detail", "Not Found"}}}}
                                      << false << QString() << "Available after the next update."
                                      << "secondary";
        // The message names the host without its port, which differs from run to run.
        QTest::newRow("unreachable hub") << true << QJsonObject() << true << QString()
                                         << "Cannot reach 127.0.0.1. Is the internet connected?"
                                         << "red";
    }
    void sendLogs()
    {
        QFETCH(bool, token);
        QFETCH(QJsonObject, answer);
        QFETCH(bool, unreachable);
        QFETCH(QString, reference);
        QFETCH(QString, error);
        QFETCH(QString, errorColor);
        setUpProfile();
        if (token)
            storeToken(StandinHub::seededToken());
        if (!answer.isEmpty())
            hub.setAnswer(QStringLiteral("POST /api/vl/logs"), answer);
        if (unreachable) {
            // A port nobody listens on.
            QTcpServer closed;
            // No port is given, so the system picks a free one. Closing the server leaves a number
            // where a connection is refused.
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            const quint16 port = closed.serverPort();
            closed.close();
            // Has to be set before the rig is built, so that its model starts with this address.
            Preferences::hubURL.set(QStringLiteral("http://127.0.0.1:%1").arg(port));
        }
        rig = std::make_unique<ModelRig>();
        Pane pane(rig->model());
        // A QPointer turns null when the sheet is deleted, which is how the tests notice that it
        // has closed.
        QPointer<SendLogsSheet> sheet = pane.openSheet();
        QVERIFY(sheet);

        // The leading blanks, the blank after "10:40" and the last line break are typed on
        // purpose: the upload must be trimmed, the field must not.
        QTest::keyClicks(sheet->findChild<QPlainTextEdit *>("note"), "  Sound cut out");
        // Return in the note field breaks the line; it must not press Send.
        QTest::keyClick(sheet->findChild<QPlainTextEdit *>("note"), Qt::Key_Return);
        QTest::keyClicks(sheet->findChild<QPlainTextEdit *>("note"), "at 10:40 ");
        QTest::keyClick(sheet->findChild<QPlainTextEdit *>("note"), Qt::Key_Return);
        QTest::mouseClick(button(sheet, "send"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!sheet->busy(), 20000);

        if (!reference.isEmpty()) {
            QVERIFY(sheet->reference());
            if (reference == "own") {
                const QList<StandinRequest> uploads = hub.requests(QStringLiteral("POST /api/vl/logs"));
                QCOMPARE(uploads.size(), 1);
                // Trimmed at both ends, while the line break in the middle stays.
                QCOMPARE(uploads.first().json.toObject().value("note").toString(), QStringLiteral("Sound cut out\nat 10:40"));
                // The newest log in the hub's state is the one just uploaded, so its ref is the
                // number the sheet must show.
                reference = QStringLiteral("Sent. Reference #%1")
                                .arg(hub.state().value("logs").toArray().last().toObject().value("ref").toInteger());
            }
            QCOMPARE(shownText(sheet, "reference"), reference);
            // The user has to be able to copy the reference to pass it on.
            QVERIFY(sheet->findChild<QLabel *>("reference")->textInteractionFlags() & Qt::TextSelectableByMouse);
            QVERIFY(!button(sheet, "send")->isVisible());
            QVERIFY(button(sheet, "done")->isVisible());
            saveGrab(sheet, "send-logs-sent");
            QTest::mouseClick(button(sheet, "done"), Qt::LeftButton);
            // Done deletes the sheet as well as hiding it; the pointer is null only after that.
            QTRY_VERIFY(!sheet);
            return;
        }
        QVERIFY(!sheet->reference());
        QCOMPARE(shownText(sheet, "error"), error);
        // Plain text, so that signs like < in a message show as they are and are not taken for
        // markup.
        QCOMPARE(sheet->findChild<QLabel *>("error")->textFormat(), Qt::PlainText);
        QCOMPARE(sheet->findChild<QLabel *>("error")->property("colorRole").toString(), errorColor);
        // The sheet grows for the error: every text of it shows whole.
        QTRY_VERIFY(allWhole(sheet));
        // The note stays for another try.
        QCOMPARE(sheet->findChild<QPlainTextEdit *>("note")->toPlainText(), QStringLiteral("  Sound cut out\nat 10:40 \n"));
        // A failed upload must leave the sheet ready for another press of Send.
        QVERIFY(button(sheet, "send")->isEnabled());
        // The missing token is noticed before anything goes out.
        if (!token)
            QVERIFY(hub.requests(QStringLiteral("POST /api/vl/logs")).isEmpty());
        // Nothing is signed out here.
        QVERIFY(rig->model().profile().setupDone);
        // Even the 403 answer that reports the disconnection leaves the token in the keychain.
        if (token)
            QCOMPARE(KeychainTesting::get(Keychain::Item::deviceToken), std::optional<QString>(StandinHub::seededToken()));
        sheet->reject();
    }

    // The note grows with its text up to six lines as the field wraps them, and scrolls beyond;
    // the sheet grows with it and every text of it stays whole.
    void noteGrowsToSixLines_data()
    {
        QTest::addColumn<QString>("note");
        QTest::addColumn<bool>("scrolls");
        const QString sentence = QStringLiteral("The French voice stopped for a minute after the second talk began. ");
        QTest::newRow("one line") << QStringLiteral("Sound cut out") << false;
        QTest::newRow("four typed lines") << QStringLiteral("one\ntwo\nthree\nfour") << false;
        // This note has no line break in it, so its lines come from wrapping alone; counting typed
        // lines would take it for one.
        QTest::newRow("wrapped lines") << sentence.repeated(4).trimmed() << false;
        QTest::newRow("six typed lines") << QStringLiteral("1\n2\n3\n4\n5\n6") << false;
        // Two lines more than the field grows to, so it must scroll.
        QTest::newRow("eight typed lines") << QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8") << true;
    }
    void noteGrowsToSixLines()
    {
        QFETCH(QString, note);
        QFETCH(bool, scrolls);
        setUpProfile();
        rig = std::make_unique<ModelRig>();
        Pane pane(rig->model());
        QPointer<SendLogsSheet> sheet = pane.openSheet();
        QVERIFY(sheet);
        // Wrapping depends on the field's real width, which is settled once the window is on
        // screen.
        QVERIFY(QTest::qWaitForWindowExposed(sheet));
        auto *field = sheet->findChild<QPlainTextEdit *>("note");
        field->setPlainText(note);
        // The scroll bar's maximum is 0 as long as the whole note fits. The field adjusts after
        // the text is set, hence the wait.
        QTRY_COMPARE(field->verticalScrollBar()->maximum() > 0, scrolls);
        QTRY_VERIFY(allWhole(sheet));
        // geometry() is relative to the parent, so this compares the button's lower edge with the
        // parent's height: the grown note must not push Send out of the sheet.
        QVERIFY(sheet->findChild<QPushButton *>("send")->geometry().bottom()
                <= sheet->findChild<QPushButton *>("send")->parentWidget()->height());
        sheet->reject();
    }

    // While an upload runs Send reads "Sending…" and is disabled, the last error stays, and
    // Cancel stays usable; a retry that succeeds clears the error.
    void busyThenRetry()
    {
        setUpProfile();
        storeToken(StandinHub::seededToken());
        // An empty object carries no reference, so the first upload fails although its status is
        // 200.
        hub.setAnswer(QStringLiteral("POST /api/vl/logs"), {{"status", 200}, {"json", QJsonObject{}}});
        rig = std::make_unique<ModelRig>();
        Pane pane(rig->model());
        QPointer<SendLogsSheet> sheet = pane.openSheet();
        QVERIFY(sheet);
        QTest::mouseClick(button(sheet, "send"), Qt::LeftButton);
        QTRY_COMPARE(shownText(sheet, "error"), QStringLiteral("The logs were not stored. Try again later."));

        // The delay keeps the second upload running while the busy state is checked.
        hub.setAnswer(QStringLiteral("POST /api/vl/logs"),
                      {{"status", 200}, {"json", QJsonObject{{"ref", 88}}}, {"delay", 1.5}});
        QTest::mouseClick(button(sheet, "send"), Qt::LeftButton);
        // Checked without waiting: the sheet must be busy by the time the click returns, or a
        // quick second press could start another upload.
        QVERIFY(sheet->busy());
        QCOMPARE(button(sheet, "send")->text(), QStringLiteral("Sending…"));
        QVERIFY(!button(sheet, "send")->isEnabled());
        QVERIFY(button(sheet, "cancel")->isEnabled());
        QCOMPARE(shownText(sheet, "error"), QStringLiteral("The logs were not stored. Try again later."));
        // A second press while busy sends nothing more.
        QTest::keyClick(sheet, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(shownText(sheet, "reference"), QStringLiteral("Sent. Reference #88"), 20000);
        // The failed upload and the retry. A Return accepted while busy would have made it three;
        // counting after the answer gives such a request time to arrive.
        QCOMPARE(hub.requests(QStringLiteral("POST /api/vl/logs")).size(), 2);
        QCOMPARE(shownText(sheet, "error"), QString());
        QCOMPARE(button(sheet, "send")->text(), QStringLiteral("Send"));
        // Return now means Done.
        QTest::keyClick(sheet, Qt::Key_Return);
        // Send is over, so the same key that was ignored while busy now closes the sheet.
        QTRY_VERIFY(!sheet);
    }

    // Escape closes the sheet during an upload; the upload ends unseen and a new sheet starts empty.
    void closedDuringAnUpload()
    {
        setUpProfile();
        storeToken(StandinHub::seededToken());
        hub.setAnswer(QStringLiteral("POST /api/vl/logs"), {{"delay", 1}});
        rig = std::make_unique<ModelRig>();
        Pane pane(rig->model());
        QPointer<SendLogsSheet> sheet = pane.openSheet();
        QVERIFY(sheet);
        QTest::keyClicks(sheet->findChild<QPlainTextEdit *>("note"), "first");
        // Counted before the click, so the check below holds even if the hub already has logs.
        const qsizetype stored = hub.state().value("logs").toArray().size();
        QTest::mouseClick(button(sheet, "send"), Qt::LeftButton);
        QVERIFY(sheet->busy());
        QTest::keyClick(sheet, Qt::Key_Escape);
        QTRY_VERIFY(!sheet);
        // The pane must let go of the closed sheet, or the next press of Send logs would meet a
        // stale pointer.
        QVERIFY(!pane.pane->sendLogsSheet());
        // The upload still goes on (the hub stores it just before it answers), and its end harms nothing.
        QTRY_COMPARE_WITH_TIMEOUT(hub.state().value("logs").toArray().size(), stored + 1, 20000);
        QCOMPARE(hub.state().value("logs").toArray().last().toObject().value("note").toString(), QStringLiteral("first"));
        // The hub stores the log before it answers. This pause lets the answer reach the
        // application while the pane still lives, so an upload that touched the deleted sheet
        // would show up here.
        QTest::qWait(300);

        hub.clearAnswers();
        QPointer<SendLogsSheet> again = pane.openSheet();
        QVERIFY(again);
        // The note "first" belonged to the closed sheet; neither it nor the outcome of its upload
        // may carry over to the new one.
        QCOMPARE(again->findChild<QPlainTextEdit *>("note")->toPlainText(), QString());
        QCOMPARE(shownText(again, "error"), QString());
        QVERIFY(!again->reference());
        again->reject();
    }
};

VORLUNE_WIDGET_TEST_MAIN(TestGeneralSettings)
#include "tst_generalsettings.moc"
