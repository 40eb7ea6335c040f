// The first-run flow against the stand-in hub and engine with the real keyring: where it resumes,
// both step lists walked to the end, and the sign-in step's two ways, its errors and a Keychain
// that refuses the token.

#include "CardTesting.h"
#include "FlowWindow.h"
#include "KeyboardWalk.h"
#include "KeychainTesting.h"
#include "PaneWorld.h"
#include "RunTask.h"
#include "StandinHub.h"
#include "TestEnvironment.h"
#include "base/Preferences.h"
#include "base/TimeScale.h"
#include "core/HubAccount.h"
#include "core/OnboardingProgress.h"
#include "hub/client/VendorAPI.h"
#include "system/LoginItem.h"
#include "ui/onboarding/ChoiceCard.h"
#include "ui/onboarding/OnboardingFooter.h"
#include "ui/onboarding/OnboardingView.h"
#include "ui/onboarding/SignInStep.h"
#include "ui/onboarding/StepTitle.h"
#include "ui/shared/DownloadBar.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QtTest>

using namespace CardTesting;
using namespace ModelTesting;
using Step = OnboardingFlow::Step;

Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(QList<PackageStatus>)

namespace {
// A missing item and an item holding an empty string are separate starting states, because code
// that only asks whether the item exists would take the empty one for a signed-in computer.
enum class Token { missing, empty, present };

void storeToken(Token token)
{
    if (token == Token::missing)
        KeychainTesting::remove(Keychain::Item::deviceToken);
    else
        QVERIFY(
            KeychainTesting::set(Keychain::Item::deviceToken, token == Token::empty ? QString() : StandinHub::seededToken()));
}

// The placeholder lets an unset preference be compared as a plain string, and it cannot be
// mistaken for a step name when a comparison fails and prints both sides.
QString storedStep()
{
    return Preferences::onboardingStep.isSet() ? Preferences::onboardingStep.value() : QStringLiteral("(none)");
}

// Reads as empty both for a missing item and for an empty one, so tests that check isEmpty()
// accept either.
QString deviceToken()
{
    return KeychainTesting::get(Keychain::Item::deviceToken).value_or(QString());
}

// The token the hub gave its newest computer.
QString newestHubToken(const StandinHub &hub)
{
    // Relies on the hub appending new computers, so the last entry is the newest. The answer
    // changes with each redeemed code; a test that needs an earlier token must keep a copy before
    // the next one is redeemed.
    const QJsonArray devices = hub.state().value(QStringLiteral("devices")).toArray();
    return devices.last().toObject().value(QStringLiteral("token")).toString();
}

// Whether the hub has disconnected the computer that holds `token`.
bool revokedAtHub(const StandinHub &hub, const QString &token)
{
    // The state is read anew on each call, which is what lets the QTRY macros poll this function
    // until the hub has handled a disconnection.
    for (const QJsonValue device : hub.state().value(QStringLiteral("devices")).toArray()) {
        if (device[QStringLiteral("token")].toString() == token)
            return device[QStringLiteral("revoked")].toBool();
    }
    // A token the hub does not list counts as not revoked, so a true result also proves that the
    // hub knows the computer.
    return false;
}

// Disconnected computers stay in the hub's list with a flag, so they are counted too. A rise by
// one means that one more code was redeemed, whatever became of the computer afterwards.
qsizetype hubDevices(const StandinHub &hub)
{
    return hub.state().value(QStringLiteral("devices")).toArray().size();
}

// Sends the text key by key, so the field regroups the code after each character as it does for a
// person typing. Text goes in at the cursor, so a second call carries on where the first stopped.
void typeCode(SignInStep *step, const QString &text)
{
    step->codeField()->setFocus();
    QTest::keyClicks(step->codeField(), text);
}
}

// One hub serves the whole run. Tests with a local hub leave this one idle, and init() points the
// app back to it before the next row.
class TestOnboarding : public QObject {
    Q_OBJECT

    StandinHub hub;

private Q_SLOTS:
    void initTestCase() { START_PANE_WORLD(hub, 0.05); }

    // QtTest runs this before every test function and every data row. The resets stand here and
    // not at the end of the tests because a failed check returns at once and would skip any
    // tidying up after it.
    void init()
    {
        PaneWorld::fresh(hub);
        QFile::remove(LoginItem::entryPath());
        // A test that failed while keychain writes were refused would otherwise break each later
        // test that stores a token.
        Keychain::failWritesForTests(false);
        // A test's own hub ends with the test, so the address must not be left pointing at it.
        VendorAPI::setAddressForTests(hub.url());
    }

    // Stored step x device token x own-key preference, as the flow reads them when it is created.
    void resumes_data()
    {
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<Token>("token");
        QTest::addColumn<bool>("ownKey");
        QTest::addColumn<Step>("step");
        // QtTest compares the type of each value with its column, so an unset step needs a
        // variable of the column's exact type; a bare std::nullopt would not match.
        const std::optional<QString> none;
        const auto stored = [](const char *text) { return std::optional<QString>(QString::fromLatin1(text)); };
        QTest::newRow("nothing, no token") << none << Token::missing << false << Step::welcome;
        QTest::newRow("microphone, token") << stored("microphone") << Token::present << false << Step::microphone;
        // An empty token counts as signed out: the stored step is ignored and the flow starts at
        // sign-in.
        QTest::newRow("microphone, empty token") << stored("microphone") << Token::empty << false << Step::welcome;
        QTest::newRow("microphone, no token") << stored("microphone") << Token::missing << false << Step::welcome;
        // With a token there is nothing left to do on the welcome step, so the flow moves on to
        // languages even though welcome was stored.
        QTest::newRow("welcome, token") << stored("welcome") << Token::present << false << Step::languages;
        QTest::newRow("nothing, token") << none << Token::present << true << Step::languages;
        // The match is case-sensitive: "Claude" is not "claude", so even with an own key it is an
        // unknown step and falls back to languages.
        QTest::newRow("unknown, token") << stored("Claude") << Token::present << true << Step::languages;
        QTest::newRow("claude, own key, token") << stored("claude") << Token::present << true << Step::claude;
        // The token is decisive before the step: a step that is valid for this list still gives
        // way to sign-in.
        QTest::newRow("claude, own key, empty token") << stored("claude") << Token::empty << true << Step::welcome;
        // The claude step belongs to the own-key list only. The same stored text that resumes
        // there in the own-key row falls back to languages here.
        QTest::newRow("claude, credit, token") << stored("claude") << Token::present << false << Step::languages;
    }
    void resumes()
    {
        QFETCH(std::optional<QString>, stored);
        QFETCH(Token, token);
        QFETCH(bool, ownKey);
        QFETCH(Step, step);
        // Everything the flow reads is stored before the FlowWindow exists; set later, it would
        // not affect where the flow starts.
        if (stored)
            Preferences::onboardingStep.set(*stored);
        Preferences::onboardingOwnKey.set(ownKey);
        storeToken(token);
        ModelRig rig;
        FlowWindow flow(rig.model());
        QCOMPARE(flow.view->step(), step);
        // The own-key choice is taken from the preference even when the flow falls back to the
        // welcome step.
        QCOMPARE(flow.view->ownKey(), ownKey);
        // Showing the flow writes nothing.
        QCOMPARE(storedStep(), stored.value_or(QStringLiteral("(none)")));
        QVERIFY(flow.view->content()->isVisible());
        // Languages has no Back although welcome comes before it, since a signed-in computer does
        // not return to sign-in.
        QCOMPARE(flow.view->backButton()->isVisible(), step != Step::welcome && step != Step::languages);
        // The sign-in step brings its own buttons, so the main button stays hidden there.
        QCOMPARE(flow.view->mainButton()->isVisible(), step != Step::welcome);
    }

    // From languages to the end of each list: Back, the main button's title and state, the
    // preferences on each move, and finishing.
    void walksToTheEnd_data()
    {
        QTest::addColumn<bool>("ownKey");
        QTest::addColumn<bool>("loginItemWasOn");
        QTest::newRow("credit") << false << false;
        QTest::newRow("own key") << true << false;
        // Covers finishing on a computer where the login entry exists already and must be left
        // exactly as it is.
        QTest::newRow("credit, login item already on") << false << true;
    }
    void walksToTheEnd()
    {
        QFETCH(bool, ownKey);
        QFETCH(bool, loginItemWasOn);
        storeToken(Token::present);
        Preferences::onboardingStep.set(QStringLiteral("languages"));
        Preferences::onboardingOwnKey.set(ownKey);
        QByteArray entry;
        if (loginItemWasOn) {
            LoginItem::set(true);
            QFile file(LoginItem::entryPath());
            QVERIFY(file.open(QIODevice::Append));
            // A marker that LoginItem would not write itself. If finishing wrote the entry again,
            // this text would be lost and the byte comparison at the end would fail.
            file.write("X-Vorlune-Test=kept\n");
            file.close();
            // The entry must still count as on with the extra text in it, or finishing would have
            // a reason to write it again.
            QVERIFY(LoginItem::isOn());
            file.open(QIODevice::ReadOnly);
            entry = file.readAll();
        }
        ModelRig rig;
        AppModel &model = rig.model();
        FlowWindow flow(model);
        OnboardingView &view = *flow.view;
        // The same two buttons serve all the steps, so these pointers stay good for the whole walk
        // while title, state and visibility change.
        QPushButton *main = view.mainButton();
        QPushButton *back = view.backButton();

        // Languages: no Back; Continue needs a speaker and a target language.
        QCOMPARE(view.step(), Step::languages);
        QVERIFY(!back->isVisible());
        QCOMPARE(main->text(), QStringLiteral("Continue"));
        QVERIFY(main->isEnabled());
        // profile() is copied, changed and handed back through setProfile(), so the button has to
        // follow the model's change and not a click in the step.
        Profile profile = model.profile();
        profile.targets.clear();
        model.setProfile(profile);
        QTRY_VERIFY(!main->isEnabled());
        profile.targets = {QStringLiteral("fr")};
        model.setProfile(profile);
        QTRY_VERIFY(main->isEnabled());

        // Microphone (Return, with no button focused, presses the main button), and Back from it;
        // each move writes the step and saves the profile.
        KeyboardWalk::type(&flow.window, Qt::Key_Return);
        QTRY_COMPARE(view.step(), Step::microphone);
        QCOMPARE(storedStep(), QStringLiteral("microphone"));
        // Proves that the move itself wrote the profile to disk, well before set-up is finished.
        QVERIFY(QFile::exists(AppPaths::support() + QStringLiteral("/profile.json")));
        QTRY_VERIFY(back->isVisible());
        // The title depends on whether the step is the last. Microphone ends the credit list, so
        // it reads Open Vorlune there; with an own key the claude step still follows, so it reads
        // Continue.
        QTRY_COMPARE(main->text(), ownKey ? QStringLiteral("Continue") : QStringLiteral("Open Vorlune"));
        QVERIFY(main->isEnabled());
        back->click();
        QCOMPARE(view.step(), Step::languages);
        QCOMPARE(storedStep(), QStringLiteral("languages"));
        // click() works on a hidden button as long as it is enabled, so this reaches the view,
        // which has to refuse to go back past languages by itself.
        back->click();
        QCOMPARE(view.step(), Step::languages);
        main->click();
        QCOMPARE(view.step(), Step::microphone);

        if (ownKey) {
            // The key step: Open Vorlune only once the key passed its check.
            main->click();
            QCOMPARE(view.step(), Step::claude);
            QCOMPARE(storedStep(), QStringLiteral("claude"));
            QTRY_COMPARE(main->text(), QStringLiteral("Open Vorlune"));
            QVERIFY(!main->isEnabled());
            // Return presses the main button, so it must do nothing while that button is disabled;
            // otherwise set-up could be finished without a checked key.
            KeyboardWalk::type(&flow.window, Qt::Key_Return);
            QCOMPARE(view.step(), Step::claude);
            QVERIFY(!model.profile().setupDone);
            // The key goes straight through the model, not through the step's field. The button
            // must come alive from the model's state alone.
            const TaskOutcome<Outcome<>> saved = runTask(model.saveKey(StandinHub::validKey()));
            QVERIFY(saved.finished);
            QVERIFY(saved.value->isDone());
            QTRY_VERIFY(main->isEnabled());
            // Leaving the step and coming back shows that the accepted key is remembered: the
            // button is enabled again without a second save.
            back->click();
            QCOMPARE(view.step(), Step::microphone);
            main->click();
            QTRY_VERIFY(main->isEnabled());
        }
        // Both lists arrive here, credit on the microphone step and own key on the claude step.
        QVERIFY(view.isLast());

        // Finishing, pressed twice: set-up is finished once.
        int profileChanges = 0;
        // Connected only now, so the profile changes made during the walk are not counted. What
        // follows may raise the signal once.
        connect(&model, &AppModel::profileChanged, this, [&profileChanges] { ++profileChanges; });
        QTest::mouseClick(main, Qt::LeftButton);
        QTest::mouseClick(main, Qt::LeftButton);
        // Calls the view directly as well, so the guard against finishing twice has to sit in the
        // view and not just in the button's state.
        view.next();
        QVERIFY(model.profile().setupDone);
        QCOMPARE(profileChanges, 1);
        // Finishing clears both preferences, so no half-done flow is left to resume.
        QVERIFY(!Preferences::onboardingStep.isSet());
        QVERIFY(!Preferences::onboardingOwnKey.isSet());
        // Holds in all rows: finishing turns the login item on where it was off, and leaves it on
        // where it was on.
        QVERIFY(LoginItem::isOn());
        if (loginItemWasOn) {
            QFile file(LoginItem::entryPath());
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), entry);
        }
        // Loads from disk, because the check above only proves the model's copy in memory.
        QCOMPARE(Profile::load().setupDone, true);
    }

    // E-mail sign-in: the code asked for, typed as mailed in lower case without the hyphen,
    // redeemed; the token is kept, the profile filled, the church handed to the engine.
    void emailSignIn()
    {
        // The engine has to be running in this test, since the last check looks for the church
        // name in what was posted to it.
        seedReady();
        ModelRig rig;
        AppModel &model = rig.model();
        model.launch();
        WAIT_RUNNING(rig.engine());
        // The old address and claim are planted so that the end of the test can tell an
        // overwritten field and an emptied one from fields that were never touched.
        Profile before = model.profile();
        before.address = QStringLiteral("Old address");
        before.claim = QStringLiteral("claim-1");
        model.setProfile(before);

        FlowWindow flow(model);
        QCOMPARE(flow.view->step(), Step::welcome);
        SignInStep *step = flow.signIn();
        QVERIFY(step);
        QCOMPARE(step->findChild<StepTitle *>()->title(), QStringLiteral("Welcome to Vorlune"));
        // Neither field shows until a way is chosen.
        QVERIFY(!step->emailField()->isVisible());
        QVERIFY(!step->codeField()->isVisible());

        QTest::mouseClick(step->card(SignInStep::Way::email), Qt::LeftButton);
        QVERIFY(step->card(SignInStep::Way::email)->chosen());
        QVERIFY(!step->card(SignInStep::Way::otherMac)->chosen());
        QVERIFY(step->emailField()->isVisible());
        QVERIFY(!step->codeField()->isVisible());
        QCOMPARE(step->sendButton()->text(), QStringLiteral("Send code"));
        QVERIFY(!step->sendButton()->isEnabled());
        const QString email = QStringLiteral("clerk@riverside.example");
        // The two leading spaces must not reach the hub: the request checked below holds the bare
        // address.
        QTest::keyClicks(step->emailField(), QStringLiteral("  ") + email);
        QVERIFY(step->sendButton()->isEnabled());
        step->sendButton()->click();
        QTRY_VERIFY(step->codeField()->isVisible());
        // The text is conditional and does not confirm whether the address belongs to a
        // congregation.
        QCOMPARE(step->sent(), QStringLiteral("If that e-mail belongs to a congregation, a code is on its way."));
        QCOMPARE(step->sendButton()->text(), QStringLiteral("Send again"));
        const QList<StandinRequest> asked = hub.requests(QStringLiteral("POST /api/vl/email-code"));
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().json.toObject().value("email").toString(), email);

        const QString code = hub.mailedCode(email);
        // Eight characters and the hyphen in the middle.
        QCOMPARE(code.size(), 9);
        QVERIFY(!step->signInButton()->isEnabled());
        // Seven characters typed without the hyphen show as the first eight of the mailed form:
        // for ABCD-2345, typing abcd234 gives ABCD-234. That is still one short, so signing in
        // stays disabled.
        typeCode(step, code.toLower().remove(u'-').left(7));
        QCOMPARE(step->codeField()->text(), code.left(8));
        QVERIFY(!step->codeComplete());
        QVERIFY(!step->signInButton()->isEnabled());
        typeCode(step, code.right(1).toLower());
        QCOMPARE(step->codeField()->text(), code);
        // A character fixed mid-code keeps the cursor where the operator put it.
        step->codeField()->setCursorPosition(7);
        // In ABCD-2345 the cursor at 7 stands after the 3. Backspace removes it and leaves the
        // cursor at 6; typing it again restores the code with the cursor at 7, not at the end of
        // the text.
        QTest::keyClick(step->codeField(), Qt::Key_Backspace);
        QCOMPARE(step->codeField()->cursorPosition(), 6);
        QTest::keyClicks(step->codeField(), code.mid(6, 1).toLower());
        QCOMPARE(step->codeField()->text(), code);
        QCOMPARE(step->codeField()->cursorPosition(), 7);
        // Also when the dash moves meanwhile.
        step->codeField()->setCursorPosition(2);
        // Here the deleted character is before the hyphen. ABCD-2345 loses the B and regroups as
        // ACD2-345, so the hyphen now follows a different character, yet the cursor must stay at 1
        // and move to 2 when the B is typed again.
        QTest::keyClick(step->codeField(), Qt::Key_Backspace);
        QCOMPARE(step->codeField()->cursorPosition(), 1);
        QTest::keyClicks(step->codeField(), code.mid(1, 1).toLower());
        QCOMPARE(step->codeField()->text(), code);
        QCOMPARE(step->codeField()->cursorPosition(), 2);
        QVERIFY(step->codeComplete());
        QVERIFY(step->signInButton()->isEnabled());
        // Remembers how far the engine's request log has come, so the last check ignores settings
        // posted before sign-in.
        const qsizetype engineMark = requestMark();
        QTest::mouseClick(step->signInButton(), Qt::LeftButton);

        QTRY_COMPARE(flow.view->step(), Step::languages);
        const QList<StandinRequest> pairs = hub.requests(QStringLiteral("POST /api/vl/pair"));
        QCOMPARE(pairs.size(), 1);
        QCOMPARE(pairs.first().json.toObject().value("code").toString(), code);
        // The computer has no token before this request; the code alone identifies it.
        QVERIFY(!pairs.first().hasHeader(QStringLiteral("Authorization")));
        QCOMPARE(deviceToken(), newestHubToken(hub));
        QVERIFY(!flow.view->ownKey());
        // Welcome, languages and microphone. An own-key congregation has the claude step as a
        // fourth.
        QCOMPARE(flow.view->steps().size(), 3);
        QCOMPARE(storedStep(), QStringLiteral("languages"));

        // Read from disk and compared with the model, so the fields checked below hold for both
        // copies.
        const Profile profile = Profile::load();
        QCOMPARE(model.profile().toJson(), profile.toJson());
        QCOMPARE(profile.slug, QStringLiteral("riverside"));
        QCOMPARE(profile.name, QStringLiteral("Riverside"));
        QCOMPARE(profile.church, QStringLiteral("Riverside Community Church"));
        QCOMPARE(profile.unitType, QStringLiteral("ward"));
        QCOMPARE(profile.stake, QStringLiteral("Hillview"));
        QCOMPARE(profile.address, QStringLiteral("12 Mill Road, Springfield"));
        QVERIFY(profile.approved);
        // The claim planted at the start is gone once the congregation is known.
        QCOMPARE(profile.claim, QString());
        // Signing in fills the profile but does not finish set-up; that happens at the last step.
        QVERIFY(!profile.setupDone);
        QTRY_VERIFY(posted(QStringLiteral("api/settings"), engineMark)
                        .contains(QJsonObject{{QStringLiteral("church"), QStringLiteral("Riverside Community Church")}}));
    }

    // A pairing code of an own-key congregation, pasted with more than eight characters: four
    // steps; empty congregation fields keep the profile's, an empty stake empties it, and a slug
    // that breaks the grammar is not kept.
    void pairingCodeWithOwnKey()
    {
        // Started with its own seed, because billing mode, slug and congregation fields all differ
        // from those of the shared hub.
        StandinHub ownKeyHub;
        const QJsonObject seed{{QStringLiteral("billing_mode"), QStringLiteral("own_key")},
                               {QStringLiteral("slug"), QStringLiteral("../Hill View")},
                               {QStringLiteral("congregation"),
                                QJsonObject{{QStringLiteral("name"), QString()},
                                            {QStringLiteral("church"), QStringLiteral("Hillview Chapel")},
                                            {QStringLiteral("unit_type"), QString()},
                                            {QStringLiteral("stake"), QString()},
                                            {QStringLiteral("address"), QString()}}},
                               {QStringLiteral("codes"),
                                QJsonArray{QJsonObject{{QStringLiteral("code"), QStringLiteral("OWNKEY22")},
                                                       {QStringLiteral("kind"), QStringLiteral("pairing")},
                                                       {QStringLiteral("expires"), 4102444800.0},
                                                       {QStringLiteral("used"), false}}}}};
        QVERIFY(ownKeyHub.start(seed));
        ownKeyHub.useAsHub();
        // Saved before the ModelRig is built, so that the model starts with these old values and
        // the merge has something to keep or replace.
        Profile before = Profile::load();
        before.name = QStringLiteral("Old name");
        before.unitType = QStringLiteral("branch");
        before.stake = QStringLiteral("Old stake");
        before.address = QStringLiteral("Old address");
        before.save();

        ModelRig rig;
        FlowWindow flow(rig.model());
        SignInStep *step = flow.signIn();
        QTest::mouseClick(step->card(SignInStep::Way::otherMac), Qt::LeftButton);
        QVERIFY(!step->emailField()->isVisible());
        QVERIFY(step->codeField()->isVisible());
        step->codeField()->setFocus();
        // insert() puts the text in at once, like a paste. Upper-cased and stripped of hyphen and
        // spaces it begins OWNKEY22; what follows the eighth character is dropped, and the field
        // shows OWNK-EY22.
        step->codeField()->insert(QStringLiteral("own-key 22 and more"));
        QCOMPARE(step->codeField()->text(), QStringLiteral("OWNK-EY22"));
        // Choosing the way already chosen keeps the code; Return in the field signs in.
        QTest::mouseClick(step->card(SignInStep::Way::otherMac), Qt::LeftButton);
        QCOMPARE(step->codeField()->text(), QStringLiteral("OWNK-EY22"));
        QTest::keyClick(step->codeField(), Qt::Key_Return);

        QTRY_COMPARE(flow.view->step(), Step::languages);
        QCOMPARE(ownKeyHub.requests(QStringLiteral("POST /api/vl/pair")).size(), 1);
        QVERIFY(flow.view->ownKey());
        QCOMPARE(flow.view->steps().size(), 4);
        // Stored as well as held by the view, so that a restart in the middle of the flow still
        // has the claude step in its list.
        QVERIFY(Preferences::onboardingOwnKey.value());
        const Profile profile = rig.model().profile();
        QCOMPARE(profile.slug, QString());
        QCOMPARE(profile.name, QStringLiteral("Old name"));
        QCOMPARE(profile.church, QStringLiteral("Hillview Chapel"));
        QCOMPARE(profile.unitType, QStringLiteral("branch"));
        // Stake is the exception among the empty fields: an empty value replaces the old one,
        // while an empty name, unit type or address leaves the profile's alone.
        QCOMPARE(profile.stake, QString());
        QCOMPARE(profile.address, QStringLiteral("Old address"));
        QCOMPARE(deviceToken(), newestHubToken(ownKeyHub));
    }

    // Hub failures shown as their texts; the entries keep their text and the buttons come back.
    void errors_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<QString>("problem");
        const QString send = QStringLiteral("POST /api/vl/email-code");
        const QString pair = QStringLiteral("POST /api/vl/pair");
        const auto status = [](int code, const QJsonObject &json = {}) {
            QJsonObject answer{{QStringLiteral("status"), code}};
            if (!json.isEmpty())
                answer.insert(QStringLiteral("json"), json);
            return answer;
        };
        QTest::newRow("send 422") << send << status(422) << "That doesn't look like an e-mail address.";
        QTest::newRow("send 429") << send << status(429)
                                  << "Too many codes asked for. Wait an hour, or use Add device on a connected Mac.";
        QTest::newRow("send 503") << send << status(503)
                                  << "Vorlune can't send e-mail yet. On a Mac that is already connected, open Settings → "
                                     "Congregation → Add device, and enter the code it shows.";
        // The connection is dropped without any answer, so the message comes from the client and
        // names the host it tried.
        QTest::newRow("send lost") << send << QJsonObject{{QStringLiteral("drop"), true}}
                                   << "Cannot reach 127.0.0.1. Is the internet connected?";
        // The wait is rounded up to whole minutes: 61 seconds is just over one, so the text says
        // 2.
        QTest::newRow("pair 429") << pair << status(429, {{QStringLiteral("retry_after"), 61}})
                                  << "Too many tries. Try again in 2 minutes.";
        // Without retry_after the text falls back to one minute, in the singular.
        QTest::newRow("pair 429 without a time") << pair << status(429) << "Too many tries. Try again in 1 minute.";
        QTest::newRow("pair bad code")
            << pair << status(403, {{QStringLiteral("error"), QStringLiteral("bad_code")}})
            << "That code is wrong or has expired. Ask for a new one: codes work once, for 15 minutes.";
        QTest::newRow("pair 503") << pair << status(503) << "Server error 503.";
        // The hub's own message takes the place of the general one. Its markup is there to show
        // that the text appears literally and is not rendered as rich text.
        QTest::newRow("pair 503 with a message")
            << pair << status(503, {{QStringLiteral("detail"), QStringLiteral("Down for <b>maintenance</b>.")}})
            << "Down for <b>maintenance</b>.";
        QTest::newRow("pair lost") << pair << QJsonObject{{QStringLiteral("drop"), true}}
                                   << "Cannot reach 127.0.0.1. Is the internet connected?";
    }
    void errors()
    {
        QFETCH(QString, route);
        QFETCH(QJsonObject, answer);
        QFETCH(QString, problem);
        ModelRig rig;
        FlowWindow flow(rig.model());
        SignInStep *step = flow.signIn();
        auto *shown = step->findChild<QLabel *>(QStringLiteral("problem"));
        QVERIFY(!shown->isVisible());
        const QString email = QStringLiteral("clerk@riverside.example");
        // Set before the click, because the next request on this route is the one that has to
        // fail.
        hub.setAnswer(route, answer);
        if (route.contains(QStringLiteral("email-code"))) {
            QTest::mouseClick(step->card(SignInStep::Way::email), Qt::LeftButton);
            QTest::keyClicks(step->emailField(), email);
            step->sendButton()->click();
            QTRY_COMPARE(step->problem(), problem);
            QCOMPARE(step->emailField()->text(), email);
            QTRY_VERIFY(step->sendButton()->isEnabled());
            // No code has gone out yet, so the title does not turn into Send again and the code
            // field stays hidden.
            QCOMPARE(step->sendButton()->text(), QStringLiteral("Send code"));
            QVERIFY(!step->codeField()->isVisible());
        } else {
            QTest::mouseClick(step->card(SignInStep::Way::otherMac), Qt::LeftButton);
            // Typed in lower case without the hyphen; the check below expects the grouped
            // upper-case form to survive the failure.
            typeCode(step, QStringLiteral("abcd2345"));
            step->signInButton()->click();
            QTRY_COMPARE(step->problem(), problem);
            QCOMPARE(step->codeField()->text(), QStringLiteral("ABCD-2345"));
            QTRY_VERIFY(step->signInButton()->isEnabled());
            QCOMPARE(flow.view->step(), Step::welcome);
        }
        // Checks the label itself and not only problem(): the message must be shown as plain text,
        // which matters for the row with markup.
        QVERIFY(showsPlainText(step, QStringLiteral("problem"), problem));
        QCOMPARE(shown->property("colorRole").toString(), QStringLiteral("red"));
        QVERIFY(deviceToken().isEmpty());

        // Changing the way clears the problem.
        QTest::mouseClick(
            step->card(route.contains(QStringLiteral("email-code")) ? SignInStep::Way::otherMac : SignInStep::Way::email),
            Qt::LeftButton);
        QCOMPARE(step->problem(), QString());
        QVERIFY(!shown->isVisible());
    }

    // Once asked for, a failed later request keeps "Send again"; while a request is out, Return
    // in the field sends nothing more.
    void sendingTwice()
    {
        ModelRig rig;
        FlowWindow flow(rig.model());
        SignInStep *step = flow.signIn();
        QTest::mouseClick(step->card(SignInStep::Way::email), Qt::LeftButton);
        QTest::keyClicks(step->emailField(), QStringLiteral("music@riverside.example"));
        const QString route = QStringLiteral("POST /api/vl/email-code");
        // Holds the answer back, so that there is time to press Return again while the request is
        // out.
        hub.setAnswer(route, {{QStringLiteral("delay"), 1}});
        QTest::keyClick(step->emailField(), Qt::Key_Return);
        // Waits until the step shows that the request is under way; the next two presses then fall
        // within it.
        QTRY_VERIFY(!step->sendButton()->isEnabled());
        QTest::keyClick(step->emailField(), Qt::Key_Return);
        QTest::keyClick(step->emailField(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(step->sendButton()->isEnabled(), 15000);
        // Three presses of Return, one request.
        QCOMPARE(hub.requests(route).size(), 1);
        QCOMPARE(step->sendButton()->text(), QStringLiteral("Send again"));

        // The first request succeeded, so this failure must not take the step back to its state
        // before any code was sent.
        hub.setAnswer(route, {{QStringLiteral("status"), 429}});
        step->sendButton()->click();
        QTRY_VERIFY(!step->problem().isEmpty());
        QCOMPARE(step->sendButton()->text(), QStringLiteral("Send again"));
        // The code mailed earlier may still arrive, so its field has to stay.
        QVERIFY(step->codeField()->isVisible());
    }

    // The Keychain refuses the token after the code was redeemed: the problem is shown and nothing
    // else changes; the retry stores the same answer without redeeming the spent code again.
    void keychainRefusesTheToken()
    {
        ModelRig rig;
        AppModel &model = rig.model();
        const Profile before = model.profile();
        const QString pairingCode = QStringLiteral("KEYC-HN22");
        // Hides the member of the same name for the rest of this test, so all counts and requests
        // below belong to this hub.
        StandinHub hub;
        QVERIFY(hub.start(QJsonObject{{QStringLiteral("codes"),
                                       QJsonArray{QJsonObject{{QStringLiteral("code"), QStringLiteral("KEYCHN22")},
                                                              {QStringLiteral("kind"), QStringLiteral("pairing")},
                                                              {QStringLiteral("expires"), 4102444800.0},
                                                              {QStringLiteral("used"), false}}}}}));
        hub.useAsHub();
        const qsizetype devicesBefore = hubDevices(hub);
        // An old connect code that only a completed sign-in removes. It must survive the refused
        // attempt and be gone after the retry.
        QVERIFY(KeychainTesting::set(Keychain::Item::connectCode, QStringLiteral("old-connect-code")));

        FlowWindow flow(model);
        SignInStep *step = flow.signIn();
        QTest::mouseClick(step->card(SignInStep::Way::otherMac), Qt::LeftButton);
        typeCode(step, pairingCode);
        // Switched on only after the old connect code is in place, as that is a keychain write
        // too.
        Keychain::failWritesForTests(true);
        step->signInButton()->click();
        QTRY_COMPARE(step->problem(),
                     QStringLiteral("Could not save to this Mac's Keychain. Unlock the Keychain (or "
                                    "allow access) and try again."));
        QTRY_VERIFY(step->signInButton()->isEnabled());
        QCOMPARE(flow.view->step(), Step::welcome);
        QCOMPARE(step->codeField()->text(), pairingCode);
        QCOMPARE(model.profile().toJson(), before.toJson());
        QCOMPARE(KeychainTesting::get(Keychain::Item::connectCode), std::optional<QString>(QStringLiteral("old-connect-code")));
        QVERIFY(deviceToken().isEmpty());
        // The hub redeemed the code and made the computer although its token could not be kept
        // here. The code is spent, so the retry has to work from the answer already received.
        QCOMPARE(hubDevices(hub), devicesBefore + 1);

        Keychain::failWritesForTests(false);
        step->signInButton()->click();
        QTRY_COMPARE(flow.view->step(), Step::languages);
        // Still the single request of the first attempt: the retry stored the kept answer and
        // asked the hub for nothing new, so no second computer appears either.
        QCOMPARE(hub.requests(QStringLiteral("POST /api/vl/pair")).size(), 1);
        QCOMPARE(hubDevices(hub), devicesBefore + 1);
        QCOMPARE(deviceToken(), newestHubToken(hub));
        QCOMPARE(KeychainTesting::get(Keychain::Item::connectCode), std::nullopt);
        QCOMPARE(model.profile().slug, QStringLiteral("riverside"));
    }

    // The answer kept after the Keychain refused its token belongs to its code and its way: another
    // code, or the same typed the other way, is redeemed afresh and never joins with the first answer.
    void keptAnswerServesOnlyItsOwnCode_data()
    {
        QTest::addColumn<bool>("otherWay");
        QTest::newRow("another code") << false;
        QTest::newRow("the other way") << true;
    }
    void keptAnswerServesOnlyItsOwnCode()
    {
        QFETCH(bool, otherWay);
        ModelRig rig;
        AppModel &model = rig.model();
        StandinHub hub;
        const auto pairing = [](const char *code) {
            return QJsonObject{{QStringLiteral("code"), QString::fromLatin1(code)},
                               {QStringLiteral("kind"), QStringLiteral("pairing")},
                               {QStringLiteral("expires"), 4102444800.0},
                               {QStringLiteral("used"), false}};
        };
        // Both codes are valid at the start, so the second can be redeemed after the first is
        // spent.
        QVERIFY(hub.start(QJsonObject{{QStringLiteral("codes"), QJsonArray{pairing("KEYCHN22"), pairing("SECOND22")}}}));
        hub.useAsHub();
        const qsizetype devicesBefore = hubDevices(hub);

        FlowWindow flow(model);
        SignInStep *step = flow.signIn();
        QTest::mouseClick(step->card(SignInStep::Way::otherMac), Qt::LeftButton);
        typeCode(step, QStringLiteral("KEYC-HN22"));
        // Leaves the step holding an answer it could not store, which is the state both rows start
        // from.
        Keychain::failWritesForTests(true);
        step->signInButton()->click();
        QTRY_VERIFY(!step->problem().isEmpty());
        QTRY_VERIFY(step->signInButton()->isEnabled());
        Keychain::failWritesForTests(false);
        // Copied now, while the first computer is still the newest; the second code will put
        // another one after it.
        const QString firstToken = newestHubToken(hub);

        if (otherWay) {
            QTest::mouseClick(step->card(SignInStep::Way::email), Qt::LeftButton);
            QTest::keyClicks(step->emailField(), QStringLiteral("clerk@riverside.example"));
            step->sendButton()->click();
            QTRY_VERIFY(step->codeField()->isVisible());
            // The mailed code is ignored on purpose. The spent pairing code is typed here, so only
            // the way differs from the first attempt.
            typeCode(step, QStringLiteral("KEYC-HN22"));
        } else {
            step->codeField()->clear();
            typeCode(step, QStringLiteral("SECO-ND22"));
        }
        step->signInButton()->click();
        // A second request proves that the kept answer was not used for this entry.
        QTRY_COMPARE(hub.requests(QStringLiteral("POST /api/vl/pair")).size(), 2);
        if (otherWay) {
            // The code is spent: the hub refuses it, and this computer stays out.
            QTRY_VERIFY(step->signInButton()->isEnabled());
            QVERIFY(!step->problem().isEmpty());
            QCOMPARE(flow.view->step(), Step::welcome);
            QVERIFY(deviceToken().isEmpty());
            QCOMPARE(model.hubAccount()->link(), HubAccount::Link::signedOut);
        } else {
            QTRY_COMPARE(flow.view->step(), Step::languages);
            QCOMPARE(hubDevices(hub), devicesBefore + 2);
            // The first answer's computer is not joined: it is disconnected, with its own token.
            QTRY_VERIFY_WITH_TIMEOUT(revokedAtHub(hub, firstToken), 20000);
            // Guards against revoking with the wrong token, which would disconnect the computer
            // that has just joined.
            QVERIFY(!revokedAtHub(hub, newestHubToken(hub)));
            QCOMPARE(deviceToken(), newestHubToken(hub));
            QVERIFY(deviceToken() != firstToken);
            // The account in memory and the keychain must hold the same second token.
            QCOMPARE(model.hubAccount()->token(), std::optional<QString>(newestHubToken(hub)));
        }
    }

    // The hub answers a code only after this computer was signed out (from the settings window):
    // the answer is stale, nothing of it is stored, and the computer the hub made for it is
    // disconnected with the token it brought, so the congregation's list keeps no stray computer.
    void answerAfterASignOutIsNotTaken()
    {
        // Held for longer than the shortened request deadline allows.
        const double factor = TimeScale::factor();
        TimeScale::setFactor(1);
        // Restores the factor on any way out of the test, including the early return of a failed
        // check; the factor is global and would otherwise slow down the tests that follow.
        const auto restore = qScopeGuard([factor] { TimeScale::setFactor(factor); });
        ModelRig rig;
        AppModel &model = rig.model();
        const Profile before = model.profile();
        StandinHub hub;
        QVERIFY(hub.start(QJsonObject{{QStringLiteral("codes"),
                                       QJsonArray{QJsonObject{{QStringLiteral("code"), QStringLiteral("LATEAN22")},
                                                              {QStringLiteral("kind"), QStringLiteral("pairing")},
                                                              {QStringLiteral("expires"), 4102444800.0},
                                                              {QStringLiteral("used"), false}}}}}));
        hub.useAsHub();
        const qsizetype devicesBefore = hubDevices(hub);
        // The hub takes the request in but keeps the answer back under this name until release()
        // is called with the same name.
        hub.setAnswer(QStringLiteral("POST /api/vl/pair"), {{QStringLiteral("hold"), QStringLiteral("redeem")}});

        FlowWindow flow(model);
        SignInStep *step = flow.signIn();
        QTest::mouseClick(step->card(SignInStep::Way::otherMac), Qt::LeftButton);
        typeCode(step, QStringLiteral("LATE-AN22"));
        step->signInButton()->click();
        // Signing out before the request has reached the hub would test something else; waiting
        // here places the sign-out between request and answer.
        QTRY_COMPARE_WITH_TIMEOUT(hub.requests(QStringLiteral("POST /api/vl/pair")).size(), 1, 20000);
        model.signOut();
        QVERIFY(hub.release(QStringLiteral("redeem")));

        // The computer appears only after the release, when this one is already signed out.
        QTRY_COMPARE_WITH_TIMEOUT(hubDevices(hub), devicesBefore + 1, 20000);
        const QString lateToken = newestHubToken(hub);
        QTRY_VERIFY_WITH_TIMEOUT(revokedAtHub(hub, lateToken), 20000);
        const QList<StandinRequest> revokes = hub.requests(QStringLiteral("POST /api/vl/devices/revoke"));
        QCOMPARE(revokes.size(), 1);
        // The late token is the only one that can authorise this: none is stored here, so the
        // request must carry the one that came with the stale answer.
        QCOMPARE(revokes.first().header(QStringLiteral("Authorization")), QStringLiteral("Bearer ") + lateToken);

        QTRY_VERIFY(step->signInButton()->isEnabled());
        // The step becomes usable again without a message, since an answer overtaken by signing
        // out is not an error to show.
        QVERIFY(step->problem().isEmpty());
        QCOMPARE(flow.view->step(), Step::welcome);
        QVERIFY(deviceToken().isEmpty());
        QCOMPARE(model.hubAccount()->link(), HubAccount::Link::signedOut);
        QVERIFY(model.profile().slug.isEmpty());
        QCOMPARE(model.profile().approved, before.approved);
        // The same two fields are read from disk, so a stale answer saved to the file but not held
        // by the model would be caught as well.
        QCOMPARE(Profile::load().slug, QString());
        QCOMPARE(Profile::load().approved, before.approved);
    }

    // The flow's step column and footer: progress of the packages downloading.
    void footerProgress_data()
    {
        QTest::addColumn<QList<PackageStatus>>("packages");
        QTest::addColumn<double>("fraction");
        QTest::addColumn<QString>("text");
        // The state is given by its wire name and parsed by readWire(), as in the engine's
        // messages. The id is the same for all packages, as these rows depend only on state and
        // amounts.
        const auto package = [](const char *state, double size, double done) {
            PackageStatus status;
            status.id = QStringLiteral("fr");
            readWire(QString::fromLatin1(state), status.state);
            status.size_mb = size;
            status.done_mb = done;
            return status;
        };
        // A negative fraction marks the rows where no progress is expected at all, which is
        // different from progress at 0.
        QTest::newRow("none downloading") << QList<PackageStatus>{package("ready", 500, 500)} << -1.0 << QString();
        QTest::newRow("half") << QList<PackageStatus>{package("downloading", 500, 250)} << 0.5 << "250 MB of 500 MB";
        // The fraction is capped at 1 while the text keeps the amounts as reported, so 600 of 500
        // fills the bar and still reads 600 MB.
        QTest::newRow("done above size") << QList<PackageStatus>{package("downloading", 500, 600)} << 1.0 << "600 MB of 500 MB";
        // A size of 0 gives the fraction 0 instead of dividing by zero.
        QTest::newRow("unknown size") << QList<PackageStatus>{package("downloading", 0, 10)} << 0.0 << "10 MB of 0 MB";
        // Only downloading packages are added up: 300 + 100 = 400 of 1500 + 500 = 2000, which is
        // 0.2. The ready package's 80 counts on neither side, and 2000 MB is written as 2.0 GB.
        QTest::newRow("two, one ready") << QList<PackageStatus>{package("downloading", 1500, 300), package("ready", 80, 80),
                                                                package("downloading", 500, 100)}
                                        << 0.2 << "400 MB of 2.0 GB";
    }
    void footerProgress()
    {
        QFETCH(QList<PackageStatus>, packages);
        QFETCH(double, fraction);
        QFETCH(QString, text);
        const std::optional<OnboardingFooter::Progress> progress = OnboardingFooter::progress(packages);
        // Checks that there is progress exactly in the rows that expect it, before the optional is
        // read.
        QCOMPARE(progress.has_value(), fraction >= 0);
        if (progress) {
            QCOMPARE(progress->fraction, fraction);
            QCOMPARE(progress->text, text);
        }
    }

    // The footer's amount is in the download strip's font, the normal one, whose figures all take
    // one width.
    void footerAmountInTheStripsFigures()
    {
        ModelRig rig;
        OnboardingFooter footer(&rig.model());
        DownloadBar strip;
        const QFont amount = footer.findChild<QLabel *>(QStringLiteral("amount"))->font();
        QCOMPARE(amount, strip.findChild<QLabel *>(QStringLiteral("amount"))->font());
        // Equal figure widths must come from the normal font's figures, not from switching to a
        // monospaced font, which would pass the width check below as well.
        QVERIFY(!QFontInfo(amount).fixedPitch());
        const QFontMetricsF metrics(amount);
        // Each figure is measured against 0. With equal widths the amount does not shift sideways
        // as its figures change during a download.
        for (char digit = '1'; digit <= '9'; ++digit)
            QCOMPARE(metrics.horizontalAdvance(QLatin1Char(digit)), metrics.horizontalAdvance(QLatin1Char('0')));
    }
};

// The test class is declared in this source file, so its generated moc code has to be included
// after it for the slots to be found and run.
VORLUNE_WIDGET_TEST_MAIN(TestOnboarding)
#include "tst_onboarding.moc"
