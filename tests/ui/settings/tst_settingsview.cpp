// The settings window's content: its tab table, the remembered tab, the AI/Billing swap and the
// billing refresh on each opening, against the stand-in hub and engine.

#include "KeychainTesting.h"
#include "ModelRig.h"
#include "ModelTesting.h"
#include "PaneWorld.h"
#include "StandinHub.h"
#include "TestEnvironment.h"
#include "base/Preferences.h"
#include "ui/settings/SettingsView.h"
#include "ui/settings/languages/LanguageSettings.h"

#include <QApplication>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QtTest>

using namespace ModelTesting;

Q_DECLARE_METATYPE(std::optional<QString>)

namespace {
QStringList titles(const SettingsView &view)
{
    QStringList found;
    for (int i = 0; i < view.tabs()->count(); ++i)
        found.append(view.tabs()->tabText(i));
    return found;
}

// A top-level window around the view, opened and closed as the settings window is.
class Window {
public:
    explicit Window(AppModel &model)
        : view(new SettingsView(&model, &window))
    {
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSizeConstraint(QLayout::SetFixedSize);
        layout->addWidget(view);
    }
    void open()
    {
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    QWidget window;
    SettingsView *view;
};

void clickTab(SettingsView &view, SettingsPage page)
{
    QTabBar *bar = view.tabs()->tabBar();
    const int index = int(view.pages().indexOf(page));
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
}

QJsonObject billingAnswer(const QString &mode)
{
    return {{QStringLiteral("status"), 200},
            {QStringLiteral("json"), QJsonObject{{QStringLiteral("billing"), mode}, {QStringLiteral("balance_usd"), 0}}}};
}
}

class TestSettingsView : public QObject {
    Q_OBJECT

    StandinHub hub;

private Q_SLOTS:
    void initTestCase() { START_PANE_WORLD(hub, 1); }

    void init() { PaneWorld::fresh(hub); }

    // (stored tag, billing mode) -> the tab shown; the stored tag is never rewritten by showing.
    void tabTable_data()
    {
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<QString>("billingMode");
        QTest::addColumn<SettingsPage>("shown");
        QTest::addColumn<QString>("second");

        const std::optional<QString> none;
        QTest::newRow("first opening ever") << none << "credits" << SettingsPage::general << "Billing";
        QTest::newRow("own key, stored billing") << std::optional<QString>("billing") << "own_key" << SettingsPage::ai << "AI";
        QTest::newRow("credit, stored ai") << std::optional<QString>("ai") << "credits" << SettingsPage::billing << "Billing";
        QTest::newRow("own key, stored ai") << std::optional<QString>("ai") << "own_key" << SettingsPage::ai << "AI";
        QTest::newRow("credit, stored billing")
            << std::optional<QString>("billing") << "credits" << SettingsPage::billing << "Billing";
        QTest::newRow("speaking") << std::optional<QString>("voices") << "credits" << SettingsPage::voices << "Billing";
        QTest::newRow("congregation, own key")
            << std::optional<QString>("congregation") << "own_key" << SettingsPage::congregation << "AI";
        QTest::newRow("internal billing is not own key")
            << std::optional<QString>("ai") << "internal" << SettingsPage::billing << "Billing";
        QTest::newRow("no tab's tag") << std::optional<QString>("Languages") << "own_key" << SettingsPage::general << "AI";
    }
    void tabTable()
    {
        QFETCH(std::optional<QString>, stored);
        QFETCH(QString, billingMode);
        QFETCH(SettingsPage, shown);
        QFETCH(QString, second);
        if (stored)
            Preferences::settingsTab.set(*stored);
        Preferences::hubBilling.set(billingMode);
        ModelRig rig;
        Window window(rig.model());
        window.open();

        QCOMPARE(window.view->size(), QSize(600, 520));
        QCOMPARE(titles(*window.view), QStringList({"General", second, "Languages", "Speaking", "Glossary", "Congregation"}));
        QCOMPARE(window.view->currentPage(), shown);
        // Only the pane shown is built.
        QWidget *pane = window.view->pane(shown);
        QVERIFY(pane && pane->isVisible());
        QVERIFY(window.view->tabs()->currentWidget()->isAncestorOf(pane));
        for (SettingsPage page : window.view->pages())
            QCOMPARE(window.view->pane(page) != nullptr, page == shown);
        QApplication::processEvents();
        QCOMPARE(Preferences::settingsTab.isSet(), stored.has_value());
        if (stored)
            QCOMPARE(Preferences::settingsTab.value(), *stored);
    }

    // Only the operator's pick is stored; a tag stored with openSettings switches an open window
    // at once; the pick is shown again by the next view (a restart).
    void pickingAndAskingForTabs()
    {
        Preferences::hubBilling.set(QStringLiteral("credits"));
        ModelRig rig;
        {
            Window window(rig.model());
            window.open();
            clickTab(*window.view, SettingsPage::voices);
            QCOMPARE(window.view->currentPage(), SettingsPage::voices);
            QCOMPARE(Preferences::settingsTab.value(), QStringLiteral("voices"));

            // The readiness check's "Settings…" while the window shows another tab.
            rig.model().openSettings(SettingsPage::ai);
            QTRY_COMPARE(window.view->currentPage(), SettingsPage::billing);
            QCOMPARE(Preferences::settingsTab.value(), QStringLiteral("ai"));
            rig.model().openSettings(SettingsPage::languages);
            QTRY_COMPARE(window.view->currentPage(), SettingsPage::languages);
            QCOMPARE(Preferences::settingsTab.value(), QStringLiteral("languages"));

            clickTab(*window.view, SettingsPage::glossary);
            QCOMPARE(Preferences::settingsTab.value(), QStringLiteral("glossary"));
        }
        Window again(rig.model());
        again.open();
        QCOMPARE(again.view->currentPage(), SettingsPage::glossary);
    }

    // Opening the window three times, with tab switches while it is open, reads billing three times.
    void billingRefreshedOnEachOpening()
    {
        setUpProfile();
        QVERIFY(KeychainTesting::set(Keychain::Item::deviceToken, StandinHub::seededToken()));
        ModelRig rig;
        Window window(rig.model());
        const QString billing = QStringLiteral("GET /api/vl/billing");
        for (int opening = 1; opening <= 3; ++opening) {
            window.open();
            QTRY_COMPARE(hub.requests(billing).size(), opening);
            QTRY_VERIFY(rig.model().billing().has_value());
            // Not the billing tab: its pane reads billing each time it comes into view.
            clickTab(*window.view, SettingsPage::congregation);
            clickTab(*window.view, SettingsPage::languages);
            window.window.raise();
            window.window.activateWindow();
            QApplication::processEvents();
            window.window.close();
        }
        QTest::qWait(200);
        QCOMPARE(hub.requests(billing).size(), 3);
    }

    // A billing answer that turns the congregation to its own key while Billing is shown: the
    // second tab becomes AI in place and stays selected; the stored tag is left alone.
    void billingAnswerSwapsTheSecondTab()
    {
        setUpProfile();
        QVERIFY(KeychainTesting::set(Keychain::Item::deviceToken, StandinHub::seededToken()));
        Preferences::settingsTab.set(QStringLiteral("billing"));
        ModelRig rig;
        Window window(rig.model());
        window.open();
        QTRY_VERIFY(rig.model().billing().has_value());
        QCOMPARE(window.view->currentPage(), SettingsPage::billing);
        QPointer<QWidget> billingPane = window.view->pane(SettingsPage::billing);
        QVERIFY(billingPane);
        // A pane once shown stays through the swap.
        QVERIFY(!window.view->pane(SettingsPage::languages));
        clickTab(*window.view, SettingsPage::languages);
        QWidget *languagesPane = window.view->pane(SettingsPage::languages);
        QVERIFY(qobject_cast<LanguageSettings *>(languagesPane));
        clickTab(*window.view, SettingsPage::billing);
        QCOMPARE(window.view->pane(SettingsPage::billing), billingPane);
        QVERIFY(!window.view->pane(SettingsPage::voices));

        hub.setAnswer(QStringLiteral("GET /api/vl/billing"), billingAnswer(QStringLiteral("own_key")));
        window.window.close();
        window.open();
        QTRY_COMPARE(window.view->currentPage(), SettingsPage::ai);
        QCOMPARE(window.view->tabs()->tabText(1), QStringLiteral("AI"));
        QCOMPARE(window.view->tabs()->count(), 6);
        QTRY_VERIFY(!billingPane);
        QCOMPARE(window.view->pane(SettingsPage::languages), languagesPane);
        QCOMPARE(Preferences::settingsTab.value(), QStringLiteral("billing"));

        // And back: Billing again, selected, with a fresh pane.
        hub.setAnswer(QStringLiteral("GET /api/vl/billing"), billingAnswer(QStringLiteral("credits")));
        window.window.close();
        window.open();
        QTRY_COMPARE(window.view->currentPage(), SettingsPage::billing);
        QCOMPARE(window.view->tabs()->tabText(1), QStringLiteral("Billing"));
        QCOMPARE(Preferences::settingsTab.value(), QStringLiteral("billing"));
    }
};

VORLUNE_WIDGET_TEST_MAIN(TestSettingsView)
#include "tst_settingsview.moc"
