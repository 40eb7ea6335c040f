#pragma once

#include "core/SettingsPage.h"

#include <QList>
#include <QWidget>

class AppModel;
class QTabWidget;
class QueuedRefresh;

// The settings window's content, 600 × 520: six tabs, the second one the AI pane while the
// congregation pays the AI vendor with its own key and the billing pane otherwise, swapped in place
// when that changes. It shows the tab remembered in the settingsTab preference and writes the
// preference only when the operator picks a tab. Each time it is shown it refreshes billing. A
// pane is built when its tab is first shown.
class SettingsView final : public QWidget {
    Q_OBJECT
public:
    explicit SettingsView(AppModel *model, QWidget *parent = nullptr);

    // The tabs in display order, and the one shown.
    QList<SettingsPage> pages() const;
    SettingsPage currentPage() const;
    // The tab's pane; none until the tab was first shown.
    QWidget *pane(SettingsPage page) const;
    QTabWidget *tabs() const { return m_tabs; }

    struct Tab {
        SettingsPage page;
        QString title;
        QString symbol;
    };
    // Every tab of the table, in display order (the AI and Billing tabs share the second place).
    static const QList<Tab> &table();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();
    void insertTab(int index, SettingsPage page);

    AppModel *m_model;
    QTabWidget *m_tabs;
    QueuedRefresh *m_refresh;
    QList<SettingsPage> m_pages;
};
