/*
 * Keeps a tab widget and a parallel list of pages in step, so that a tab's index also finds its
 * page. The constructor fills both from the table; model and engine signals then lead to refresh,
 * which swaps the second tab when the billing mode changes and selects the remembered page. A pick
 * by the operator travels the other way, from the tab widget into the remembered page.
 */
#include "ui/settings/SettingsView.h"

#include "core/AppModel.h"
#include "ui/kit/QueuedRefresh.h"
#include "ui/kit/Symbol.h"
#include "ui/settings/LazyPane.h"
#include "ui/settings/SettingsPanes.h"

#include <QShowEvent>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// Zero-based, so this is the place right after General.
constexpr int secondTab = 1;

SettingsPage secondPage(bool ownKeyBilling)
{
    return ownKeyBilling ? SettingsPage::ai : SettingsPage::billing;
}
}

const QList<SettingsView::Tab> &SettingsView::table()
{
    static const QList<Tab> tabs{
        {SettingsPage::general, QStringLiteral("General"), QStringLiteral("gearshape")},
        {SettingsPage::ai, QStringLiteral("AI"), QStringLiteral("sparkles")},
        {SettingsPage::billing, QStringLiteral("Billing"), QStringLiteral("creditcard")},
        {SettingsPage::languages, QStringLiteral("Languages"), QStringLiteral("globe")},
        {SettingsPage::voices, QStringLiteral("Speaking"), QStringLiteral("speaker.wave.2")},
        {SettingsPage::glossary, QStringLiteral("Glossary"), QStringLiteral("character.book.closed")},
        {SettingsPage::congregation, QStringLiteral("Congregation"), QStringLiteral("building.columns")},
    };
    return tabs;
}

SettingsView::SettingsView(AppModel *model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_tabs(new QTabWidget(this))
    , m_refresh(QueuedRefresh::whileShown([this] { refresh(); }, this))
{
    setObjectName(QStringLiteral("settingsView"));
    setFixedSize(600, 520);
    m_tabs->setDocumentMode(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tabs);

    const bool own = m_model->ownKeyBilling();
    for (const Tab &tab : table()) {
        // Skips the one page of the pair that is not in use. With own-key billing,
        // secondPage(false) is billing, so the seven table rows give six tabs with AI at index 1.
        if (tab.page != secondPage(!own))
            insertTab(int(m_pages.size()), tab.page);
    }

    // Qt also reports a current tab when tabs are added, removed or selected from here; those
    // happen under a signal blocker, so what remains is the operator's pick.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        if (index >= 0 && index < m_pages.size())
            SettingsPages::remember(m_pages.at(index));
    });
    connect(m_model, &AppModel::billingChanged, m_refresh, &QueuedRefresh::schedule);
    connect(m_model, &AppModel::keyStateChanged, m_refresh, &QueuedRefresh::schedule);
    connect(m_model->engine(), &PublishedEngine::statusChanged, m_refresh, &QueuedRefresh::schedule);
    // At once, so the window opens on the tab asked for.
    connect(m_model, &AppModel::settingsRequested, this, &SettingsView::refresh);
    refresh();
}

QList<SettingsPage> SettingsView::pages() const
{
    return m_pages;
}

SettingsPage SettingsView::currentPage() const
{
    // With no current tab the index is -1, and value() falls back to general.
    return m_pages.value(m_tabs->currentIndex(), SettingsPage::general);
}

QWidget *SettingsView::pane(SettingsPage page) const
{
    const qsizetype index = m_pages.indexOf(page);
    // A page that has no tab now, such as billing while the AI tab is in its place, has index -1
    // and gives null.
    const auto *place = index < 0 ? nullptr : qobject_cast<LazyPane *>(m_tabs->widget(int(index)));
    return place ? place->content() : nullptr;
}

void SettingsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A window coming back from the task bar is not opened anew.
    if (!event->spontaneous())
        m_model->refreshBilling();
}

void SettingsView::insertTab(int index, SettingsPage page)
{
    for (const Tab &tab : table()) {
        if (tab.page != page)
            continue;
        const QSignalBlocker quiet(m_tabs);
        auto *place = new LazyPane([this, page] { return SettingsPanes::create(page, m_model); });
        m_tabs->insertTab(index, place, Symbol::icon(tab.symbol, ColorRole::Secondary, 16), tab.title);
        // Must use the same index as the tab widget: currentPage, pane and the pick handler all
        // look pages up by tab index.
        m_pages.insert(index, page);
    }
}

void SettingsView::refresh()
{
    const bool own = m_model->ownKeyBilling();
    const SettingsPage second = secondPage(own);
    // insertTab sets its own blocker inside this one; when that ends it restores the blocked
    // state, so the selections below stay quiet too.
    const QSignalBlocker quiet(m_tabs);
    if (m_pages.at(secondTab) != second) {
        // Read before the removal, because removing the current tab makes the tab widget choose
        // another one.
        const bool wasShown = m_tabs->currentIndex() == secondTab;
        QWidget *old = m_tabs->widget(secondTab);
        m_tabs->removeTab(secondTab);
        m_pages.removeAt(secondTab);
        // removeTab takes the place out without deleting it. deleteLater frees it, with the pane
        // it may have built, once control is back in the event loop.
        old->deleteLater();
        insertTab(secondTab, second);
        if (wasShown)
            m_tabs->setCurrentIndex(secondTab);
    }
    // A page without a tab gives -1 and leaves the current tab as it is.
    const qsizetype wanted = m_pages.indexOf(SettingsPages::shown(SettingsPages::rememberedTag(), own));
    if (wanted >= 0 && m_tabs->currentIndex() != wanted)
        m_tabs->setCurrentIndex(int(wanted));
}
