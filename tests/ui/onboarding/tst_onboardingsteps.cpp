#include "CardTesting.h"
#include "KeychainTesting.h"
#include "PaneWorld.h"
#include "RunTask.h"
#include "StandinHub.h"
#include "TestEnvironment.h"
#include "hub/client/VendorAPI.h"
#include "system/MicMonitor.h"
#include "ui/kit/ActivitySpinner.h"
#include "ui/kit/SymbolLabel.h"
#include "ui/onboarding/ClaudeStep.h"
#include "ui/onboarding/MicrophoneStep.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

using namespace CardTesting;
using namespace ModelTesting;

Q_DECLARE_METATYPE(MicMonitor::Permission)

// The microphone and key pages of the first-run flow against the stand-in engine and the
// stand-in hub's key check.
class OnboardingStepsTest : public QObject {
    Q_OBJECT

    StandinHub hub;

    static bool shown(const QWidget *parent, const char *name) { return !parent->findChild<QWidget *>(name)->isHidden(); }

private Q_SLOTS:
    void initTestCase() { START_PANE_WORLD(hub, 0.05); }

    void init()
    {
        PaneWorld::fresh(hub);
        VendorAPI::setAddressForTests(hub.url());
        setUpProfile();
        MicMonitor::setPermissionSource([] { return MicMonitor::Permission::Authorized; });
    }

    void microphoneBlockByPermission_data()
    {
        QTest::addColumn<MicMonitor::Permission>("permission");
        QTest::addColumn<QString>("block");
        QTest::newRow("not determined") << MicMonitor::Permission::NotDetermined << "askBlock";
        QTest::newRow("authorized") << MicMonitor::Permission::Authorized << "allowedBlock";
        QTest::newRow("denied") << MicMonitor::Permission::Denied << "blockedBlock";
        QTest::newRow("restricted") << MicMonitor::Permission::Restricted << "blockedBlock";
    }
    void microphoneBlockByPermission()
    {
        QFETCH(MicMonitor::Permission, permission);
        QFETCH(QString, block);
        MicMonitor::setPermissionSource([permission] { return permission; });
        ModelRig rig;
        MicrophoneStep step(&rig.model());
        step.show();
        for (const char *each : {"askBlock", "allowedBlock", "blockedBlock"})
            QTRY_COMPARE(shown(&step, each), block == QLatin1String(each));
        if (permission == MicMonitor::Permission::NotDetermined) {
            const QPushButton *allow = step.findChild<QPushButton *>("allowMicrophone");
            QVERIFY(allow->width() >= 220 && allow->height() >= 32);
        }
    }

    // Allowing turns the page to its level meter and starts the preview at once; leaving the
    // page stops it.
    void allowingStartsThePreviewWhileThePageIsShown()
    {
        MicMonitor::Permission system = MicMonitor::Permission::NotDetermined;
        MicMonitor::setPermissionSource([&system] { return system; });
        ModelRig rig;
        AppModel &model = rig.model();
        model.setMainWindowVisible(true);
        auto step = std::make_unique<MicrophoneStep>(&model);
        step->show();
        QTRY_VERIFY(shown(step.get(), "askBlock"));
        QVERIFY(!rig.input().capturing());

        system = MicMonitor::Permission::Authorized;
        step->findChild<QPushButton *>("allowMicrophone")->click();
        QTRY_VERIFY(shown(step.get(), "allowedBlock"));
        QTRY_VERIFY(rig.input().capturing());

        step->hide();
        QTRY_VERIFY(!rig.input().capturing());
        step->show();
        QTRY_VERIFY(rig.input().capturing());
        step.reset();
        QTRY_VERIFY(!rig.input().capturing());
    }

    // One setting sent to the engine per click, and the profile follows.
    void shareLogsCheckbox()
    {
        ModelRig rig;
        AppModel &model = rig.model();
        model.launch();
        WAIT_ENGINE_READY(rig);
        MicrophoneStep step(&model);
        step.show();
        auto *box = step.findChild<QCheckBox *>("shareLogs");
        QTRY_COMPARE(box->isChecked(), model.profile().shareLogs);
        const bool before = box->isChecked();
        const qsizetype mark = requestMark();

        box->click();
        QCOMPARE(model.profile().shareLogs, !before);
        box->click();
        QCOMPARE(model.profile().shareLogs, before);
        const QJsonObject first{{"support", QJsonObject{{"share_logs", !before}}}};
        const QJsonObject second{{"support", QJsonObject{{"share_logs", before}}}};
        // The engine's start-up may post the stored consent as well; the clicks' posts come last, one each.
        const auto lastTwo = [mark] {
            const QList<QJsonObject> all = posted(QStringLiteral("api/settings"), mark);
            return all.size() < 2 ? all : all.mid(all.size() - 2);
        };
        QTRY_COMPARE(lastTwo(), (QList<QJsonObject>{first, second}));
        QTRY_COMPARE(box->isChecked(), before);
    }

    void keyOutcomes_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("byReturn");
        QTest::addColumn<bool>("works");
        QTest::addColumn<QString>("error");
        const QString refusal = QStringLiteral("That doesn't look like an API key (they start with sk-ant-).");
        QTest::newRow("Return in the empty field") << "" << true << false << refusal;
        QTest::newRow("no vendor prefix") << "hello" << false << false << refusal;
        QTest::newRow("forbidden") << StandinHub::forbiddenKey() << false << false
                                   << "This key is not allowed to use the API (check the workspace).";
        QTest::newRow("accepted by Return") << StandinHub::validKey() << true << true << QString();
    }
    void keyOutcomes()
    {
        QFETCH(QString, typed);
        QFETCH(bool, byReturn);
        QFETCH(bool, works);
        QFETCH(QString, error);
        ModelRig rig;
        ClaudeStep step(&rig.model());
        step.show();
        auto *field = step.findChild<QLineEdit *>("keyField");
        auto *button = step.findChild<QPushButton *>("testAndSave");
        QVERIFY(!button->isEnabled());
        field->setText(typed);
        if (byReturn) {
            Q_EMIT field->returnPressed();
        } else {
            QTRY_VERIFY(button->isEnabled());
            button->click();
        }
        QTRY_COMPARE_WITH_TIMEOUT(labelText(&step, "keyError"), error, 20000);
        QTRY_COMPARE(shown(&step, "keyWorks"), works);
        QVERIFY(!shown(&step, "keyChecking"));
        // The field keeps what was typed, hidden.
        QCOMPARE(field->text(), typed);
        QCOMPARE(field->echoMode(), QLineEdit::Password);
        QCOMPARE(KeychainTesting::get(Keychain::Item::apiKey).has_value(), works);
    }
};

VORLUNE_WIDGET_TEST_MAIN(OnboardingStepsTest)
#include "tst_onboardingsteps.moc"
