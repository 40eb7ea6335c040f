// The settings window by keyboard and by screen reader: the keyboard walk and the accessibility
// lint over every tab as it shows with the stand-in engine and hub, a language's page, and the
// sheets the panes open.

#include "CardTesting.h"
#include "KeychainTesting.h"
#include "ModelRig.h"
#include "PaneWorld.h"
#include "StandinEngine.h"
#include "StandinHub.h"
#include "TestFiles.h"
#include "WindowAudit.h"
#include "app/SettingsWindow.h"
#include "core/HubAccount.h"
#include "ui/settings/SettingsView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QRegularExpression>

#include <memory>

namespace {
QJsonObject billingAnswer(const QString &mode)
{
    return {{QStringLiteral("status"), 200},
            {QStringLiteral("json"), QJsonObject{{QStringLiteral("billing"), mode}, {QStringLiteral("balance_usd"), 12}}}};
}
}

class TestSettingsKeys : public QObject {
    Q_OBJECT

    StandinHub hub;
    std::unique_ptr<ModelRig> rig;

    // The settings window opened on the tab, once its pane shows what it reads.
    std::unique_ptr<SettingsWindow> open(SettingsPage page)
    {
        SettingsPages::remember(page);
        auto window = std::make_unique<SettingsWindow>(rig->model());
        window->open();
        if (!QTest::qWaitForWindowExposed(window.get()))
            return nullptr;
        // The tab shows (the second one once the billing read tells which), and what its pane
        // reads when shown has come in.
        const bool read = QTest::qWaitFor(
            [&] {
                if (window->view()->currentPage() != page || !window->view()->pane(page))
                    return false;
                switch (page) {
                case SettingsPage::congregation:
                    return rig->model().hubAccount()->account().has_value();
                case SettingsPage::billing:
                case SettingsPage::ai:
                    return rig->model().billing().has_value();
                default:
                    return true;
                }
            },
            20000);
        return read ? std::move(window) : nullptr;
    }

private Q_SLOTS:
    void initTestCase() { START_PANE_WORLD(hub, 0.05); }

    void init()
    {
        PaneWorld::fresh(hub);
        QVERIFY(hub.resetState());
        ModelTesting::setUpProfile();
        QVERIFY(KeychainTesting::set(Keychain::Item::deviceToken, StandinHub::seededToken()));
        ModelTesting::seedEngine({},
                                 {QStringLiteral("speech"), QStringLiteral("en"), QStringLiteral("fr"), QStringLiteral("es")});
        // French names and fixed translations, so that the glossary's rows are walked too.
        TestFiles::write(StandinEngine::folder() + QStringLiteral("/glossary/fr.json"),
                         QStringLiteral(R"({"local_names": ["Amélie", "Basile"],
                                            "terms": [{"en": "ward", "fr": "paroisse"}, {"en": "stake", "fr": "pieu"}]})")
                             .toUtf8());
        rig = std::make_unique<ModelRig>();
        rig->model().launch();
        WAIT_ENGINE_READY(*rig);
    }

    void cleanup() { rig.reset(); }

    void tabs_data()
    {
        QTest::addColumn<QString>("tag");
        // The congregation's way of paying, when not the seeded one's (credit).
        QTest::addColumn<QString>("billing");
        for (const char *tag : {"general", "billing", "languages", "voices", "glossary", "congregation"})
            QTest::newRow(tag) << tag << "";
        QTest::newRow("ai") << "ai"
                            << "own_key";
    }
    void tabs()
    {
        QFETCH(QString, tag);
        QFETCH(QString, billing);
        if (!billing.isEmpty())
            hub.setAnswer(QStringLiteral("GET /api/vl/billing"), billingAnswer(billing));
        const std::unique_ptr<SettingsWindow> window = open(*SettingsPages::fromTag(tag));
        QVERIFY(window);
        // The window opens with no control focused.
        QCOMPARE(QApplication::focusWidget(), window.get());
        AUDIT_WINDOW(window.get());
    }

    // The glossary of a language, with its names and its rows of fixed translations.
    void glossaryRows()
    {
        const std::unique_ptr<SettingsWindow> window = open(SettingsPage::glossary);
        QVERIFY(window);
        auto *picker = window->findChild<QComboBox *>(QStringLiteral("language"));
        QVERIFY(picker);
        const int french = picker->findData(QStringLiteral("fr"));
        picker->setCurrentIndex(french);
        Q_EMIT picker->activated(french);
        QTRY_COMPARE(window->findChildren<QWidget *>(QRegularExpression(QStringLiteral("^row:"))).size(), 2);
        AUDIT_WINDOW(window.get());
    }

    // A language's page with its voices.
    void languagePage()
    {
        const std::unique_ptr<SettingsWindow> window = open(SettingsPage::languages);
        QVERIFY(window);
        QWidget *row = nullptr;
        QTRY_VERIFY((row = window->findChild<QWidget *>(QStringLiteral("languageRow:es"))));
        row->findChild<QAbstractButton *>(QStringLiteral("open"))->click();
        QTRY_VERIFY(!window->findChildren<QWidget *>(QRegularExpression(QStringLiteral("^voiceRow:"))).isEmpty());
        AUDIT_WINDOW(window.get());
    }

    // The sheets a pane opens over the window.
    void sheets_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("button");
        QTest::newRow("send logs") << "general"
                                   << "sendLogs";
        QTest::newRow("sign out") << "congregation"
                                  << "signOut";
    }
    void sheets()
    {
        QFETCH(QString, tag);
        QFETCH(QString, button);
        const std::unique_ptr<SettingsWindow> window = open(*SettingsPages::fromTag(tag));
        QVERIFY(window);
        auto *opens = window->findChild<QAbstractButton *>(button);
        QVERIFY(opens);
        QTRY_VERIFY(opens->isEnabled());
        opens->click();
        QWidget *sheet = nullptr;
        QTRY_VERIFY((sheet = QApplication::activeModalWidget()));
        QVERIFY(QTest::qWaitForWindowExposed(sheet));
        AUDIT_WINDOW(sheet);
        sheet->close();
    }
};

QTEST_MAIN(TestSettingsKeys)
#include "tst_settingskeys.moc"
