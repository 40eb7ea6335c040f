#pragma once

#include "core/AppModel.h"
#include "core/OutputLanguage.h"

#include <QStringList>
#include <QWidget>

#include <optional>

class LanguageSection;
class LinkButton;
class QLabel;
class QueuedRefresh;

// The picker of the meeting's languages: the spoken ones above, the translations below, each
// language a tile that a click switches on or off through the model. A refused click shows the
// refusal as an orange note until the chosen languages change. Three forms: the idle pane's
// (full, with its title), the meeting's languages card (compact), and the first-run step's
// (every catalogue language, downloaded or not, and no link to the settings).
class LanguageSelector : public QWidget {
    Q_OBJECT
public:
    struct Form {
        bool compact = false;
        bool showTitle = false;
        bool everyLanguage = false;
    };

    LanguageSelector(AppModel *model, Form form, QWidget *parent = nullptr);

    // Recomputes everything from the profile and the engine's packages.
    void refresh();

    const std::optional<QString> &note() const { return m_note; }
    LanguageSection *section(AppModel::LanguageRole role) const;

    // The languages of a side, in the list's order: with every language all of them, otherwise
    // those whose package is ready or that this side has chosen.
    QList<OutputLanguage> shown(const QList<OutputLanguage> &languages, AppModel::LanguageRole role) const;
    // "English → French and English. English listeners hear that speakers in the original."
    static std::optional<QString> summary(const QStringList &speakers, const QStringList &targets);
    // "A", "A and B", "A, B and C".
    static QString list(const QStringList &names);

private:
    void click(const QString &code, AppModel::LanguageRole role);
    void profileChanged();
    void showSection(AppModel::LanguageRole role, const QList<OutputLanguage> &languages);
    void openLanguageSettings();

    AppModel *m_model;
    Form m_form;
    std::optional<QString> m_note;
    QStringList m_speakers;
    QStringList m_targets;
    QueuedRefresh *m_refresh;
    LanguageSection *m_speakerSection;
    LanguageSection *m_targetSection;
    QLabel *m_noteLabel;
    QLabel *m_summary;
    LinkButton *m_settingsLink;
};
