#include "KeychainTesting.h"
#include "PaneTesting.h"
#include "StandinEngine.h"
#include "StandinHub.h"
#include "TestEnvironment.h"
#include "base/InputLimits.h"
#include "base/TimeScale.h"
#include "ui/kit/Confirmation.h"
#include "ui/settings/congregation/CongregationSettings.h"
#include "ui/settings/congregation/EmailsSection.h"
#include "ui/settings/congregation/ListenerLinkSection.h"

#include <QApplication>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolButton>
#include <QtTest>

#include <memory>

using namespace ModelTesting;
using namespace PaneTesting;

namespace {
// The two addresses in the hub's starting account, in the order it lists them; this one is the
// main address.
const QString clerk = QStringLiteral("clerk@riverside.example");
const QString music = QStringLiteral("music@riverside.example");
const QString notConnected = QStringLiteral("This Mac isn't connected to a congregation.");

// Rows are named after their address, so a row is found by its entry and not by its position. The
// result is null when the address has no row.
QWidget *row(const QWidget *pane, const QString &address)
{
    return pane->findChild<QWidget *>(QStringLiteral("emailRow:") + address);
}

// The rows' addresses in the order shown.
QStringList shownAddresses(const QWidget *pane)
{
    // Looks only inside the e-mail section, which the pane has while the Mac is connected to a
    // congregation.
    QStringList addresses;
    const QWidget *section = pane->findChild<QWidget *>(QStringLiteral("emailsSection"));
    for (QLabel *label : section->findChildren<QLabel *>(QStringLiteral("address"))) {
        // isHidden() asks whether the row itself was hidden, so the result does not depend on the
        // window being on screen, as isVisible() would.
        if (!label->parentWidget()->isHidden())
            addresses.append(label->text());
    }
    return addresses;
}

// What the stand-in hub received, as "METHOD path".
QStringList requestLines(const StandinHub &hub)
{
    // Keeps the order in which the requests came, so that a whole exchange can be compared as one
    // list.
    QStringList lines;
    for (const StandinRequest &request : hub.requests())
        lines.append(request.method + u' ' + request.path);
    return lines;
}

}

// The congregation pane against the stand-in hub and the real keyring: the account's load, the
// e-mail addresses, the problem line and signing out.
class TestCongregationSettings : public QObject {
    Q_OBJECT

    StandinHub hub;

private Q_SLOTS:
    // Runs once for the class, while init() below runs before each test function and before each
    // row of a table.
    void initTestCase() { START_PANE_WORLD(hub, 1); }

    void init()
    {
        PREPARE_PANE_WORLD(hub);
        // The profile is saved before a test makes its ModelRig. A test that needs other facts
        // changes and saves it in the same way, first of all.
        Profile profile = Profile::load();
        profile.name = QStringLiteral("Riverside");
        profile.stake = QStringLiteral("Hillview Stake");
        profile.address = QStringLiteral("1 River Road");
        profile.save();
    }

    void showsTheFactsAndLoadsTheAccount()
    {
        ModelRig rig;
        auto pane = openPane(rig);
        QCOMPARE(pane->findChild<QLabel *>(QStringLiteral("factName"))->text(), QStringLiteral("Riverside"));
        QCOMPARE(pane->findChild<QLabel *>(QStringLiteral("factStake"))->text(), QStringLiteral("Hillview Stake"));
        // The fact shows the server's host alone, without scheme or port.
        QCOMPARE(pane->findChild<QLabel *>(QStringLiteral("factServer"))->text(), QStringLiteral("127.0.0.1"));
        // A plain compare is enough, as openPane without its second argument returns with the
        // account's request already made.
        QCOMPARE(hub.requests(QStringLiteral("GET /api/vl/account")).size(), 1);
        // The request carries the token from the keychain, not one that the test passes in.
        QCOMPARE(hub.requests(QStringLiteral("GET /api/vl/account")).first().header(QStringLiteral("authorization")),
                 QStringLiteral("Bearer ") + StandinHub::seededToken());
        QTRY_COMPARE(shownAddresses(pane.get()), (QStringList{clerk, music}));
        // The main address has the badge and no buttons; the other one has both buttons.
        QVERIFY(shown(row(pane.get(), clerk), QStringLiteral("mainBadge")));
        // The main address can be neither made main again nor removed, so it offers no button for
        // either.
        QVERIFY(!shown(row(pane.get(), clerk), QStringLiteral("makeMain")));
        QVERIFY(!shown(row(pane.get(), clerk), QStringLiteral("removeEmail")));
        QVERIFY(!shown(row(pane.get(), music), QStringLiteral("mainBadge")));
        QVERIFY(shown(row(pane.get(), music), QStringLiteral("makeMain")));
        QVERIFY(shown(row(pane.get(), music), QStringLiteral("removeEmail")));
        QVERIFY(!shown(pane.get(), QStringLiteral("emailsLoading")));
        QVERIFY(!shown(pane.get(), QStringLiteral("accountLoading")));
        QVERIFY(problem(pane.get())->isHidden());

        // Shown again, it loads again.
        pane->hide();
        pane->show();
        // Two requests in all: one for the first showing and one for this one.
        QTRY_COMPARE(hub.requests(QStringLiteral("GET /api/vl/account")).size(), 2);
    }

    void firstLoadShowsLoadingThenRows()
    {
        // The delay holds the first load open long enough to see its progress.
        hub.setAnswer(QStringLiteral("GET /api/vl/account"), {{QStringLiteral("delay"), 1.5}});
        ModelRig rig;
        // The false argument keeps openPane from waiting for the account; otherwise the loading
        // state would be over before the first check.
        auto pane = openPane(rig, false);
        QTRY_VERIFY(shown(pane.get(), QStringLiteral("accountLoading")));
        QVERIFY(shown(pane.get(), QStringLiteral("emailsLoading")));
        // The timeout is well above the 1.5 s delay, to leave room for a slow machine.
        QTRY_VERIFY_WITH_TIMEOUT(rig.model().hubAccount()->account().has_value(), 20000);
        QTRY_VERIFY(!shown(pane.get(), QStringLiteral("accountLoading")));
        QVERIFY(!shown(pane.get(), QStringLiteral("emailsLoading")));
        // A reload over the shown account shows no progress.
        pane->hide();
        pane->show();
        QTRY_COMPARE(hub.requests(QStringLiteral("GET /api/vl/account")).size(), 2);
        // Something that must not appear cannot be waited for, so the test gives it 100 ms, well
        // within the delay of the second answer.
        QTest::qWait(100);
        QVERIFY(!shown(pane.get(), QStringLiteral("accountLoading")));
        QVERIFY(!shown(pane.get(), QStringLiteral("emailsLoading")));
    }

    void notSetUpShowsOnlyTheFacts()
    {
        Profile profile = Profile::load();
        // Set and saved before the ModelRig exists, so that the model starts out as not set up.
        profile.setupDone = false;
        profile.stake.clear();
        profile.save();
        ModelRig rig;
        auto pane = openPane(rig, false);
        // Leaves time for a request that should not come; checking at once would pass even if one
        // were about to be sent.
        QTest::qWait(300);
        QVERIFY(hub.requests(QStringLiteral("GET /api/vl/account")).isEmpty());
        QVERIFY(!pane->findChild<QWidget *>(QStringLiteral("emailsSection")));
        QVERIFY(!pane->findChild<QWidget *>(QStringLiteral("devicesSection")));
        // The label exists but is hidden when the profile has no stake, whereas the sections above
        // are not made at all.
        QVERIFY(!pane->findChild<QLabel *>(QStringLiteral("factStake"))->isVisible());
        QVERIFY(pane->findChild<QLabel *>(QStringLiteral("factName"))->isVisible());
        QVERIFY(shown(pane.get(), QStringLiteral("signOut")));
    }

    // The token may be missing from the keychain or stored without content; both must lead to the
    // same behaviour.
    void withoutATokenNothingIsSent_data()
    {
        QTest::addColumn<bool>("empty");
        QTest::newRow("missing") << false;
        // An empty token is no token.
        QTest::newRow("empty") << true;
    }
    void withoutATokenNothingIsSent()
    {
        QFETCH(bool, empty);
        if (empty)
            ModelTesting::storeSecret(Keychain::Item::deviceToken, QString());
        else
            KeychainTesting::remove(Keychain::Item::deviceToken);
        // Forgets earlier requests, so that the empty list at the end speaks for this pane alone.
        hub.clearRequests();
        ModelRig rig;
        // A load says nothing and shows "Loading…", without progress.
        auto pane = openPane(rig, false);
        // The load has to stay quiet, so there is nothing to wait for but time.
        QTest::qWait(300);
        QVERIFY(shown(pane.get(), QStringLiteral("emailsLoading")));
        QVERIFY(!shown(pane.get(), QStringLiteral("accountLoading")));
        QVERIFY(problem(pane.get())->isHidden());

        // An e-mail operation tells why.
        pane->findChild<EmailsSection *>()->run(
            [](HubAccount *account) { return account->addEmail(QStringLiteral("choir@riverside.example")); });
        // The same missing token that left the load silent now gives a message, because here
        // somebody asked for a change.
        QTRY_VERIFY(!problem(pane.get())->isHidden());
        QCOMPARE(problem(pane.get())->text(), notConnected);
        // The colour is kept as a role in a property, which is what the test compares instead of a
        // palette.
        QCOMPARE(problem(pane.get())->property("colorRole").toString(), QStringLiteral("red"));
        // Neither the load nor the added address reached the hub: the token is looked for before
        // anything is sent.
        QCOMPARE(requestLines(hub), QStringList());
    }

    void addSendsTheTrimmedAddress()
    {
        ModelRig rig;
        auto pane = openPane(rig);
        auto *field = pane->findChild<QLineEdit *>(QStringLiteral("newEmail"));
        auto *add = pane->findChild<QPushButton *>(QStringLiteral("addEmail"));
        // The address has an @ but no dot in its domain, which is not enough to enable the button.
        QTest::keyClicks(field, QStringLiteral("choir@riverside"));
        QTRY_VERIFY(!add->isEnabled());
        // Return with an implausible address does nothing.
        QTest::keyClick(field, Qt::Key_Return);
        // Spaces before and a tab after the address do not make it implausible; they are cut off
        // before sending, as the request below shows.
        field->setText(QStringLiteral("  choir@riverside.example\t"));
        QTRY_VERIFY(add->isEnabled());
        add->click();
        QTRY_COMPARE(shownAddresses(pane.get()), (QStringList{clerk, music, QStringLiteral("choir@riverside.example")}));
        const QList<StandinRequest> adds = hub.requests(QStringLiteral("POST /api/vl/emails"));
        // One request in all, which also proves that the earlier Return with the incomplete
        // address sent nothing.
        QCOMPARE(adds.size(), 1);
        // A new address is never sent as the main one; making it main is a separate request.
        QCOMPARE(adds.first().json.toObject(),
                 (QJsonObject{{QStringLiteral("email"), QStringLiteral("choir@riverside.example")},
                              {QStringLiteral("main"), false}}));
        // The field is emptied after success, ready for the next address; after a failure it keeps
        // its text, as failures() checks.
        QCOMPARE(field->text(), QString());
        // The profile follows the hub's main address, and its file is written.
        QCOMPARE(rig.model().profile().email, clerk);
        QCOMPARE(Profile::load().email, clerk);
    }

    void returnTwiceAddsOnce()
    {
        // A second's delay keeps the first request open while the second Return arrives.
        hub.setAnswer(QStringLiteral("POST /api/vl/emails"), {{QStringLiteral("delay"), 1.0}});
        ModelRig rig;
        auto pane = openPane(rig);
        auto *field = pane->findChild<QLineEdit *>(QStringLiteral("newEmail"));
        field->setText(QStringLiteral("choir@riverside.example"));
        QTest::keyClick(field, Qt::Key_Return);
        QTest::keyClick(field, Qt::Key_Return);
        auto *section = pane->findChild<EmailsSection *>();
        // Checked without waiting: the section must be busy as soon as the key is handled, or the
        // second Return could slip through.
        QVERIFY(section->busy());
        // The rows are locked along with the field, since their buttons would start a second
        // change.
        QVERIFY(!row(pane.get(), music)->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!section->busy(), 20000);
        // Counted after the section is free again, when a second request would have been sent as
        // well.
        QCOMPARE(hub.requests(QStringLiteral("POST /api/vl/emails")).size(), 1);
        QVERIFY(row(pane.get(), music)->isEnabled());
    }

    // One change of the addresses at a time: Return in the field while another change waits adds nothing.
    void noAddWhileAChangeWaits()
    {
        // "hold" keeps the answer back until the test releases it by this name, so the waiting
        // lasts exactly as long as the checks need.
        hub.setAnswer(QStringLiteral("POST /api/vl/emails/main"), {{QStringLiteral("hold"), QStringLiteral("make main")}});
        ModelRig rig;
        auto pane = openPane(rig);
        auto *field = pane->findChild<QLineEdit *>(QStringLiteral("newEmail"));
        auto *add = pane->findChild<QPushButton *>(QStringLiteral("addEmail"));
        field->setText(QStringLiteral("choir@riverside.example"));
        QTRY_VERIFY(add->isEnabled());
        row(pane.get(), music)->findChild<QPushButton *>(QStringLiteral("makeMain"))->click();
        // The address in the field is still plausible, so the button is off only because another
        // change is running.
        QVERIFY(!add->isEnabled());
        QTest::keyClick(field, Qt::Key_Return);
        // Makes sure that the request has arrived and is being held before it is released below.
        QTRY_COMPARE(hub.requests(QStringLiteral("POST /api/vl/emails/main")).size(), 1);

        QVERIFY(hub.release(QStringLiteral("make main")));
        auto *section = pane->findChild<EmailsSection *>();
        QTRY_VERIFY_WITH_TIMEOUT(!section->busy(), 20000);
        QVERIFY(hub.requests(QStringLiteral("POST /api/vl/emails")).isEmpty());
        // The Return that was ignored leaves the text alone, and the address can be added now that
        // the button is back.
        QCOMPARE(field->text(), QStringLiteral("choir@riverside.example"));
        QVERIFY(add->isEnabled());
    }

    void makeMainAndRemove()
    {
        ModelRig rig;
        auto pane = openPane(rig);
        // Changes the main address first: the second half removes the old one, which has a remove
        // button only once it is no longer main.
        row(pane.get(), music)->findChild<QPushButton *>(QStringLiteral("makeMain"))->click();
        QTRY_VERIFY(shown(row(pane.get(), music), QStringLiteral("mainBadge")));
        QCOMPARE(hub.requests(QStringLiteral("POST /api/vl/emails/main")).first().json.toObject(),
                 (QJsonObject{{QStringLiteral("email"), music}}));
        QVERIFY(shown(row(pane.get(), clerk), QStringLiteral("removeEmail")));
        // The profile is compared both in memory and as loaded from its file, so the change must
        // have been saved too.
        QCOMPARE(rig.model().profile().email, music);
        QCOMPARE(Profile::load().email, music);

        // The address goes with this one click; no question comes in between.
        row(pane.get(), clerk)->findChild<QToolButton *>(QStringLiteral("removeEmail"))->click();
        QTRY_COMPARE(shownAddresses(pane.get()), QStringList{music});
        QCOMPARE(hub.requests(QStringLiteral("POST /api/vl/emails/remove")).first().json.toObject(),
                 (QJsonObject{{QStringLiteral("email"), clerk}}));
    }

    // The add row is offered below ten addresses; every entry flagged main has the badge.
    void addRowAndBadgesFollowTheAccount_data()
    {
        // "mains" counts from the first address: with 3 addresses and 2 mains, a0 and a1 are
        // flagged and a2 is not.
        QTest::addColumn<int>("addresses");
        QTest::addColumn<int>("mains");
        QTest::addColumn<bool>("addRow");
        QTest::newRow("none") << 0 << 0 << true;
        QTest::newRow("nine") << 9 << 1 << true;
        // Ten is the limit, so the row for a new address goes away at exactly this count, while
        // nine still has it.
        QTest::newRow("ten") << 10 << 1 << false;
        // The pane does not choose between two flagged entries; it shows what the hub sent.
        QTest::newRow("two flagged main") << 3 << 2 << true;
        QTest::newRow("none flagged main") << 3 << 0 << true;
    }
    void addRowAndBadgesFollowTheAccount()
    {
        QFETCH(int, addresses);
        QFETCH(int, mains);
        QFETCH(bool, addRow);
        ModelRig rig;
        auto pane = openPane(rig);
        QJsonArray emails;
        for (int i = 0; i < addresses; ++i)
            emails.append(QJsonObject{{"email", QStringLiteral("a%1@riverside.example").arg(i)}, {"main", i < mains}});
        hub.setAnswer(QStringLiteral("GET /api/vl/account"),
                      answer(200, QJsonObject{{"emails", emails}, {"devices", QJsonArray()}}));
        pane->load();
        // None of the table's counts is two, the number of addresses shown before, so this cannot
        // succeed on the old rows.
        QTRY_COMPARE(shownAddresses(pane.get()).size(), addresses);
        QCOMPARE(shown(pane.get(), QStringLiteral("newEmail")), addRow);
        for (int i = 0; i < addresses; ++i) {
            const QWidget *entry = row(pane.get(), QStringLiteral("a%1@riverside.example").arg(i));
            QCOMPARE(shown(entry, QStringLiteral("mainBadge")), i < mains);
            // The button is the exact opposite of the badge, so each row shows one of the two.
            QCOMPARE(shown(entry, QStringLiteral("makeMain")), i >= mains);
        }
    }

    // One table for the load and for an e-mail operation: what the hub answers, what the line shows.
    void failures_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QJsonObject>("hubAnswer");
        QTest::addColumn<QString>("text"); // empty: none
        QTest::addColumn<QString>("color");
        QTest::addColumn<bool>("signedOut");
        const QString notYet = QStringLiteral("Available after the next update.");
        const QString unreachable = QStringLiteral("Cannot reach 127.0.0.1. Is the internet connected?");
        // Each answer is tried for the load and for adding an address, which makes ten rows and
        // proves that the line depends on the answer and not on the operation.
        for (const char *operation : {"load", "add"}) {
            const QByteArray name(operation);
            // The hub refuses the token itself, so the Mac is signed out and there is no line left
            // to show a text.
            QTest::addRow("%s: 403", name.constData())
                << QString::fromLatin1(operation) << answer(403) << QString() << QString() << true;
            // A 404 with this detail means that the hub does not know the route, which is no fault
            // of the user: the text is calmer and its colour secondary.
            QTest::addRow("%s: missing route", name.constData())
                << QString::fromLatin1(operation)
                << answer(404, QJsonObject{{QStringLiteral("detail"), QStringLiteral("Not Found")}}) << notYet
                << QStringLiteral("secondary") << false;
            // The body is HTML, as a proxy might send it; only the status number reaches the text.
            QTest::addRow("%s: server error", name.constData())
                << QString::fromLatin1(operation)
                << QJsonObject{{QStringLiteral("status"), 500}, {QStringLiteral("body"), QStringLiteral("<html>down</html>")}}
                << QStringLiteral("Server error 500.") << QStringLiteral("red") << false;
            // The text follows from the status 422 alone, so the load shows it as well, although
            // it sent no address.
            QTest::addRow("%s: refused address", name.constData())
                << QString::fromLatin1(operation) << answer(422) << QStringLiteral("That doesn't look like an e-mail address.")
                << QStringLiteral("red") << false;
            // The hub closes the connection without an answer, which reads the same as a server
            // that cannot be reached.
            QTest::addRow("%s: unreachable", name.constData())
                << QString::fromLatin1(operation) << QJsonObject{{QStringLiteral("drop"), true}} << unreachable
                << QStringLiteral("red") << false;
        }
    }
    void failures()
    {
        QFETCH(QString, operation);
        QFETCH(QJsonObject, hubAnswer);
        QFETCH(QString, text);
        QFETCH(QString, color);
        QFETCH(bool, signedOut);
        ModelRig rig;
        auto pane = openPane(rig);
        // The account is on screen before anything fails, so the checks below can tell whether a
        // failure takes it away.
        QTRY_COMPARE(shownAddresses(pane.get()), (QStringList{clerk, music}));
        auto *field = pane->findChild<QLineEdit *>(QStringLiteral("newEmail"));
        const QString typed = QStringLiteral("choir@riverside.example");
        field->setText(typed);
        const bool load = operation == QLatin1String("load");
        const QString route = load ? QStringLiteral("GET /api/vl/account") : QStringLiteral("POST /api/vl/emails");
        // Set after the first load, which therefore still gets the usual answer.
        hub.setAnswer(route, hubAnswer);
        // From here on, a request on the route can only come from the operation under test.
        hub.clearRequests();
        if (load) {
            pane->load();
        } else {
            auto *add = pane->findChild<QPushButton *>(QStringLiteral("addEmail"));
            // The button follows the text in the field; a click before it is enabled would do
            // nothing.
            QTRY_VERIFY(add->isEnabled());
            add->click();
        }
        // Qt sends a GET again once when the connection closes unanswered.
        QTRY_VERIFY(!hub.requests(route).isEmpty());

        if (signedOut) {
            // The sign-out follows from the answer, so it has to be awaited; the token's removal
            // is then checked at once.
            QTRY_VERIFY(!rig.model().profile().setupDone);
            QVERIFY(!KeychainTesting::get(Keychain::Item::deviceToken));
            // The pane drops what it held of the congregation it left.
            QTRY_VERIFY(!pane->findChild<QWidget *>(QStringLiteral("emailsSection")));
            QVERIFY(!rig.model().hubAccount()->account());
            // The label itself is gone with the rest, which is why this tests the pointer and not
            // whether it is hidden.
            QVERIFY(!problem(pane.get()));
            QVERIFY(shown(pane.get(), QStringLiteral("signOut")));
            return;
        }
        QTRY_VERIFY(!problem(pane.get())->isHidden());
        QCOMPARE(problem(pane.get())->text(), text);
        // Plain text shows characters such as < as they are, where a label left to guess might
        // take them for markup.
        QCOMPARE(problem(pane.get())->textFormat(), Qt::PlainText);
        QCOMPARE(problem(pane.get())->property("colorRole").toString(), color);
        // The shown account stays, the field keeps its text, the buttons work again.
        QCOMPARE(shownAddresses(pane.get()), (QStringList{clerk, music}));
        QCOMPARE(field->text(), typed);
        QTRY_VERIFY(pane->findChild<QPushButton *>(QStringLiteral("addEmail"))->isEnabled());
        QVERIFY(rig.model().profile().setupDone);
        // Neither the earlier load nor the failed operation has written an address to the saved
        // profile.
        QCOMPARE(Profile::load().email, QString());

        // The next success clears the line.
        hub.clearAnswers();
        // With the set answers cleared, the hub answers as usual again and this load succeeds.
        pane->load();
        QTRY_VERIFY(problem(pane.get())->isHidden());
    }

    void signOutAfterConfirmation()
    {
        ModelRig rig;
        auto pane = openPane(rig);
        // Starts with a failure on screen, so that the sign-out further down has a problem line to
        // take away.
        hub.setAnswer(QStringLiteral("GET /api/vl/account"), answer(500));
        pane->load();
        QTRY_COMPARE(labelText(pane.get(), QStringLiteral("accountProblem")), QStringLiteral("Server error 500."));
        hub.clearAnswers();
        pane->findChild<QPushButton *>(QStringLiteral("signOut"))->click();
        auto *box = pane->findChild<QMessageBox *>(QStringLiteral("signOutConfirmation"));
        QVERIFY(box);
        QCOMPARE(box->text(), QStringLiteral("Sign this Mac out of Riverside?"));
        // The question contains the congregation's name, which must appear as typed and not be
        // read as markup.
        QCOMPARE(box->textFormat(), Qt::PlainText);
        QCOMPARE(
            box->informativeText(),
            QStringLiteral("It stops publishing meetings until it is connected again (with a code from Add device on another "
                           "Mac, or e-mailed). The API key stays."));
        // Cancel changes nothing.
        box->button(QMessageBox::Cancel)->click();
        // Gives a sign-out that came late the time to show itself before the profile is checked.
        QTest::qWait(100);
        QVERIFY(rig.model().profile().setupDone);
        // Return and Escape never sign out.
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
            // The previous box has to be gone first, or the lookup after the click could find the
            // old one.
            QTRY_VERIFY(!pane->findChild<Confirmation *>(QStringLiteral("signOutConfirmation")));
            pane->findChild<QPushButton *>(QStringLiteral("signOut"))->click();
            auto *asked = pane->findChild<Confirmation *>(QStringLiteral("signOutConfirmation"));
            QTRY_VERIFY(asked && asked->isVisible());
            // The key goes to the widget that has the focus, as it would from a keyboard, or to
            // the box itself when nothing in it has.
            QTest::keyClick(asked->focusWidget() ? asked->focusWidget() : asked, key);
            QTRY_VERIFY(!pane->findChild<Confirmation *>(QStringLiteral("signOutConfirmation")));
            QVERIFY(rig.model().profile().setupDone);
        }

        // Stored just before the sign-out, so that the check below proves the API key outlives the
        // device token.
        ModelTesting::storeSecret(Keychain::Item::apiKey, StandinHub::validKey());
        pane->findChild<QPushButton *>(QStringLiteral("signOut"))->click();
        box = pane->findChild<QMessageBox *>(QStringLiteral("signOutConfirmation"));
        QTRY_VERIFY(box);
        box->findChild<QPushButton *>(QStringLiteral("confirmSignOut"))->click();
        // Profile and token are checked straight after the click: the sign-out itself does not
        // wait for the event loop. The pane catches up later, hence the QTRY that follows.
        QVERIFY(!rig.model().profile().setupDone);
        QVERIFY(!KeychainTesting::get(Keychain::Item::deviceToken));
        QCOMPARE(KeychainTesting::get(Keychain::Item::apiKey), std::optional<QString>(StandinHub::validKey()));
        QTRY_VERIFY(!pane->findChild<QWidget *>(QStringLiteral("emailsSection")));
        QVERIFY(!rig.model().hubAccount()->account());
        QVERIFY(!problem(pane.get()));
        QVERIFY(pane->findChild<QLabel *>(QStringLiteral("factName"))->isVisible());

        // Joined again while the pane is open: a fresh account is loaded, nothing of the old one shows.
        hub.clearRequests();
        QVERIFY(ModelTesting::joinAsSeeded(rig.model()));
        QTRY_COMPARE(hub.requests(QStringLiteral("GET /api/vl/account")).size(), 1);
        QTRY_COMPARE(shownAddresses(pane.get()), (QStringList{clerk, music}));
    }

    void emptyNameInTheConfirmation()
    {
        Profile profile = Profile::load();
        profile.name.clear();
        profile.save();
        ModelRig rig;
        auto pane = openPane(rig);
        // Calls the method that asks the question directly, without going through the button.
        pane->confirmSignOut();
        QCOMPARE(pane->findChild<QMessageBox *>(QStringLiteral("signOutConfirmation"))->text(),
                 QStringLiteral("Sign this Mac out of ?"));
    }

    void signOutDisabledDuringAMeeting()
    {
        ModelRig rig;
        auto pane = openPane(rig);
        auto *signOut = pane->findChild<QPushButton *>(QStringLiteral("signOut"));
        QVERIFY(signOut->isEnabled());
        // The engine has to be running before its status can report a meeting, so it is started
        // and awaited first.
        rig.engine().start(rig.model().engineEnvironment());
        WAIT_RUNNING(rig.engine());
        StandinEngine::setBehaviour(
            {{QStringLiteral("status_patch"),
              QJsonObject{{QStringLiteral("pipeline"), QJsonObject{{QStringLiteral("running"), true}}}}}});
        QTRY_VERIFY_WITH_TIMEOUT(rig.model().meetingRunning(), 20000);
        QTRY_VERIFY(!signOut->isEnabled());
        // The congregation's address is locked during a meeting too, and its tooltip gives the
        // reason.
        auto *change = pane->findChild<QPushButton *>(QStringLiteral("changeSlug"));
        QVERIFY(!change->isEnabled());
        QVERIFY(change->toolTip().contains(QStringLiteral("Change it after the meeting.")));
        // Without the patch the engine reports no meeting any more, and both buttons must recover
        // without the pane being opened again.
        StandinEngine::setBehaviour({});
        QTRY_VERIFY_WITH_TIMEOUT(signOut->isEnabled(), 20000);
        QVERIFY(change->toolTip().contains(QStringLiteral("Choose another address for your congregation's page")));
    }

    // A first load whose answer cannot be taken ends in its failure, never in "Loading…" for good:
    // an answer that trickles in fails at the request's deadline as unreachable.
    void firstLoadThatFailsShowsWhy_data()
    {
        QTest::addColumn<QJsonObject>("hubAnswer");
        QTest::addColumn<QString>("text");
        const QString unreadable = QStringLiteral("The server sent an answer Vorlune can't read. Try again later.");
        QJsonArray emails;
        // The "<=" makes the list one entry longer than the limit, the smallest list that has to
        // be refused.
        for (qsizetype i = 0; i <= InputLimits::hubListEntries; ++i)
            emails.append(QJsonObject{{QStringLiteral("email"), QStringLiteral("member%1@riverside.example").arg(i)}});
        // The body has 202 bytes and comes one at a time every 0.25 s, about 50 s in all. Data
        // keeps arriving, so only a deadline for the whole request can end it, not a limit on
        // silence.
        QTest::newRow("trickling") << QJsonObject{{QStringLiteral("status"), 200},
                                                  {QStringLiteral("body"), QString(200, u' ') + QStringLiteral("{}")},
                                                  {QStringLiteral("trickle"),
                                                   QJsonObject{{QStringLiteral("bytes"), 1}, {QStringLiteral("every"), 0.25}}}}
                                   << QStringLiteral("Cannot reach 127.0.0.1. Is the internet connected?");
        // The status says success but the body is no JSON, so the answer counts as unreadable and
        // not as a server error.
        QTest::newRow("not JSON")
            << QJsonObject{{QStringLiteral("status"), 200}, {QStringLiteral("body"), QStringLiteral("<html>ok</html>")}}
            << unreadable;
        QTest::newRow("too many addresses") << answer(200, QJsonObject{{QStringLiteral("emails"), emails}}) << unreadable;
    }

    void firstLoadThatFailsShowsWhy()
    {
        QFETCH(QJsonObject, hubAnswer);
        QFETCH(QString, text);
        // The request's 60 s deadline becomes 6 s.
        TimeScale::setFactor(0.1);
        // A failing QCOMPARE returns from the function at once; the guard sets the factor back
        // even then, so later tests keep their normal times.
        const auto restore = qScopeGuard([] { TimeScale::setFactor(1); });
        hub.setAnswer(QStringLiteral("GET /api/vl/account"), hubAnswer);
        ModelRig rig;
        // Does not wait for the account, which in these cases never arrives.
        auto pane = openPane(rig, false);
        QTRY_VERIFY_WITH_TIMEOUT(!problem(pane.get())->isHidden(), 30000);
        QCOMPARE(problem(pane.get())->text(), text);
        // The failure must also end the progress, both that of the pane and that of the e-mail
        // section.
        QVERIFY(!shown(pane.get(), QStringLiteral("accountLoading")));
        QVERIFY(!shown(pane.get(), QStringLiteral("emailsLoading")));
        QVERIFY(shownAddresses(pane.get()).isEmpty());
    }

    // The question was asked before the meeting started: its button is disabled while the meeting
    // runs, and the meeting goes on.
    void signOutConfirmedDuringAMeetingDoesNothing()
    {
        ModelRig rig;
        auto pane = openPane(rig);
        rig.engine().start(rig.model().engineEnvironment());
        WAIT_RUNNING(rig.engine());
        // Remembered so that the end of the test can show that the engine was not launched again.
        const qsizetype launchesBefore = StandinEngine::launches().size();
        // The question is opened while no meeting runs, because the button would be disabled
        // afterwards.
        pane->findChild<QPushButton *>(QStringLiteral("signOut"))->click();
        QMessageBox *box = nullptr;
        QTRY_VERIFY((box = pane->findChild<QMessageBox *>(QStringLiteral("signOutConfirmation"))) != nullptr);
        StandinEngine::setBehaviour(
            {{QStringLiteral("status_patch"),
              QJsonObject{{QStringLiteral("pipeline"), QJsonObject{{QStringLiteral("running"), true}}}}}});
        auto *confirm = box->findChild<QPushButton *>(QStringLiteral("confirmSignOut"));
        // The button starts out enabled, so its change below is due to the meeting.
        QVERIFY(confirm->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(rig.model().meetingRunning(), 20000);
        QTRY_VERIFY(!confirm->isEnabled());
        // The click goes to a disabled button and must have no effect: the box stays open and the
        // Mac stays connected.
        QTest::mouseClick(confirm, Qt::LeftButton);
        QVERIFY(pane->findChild<QMessageBox *>(QStringLiteral("signOutConfirmation")));
        // Cancelling still works during a meeting, so the question cannot get stuck on screen.
        box->findChild<QPushButton *>(QStringLiteral("cancel"))->click();
        QTRY_VERIFY(!pane->findChild<QMessageBox *>(QStringLiteral("signOutConfirmation")));
        QVERIFY(rig.model().profile().setupDone);
        QCOMPARE(rig.model().hubAccount()->link(), HubAccount::Link::joined);
        QCOMPARE(KeychainTesting::get(Keychain::Item::deviceToken), std::optional<QString>(StandinHub::seededToken()));
        // Leaves time for a restart of the engine that should not happen, before the launches are
        // counted again.
        QTest::qWait(200);
        QCOMPARE(StandinEngine::launches().size(), launchesBefore);
        // The behaviour is set through a static function and does not end with this test's rig, so
        // it is put back here.
        StandinEngine::setBehaviour({});
    }

    // A slug save waiting for the hub keeps "Sign this Mac out…" disabled: its answer would be lost.
    void signOutWaitsForASlugSave()
    {
        ModelRig rig;
        auto pane = openPane(rig);
        auto *signOut = pane->findChild<QPushButton *>(QStringLiteral("signOut"));
        QVERIFY(signOut->isEnabled());
        // Holding the answer keeps the save open for as long as the test needs to look at the
        // button.
        hub.setAnswer(QStringLiteral("POST /api/vl/slug"), {{QStringLiteral("hold"), QStringLiteral("slug save")}});
        auto *link = pane->findChild<ListenerLinkSection *>();
        // Opens the field for editing; the new slug is put in afterwards and then saved, in the
        // order a user would do it.
        link->change();
        pane->findChild<QLineEdit *>(QStringLiteral("slugField"))->setText(QStringLiteral("hillside"));
        link->save();
        // Once the hub has the request, the save is certainly waiting for its answer and the
        // button must be off.
        QTRY_COMPARE(hub.requests(QStringLiteral("POST /api/vl/slug")).size(), 1);
        QTRY_VERIFY(!signOut->isEnabled());
        QVERIFY(hub.release(QStringLiteral("slug save")));
        // The answer was not lost: the new slug reaches the profile, and after that signing out is
        // offered again.
        QTRY_COMPARE_WITH_TIMEOUT(rig.model().profile().slug, QStringLiteral("hillside"), 20000);
        QTRY_VERIFY(signOut->isEnabled());
    }

    // A slug save answered after a sign-out and a new join shows nothing and stores nothing: the
    // link of the new session is the one it joined with.
    void slugSaveAnsweredAfterASignOutAndAJoin()
    {
        ModelRig rig;
        auto pane = openPane(rig);
        hub.setAnswer(QStringLiteral("POST /api/vl/slug"), {{QStringLiteral("hold"), QStringLiteral("slug save")}});
        auto *link = pane->findChild<ListenerLinkSection *>();
        link->change();
        pane->findChild<QLineEdit *>(QStringLiteral("slugField"))->setText(QStringLiteral("hillside"));
        link->save();
        // The hub must have the request before the sign-out; otherwise the save might never be
        // sent and there would be no late answer to test.
        QTRY_COMPARE_WITH_TIMEOUT(hub.requests(QStringLiteral("POST /api/vl/slug")).size(), 1, 20000);
        rig.model().signOut();
        QVERIFY(ModelTesting::joinAsSeeded(rig.model()));
        // Released only after the new join, so that the answer to the old session's request
        // arrives in the new one.
        QVERIFY(hub.release(QStringLiteral("slug save")));
        QTRY_VERIFY_WITH_TIMEOUT(pane->findChild<ListenerLinkSection *>(), 20000);
        // The section is looked up again, since the pane drops its sections on signing out and
        // makes new ones for the new session.
        auto *newLink = pane->findChild<ListenerLinkSection *>();
        // The held request has been answered by the time the hub's state names the slug it took.
        QTRY_COMPARE_WITH_TIMEOUT(hub.state().value(QStringLiteral("slug")).toString(), QStringLiteral("hillside"), 20000);
        // The hub has answered, but the app may not have read it yet; this gives the late answer
        // time to do harm if it could.
        QTest::qWait(300);
        // isVisibleTo() asks whether the label would show along with its section, whatever the
        // state of the window.
        QVERIFY(!newLink->findChild<QWidget *>(QStringLiteral("slugSaved"))->isVisibleTo(newLink));
        QVERIFY(!newLink->findChild<QWidget *>(QStringLiteral("slugProblem"))->isVisibleTo(newLink));
        // The hub has taken "hillside", yet the profile keeps "riverside" both in memory and in
        // its file, because the answer belonged to the session that ended.
        QCOMPARE(rig.model().profile().slug, QStringLiteral("riverside"));
        QCOMPARE(Profile::load().slug, QStringLiteral("riverside"));
    }

    // The pane closes while the hub is still answering: the change runs to its end all the same,
    // and the profile follows the main address the hub now names.
    void paneGoneBeforeTheAnswer()
    {
        // The delay leaves a second in which the pane can be closed before the answer comes.
        hub.setAnswer(QStringLiteral("POST /api/vl/emails/main"), {{QStringLiteral("delay"), 1.0}});
        ModelRig rig;
        auto pane = openPane(rig);
        QTRY_VERIFY(row(pane.get(), music));
        row(pane.get(), music)->findChild<QPushButton *>(QStringLiteral("makeMain"))->click();
        // Waits until the request has arrived, so that closing the pane cannot stop it from being
        // sent.
        QTRY_COMPARE(hub.requests(QStringLiteral("POST /api/vl/emails/main")).size(), 1);
        // Destroys the pane and its sections while the answer is outstanding; the rig and its
        // model live on.
        pane.reset();
        // The hub has made the change: its state names the new main address.
        QTRY_VERIFY_WITH_TIMEOUT(hub.state()
                                     .value(QStringLiteral("emails"))
                                     .toArray()
                                     .contains(QJsonObject{{QStringLiteral("email"), music}, {QStringLiteral("main"), true}}),
                                 20000);
        // With no pane left, the profile can only be updated by the model's side, so the change
        // must not depend on the widget that started it.
        QTRY_COMPARE_WITH_TIMEOUT(rig.model().profile().email, music, 20000);
        QCOMPARE(Profile::load().email, music);
        QVERIFY(rig.model().profile().setupDone);
    }
};

VORLUNE_WIDGET_TEST_MAIN(TestCongregationSettings)
#include "tst_congregationsettings.moc"
