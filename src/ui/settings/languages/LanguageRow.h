#pragma once

#include "core/OutputLanguage.h"

#include <QWidget>

#include <functional>

class AppModel;
class LanguageAction;
class PackageBadge;

// One language of the languages pane: its flag and name (a click opens its page), its package
// badge, its package button and a chevron that also opens its page.
class LanguageRow : public QWidget {
    Q_OBJECT
public:
    LanguageRow(AppModel *model, const OutputLanguage &language, std::function<void()> remove, QWidget *parent = nullptr);

    const OutputLanguage &language() const { return m_language; }
    LanguageAction *action() const { return m_action; }
    void refresh();

Q_SIGNALS:
    void opened();

private:
    AppModel *m_model;
    OutputLanguage m_language;
    PackageBadge *m_badge;
    LanguageAction *m_action;
};
