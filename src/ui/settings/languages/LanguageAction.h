#pragma once

#include "core/OutputLanguage.h"

#include <QWidget>

#include <functional>

class AppModel;
class QPushButton;
class ViewOperation;

// A language's package button: "Download" (no package, or one missing), "Try again" (its
// download failed), "Remove" (ready), nothing while it downloads or while its removal runs.
// Downloading asks the model for this one language (the button waits for the engine to take it);
// removing runs the creator's action.
class LanguageAction : public QWidget {
    Q_OBJECT
public:
    LanguageAction(AppModel *model, const OutputLanguage &language, std::function<void()> remove, QWidget *parent = nullptr);

    const OutputLanguage &language() const { return m_language; }
    // While the language's removal runs, its Remove button is hidden.
    void setRemoving(bool removing);
    // The button's title, or empty when none is shown.
    QString title() const;

private:
    void refresh();
    void clicked();

    AppModel *m_model;
    OutputLanguage m_language;
    std::function<void()> m_remove;
    bool m_removing = false;
    QPushButton *m_button;
    ViewOperation *m_download;
};
