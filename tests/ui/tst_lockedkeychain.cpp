// The console while the keyring is locked and its unlock prompt stays unanswered (this program
// stands in for the desktop's prompter and leaves the prompt open): the window goes on taking
// clicks, the engine poll goes on, what waits on the Keychain shows that it waits, and once the
// prompt is dismissed the Keychain's texts show. At start, the engine waits for the Keychain.

#include "CardTesting.h"
#include "FlowWindow.h"
#include "KeychainTesting.h"
#include "KeyringPrompter.h"
#include "PaneWorld.h"
#include "StandinHub.h"
#include "TestEnvironment.h"
#include "base/Preferences.h"
#include "core/HubAccount.h"
#include "hub/client/VendorAPI.h"
#include "ui/kit/ActivitySpinner.h"
#include "ui/onboarding/ChoiceCard.h"
#include "ui/onboarding/OnboardingView.h"
#include "ui/onboarding/SignInStep.h"
#include "ui/settings/ai/AISettings.h"
#include "ui/shared/APIKeyGuide.h"

#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace ModelTesting;
using Step = OnboardingFlow::Step;

namespace {
qsizetype statusPolls()
{
    qsizetype polls = 0;
    for (const QJsonObject &request : StandinEngine::requests())
        polls += request.value(QStringLiteral("path")).toString() == QLatin1String("api/status");
    return polls;
}

}

class TestLockedKeychain : public QObject {
    Q_OBJECT

    StandinHub hub;

    // Locks the keyring behind a prompter that leaves its prompts open.
    static std::unique_ptr<KeyringPrompter> lockBehindPrompter()
    {
        auto prompter = std::make_unique<KeyringPrompter>();
        if (!prompter->registered() || !KeyringPrompter::lockKeyring())
            return nullptr;
        return prompter;
    }

    // While a Keychain operation waits on the prompt: the prompt stays open, the engine poll goes on.
    static void pollGoesOn(const KeyringPrompter &prompter)
    {
        const qsizetype polls = statusPolls();
        QTRY_VERIFY(statusPolls() >= polls + 3);
        QCOMPARE(prompter.open(), 1);
    }

private Q_SLOTS:
    void initTestCase() { START_PANE_WORLD(hub, 0.05); }

    void init()
    {
        PaneWorld::fresh(hub);
        VendorAPI::setAddressForTests(hub.url());
    }

    // Whatever a test left, the next one starts with an unlocked keyring.
    void cleanup() { QVERIFY(KeyringPrompter::unlockKeyring()); }

    // With the keyring locked at start, the engine does not start without the key and the hub
    // link while their reads wait on the prompt, and the first-run flow shows no step yet; once the
    // prompts are dismissed the items count as missing, and the engine starts without them.
    void startWaitsForTheKeychain()
    {
        storeSecret(Keychain::Item::apiKey, StandinHub::validKey());
        storeSecret(Keychain::Item::deviceToken, StandinHub::seededToken());
        Preferences::onboardingStep.set(QStringLiteral("microphone"));
        const std::unique_ptr<KeyringPrompter> prompter = lockBehindPrompter();
        QVERIFY(prompter);

        ModelRig rig(ModelRig::Start::atOnce);
        AppModel &model = rig.model();
        FlowWindow flow(model);
        model.launch();
        QTRY_COMPARE(prompter->open(), 1);
        // The hub probe's answer is taken while the prompt waits.
        QTRY_COMPARE(model.hubReachable(), std::optional<bool>(true));
        QVERIFY(!model.secretsRead());
        QVERIFY(!flow.view->resumed());
        QVERIFY(!flow.view->content());
        QVERIFY(!flow.view->mainButton()->isVisible());
        model.restartEngine();
        QTest::qWait(200);
        QCOMPARE(model.engine()->state(), Engine::State::stopped());
        QVERIFY(StandinEngine::launches().isEmpty());
        QCOMPARE(model.keyState(), KeyState::unknown());

        // The token's prompt, then the key's.
        prompter->dismiss();
        QTRY_COMPARE(prompter->open(), 1);
        QVERIFY(!model.secretsRead());
        QCOMPARE(flow.view->step(), Step::welcome);
        QVERIFY(flow.view->content());
        prompter->dismiss();
        QTRY_VERIFY(model.secretsRead());
        QTRY_COMPARE_WITH_TIMEOUT(StandinEngine::launches().size(), 1, 30000);
        const QJsonObject environment = StandinEngine::launches().first().value(QStringLiteral("env")).toObject();
        QVERIFY(!environment.contains(QStringLiteral("ANTHROPIC_API_KEY")));
        QVERIFY(!environment.contains(QStringLiteral("VORLUNE_DEVICE_TOKEN")));
        QTRY_COMPARE(model.keyState(), KeyState::missing());
        QVERIFY(model.hubAccount()->link() != HubAccount::Link::joined);
        WAIT_RUNNING(rig.engine());
        QCOMPARE(StandinEngine::launches().size(), 1);
    }

    // Signing in: the redeemed code's token waits on the prompt while the step stays busy and the
    // window takes a click; dismissed, the step's Keychain text shows and nothing else changed.
    void signInWaitsForThePrompt()
    {
        const QString pairingCode = QStringLiteral("KEYC-HN22");
        StandinHub pairing;
        QVERIFY(pairing.start(QJsonObject{{QStringLiteral("codes"),
                                           QJsonArray{QJsonObject{{QStringLiteral("code"), QStringLiteral("KEYCHN22")},
                                                                  {QStringLiteral("kind"), QStringLiteral("pairing")},
                                                                  {QStringLiteral("expires"), 4102444800.0},
                                                                  {QStringLiteral("used"), false}}}}}));
        pairing.useAsHub();
        ModelRig rig;
        AppModel &model = rig.model();
        const Profile before = model.profile();
        model.launch();
        WAIT_RUNNING(rig.engine());
        FlowWindow flow(model);
        QTRY_VERIFY(flow.view->resumed());
        auto *step = qobject_cast<SignInStep *>(flow.view->content());
        QVERIFY(step);
        QTest::mouseClick(step->card(SignInStep::Way::otherMac), Qt::LeftButton);
        step->codeField()->setFocus();
        QTest::keyClicks(step->codeField(), pairingCode);

        const std::unique_ptr<KeyringPrompter> prompter = lockBehindPrompter();
        QVERIFY(prompter);
        step->signInButton()->click();
        QTRY_COMPARE(prompter->open(), 1);
        QCOMPARE(pairing.requests(QStringLiteral("POST /api/vl/pair")).size(), 1);
        QVERIFY(!step->signInButton()->isEnabled());
        pollGoesOn(*prompter);
        QVERIFY(!step->card(SignInStep::Way::email)->chosen());
        QTest::mouseClick(step->card(SignInStep::Way::email), Qt::LeftButton);
        QTRY_VERIFY(step->card(SignInStep::Way::email)->chosen());
        QVERIFY(step->problem().isEmpty());

        prompter->dismiss();
        QTRY_COMPARE(step->problem(),
                     QStringLiteral("Could not save to this Mac's Keychain. Unlock the Keychain (or "
                                    "allow access) and try again."));
        QCOMPARE(flow.view->step(), Step::welcome);
        QVERIFY(model.hubAccount()->link() != HubAccount::Link::joined);
        QCOMPARE(model.profile().toJson(), before.toJson());
        QVERIFY(KeyringPrompter::unlockKeyring());
        QCOMPARE(KeychainTesting::get(Keychain::Item::deviceToken), std::nullopt);
    }

    // Saving a key: the checked key's write waits on the prompt while the pane shows the check
    // going on and takes a click; dismissed, the pane's Keychain text shows, the old key stays
    // stored and the engine is not restarted.
    void keySaveWaitsForThePrompt()
    {
        const QString oldKey = QStringLiteral("sk-ant-api03-the-old-key");
        storeSecret(Keychain::Item::apiKey, oldKey);
        ModelRig rig;
        AppModel &model = rig.model();
        model.launch();
        WAIT_ENGINE_READY(rig);
        AISettings pane(&model);
        pane.resize(700, 900);
        pane.show();
        const qsizetype launches = StandinEngine::launches().size();

        const std::unique_ptr<KeyringPrompter> prompter = lockBehindPrompter();
        QVERIFY(prompter);
        pane.findChild<QLineEdit *>(QStringLiteral("keyField"))->setText(StandinHub::validKey());
        auto *save = pane.findChild<QPushButton *>(QStringLiteral("testAndSave"));
        QTRY_VERIFY(save->isEnabled());
        save->click();
        QTRY_COMPARE(prompter->open(), 1);
        QCOMPARE(model.keyState(), KeyState::checking());
        QTRY_VERIFY(!pane.findChild<ActivitySpinner *>(QStringLiteral("keyChecking"))->isHidden());
        pollGoesOn(*prompter);
        auto *guide = pane.findChild<APIKeyGuide *>();
        QVERIFY(guide->isHidden());
        QTest::mouseClick(pane.findChild<QToolButton *>(QStringLiteral("guideToggle")), Qt::LeftButton);
        QTRY_VERIFY(!guide->isHidden());

        prompter->dismiss();
        QTRY_COMPARE(
            CardTesting::labelText(&pane, "keyError"),
            QStringLiteral(
                "Could not save the key in this Mac's Keychain. Unlock the Keychain (or allow access) and try again."));
        QTRY_COMPARE(CardTesting::labelText(&pane, "keyState"), QStringLiteral("No key yet."));
        QCOMPARE(model.keyState(), KeyState::missing());
        QCOMPARE(pane.findChild<QLineEdit *>(QStringLiteral("keyField"))->text(), StandinHub::validKey());
        QTest::qWait(300);
        QCOMPARE(StandinEngine::launches().size(), launches);
        QVERIFY(KeyringPrompter::unlockKeyring());
        QCOMPARE(KeychainTesting::get(Keychain::Item::apiKey), std::optional<QString>(oldKey));
    }
};

VORLUNE_WIDGET_TEST_MAIN(TestLockedKeychain)
#include "tst_lockedkeychain.moc"
