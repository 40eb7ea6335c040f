#pragma once

#include "core/OutputLanguage.h"
#include "ui/kit/KeyedRows.h"
#include "ui/settings/languages/VoiceSamples.h"

#include <QList>
#include <QWidget>

#include <optional>

class AppModel;
class SettingsForm;
class FormSection;
class KeyedOperation;
class LanguageDetail;
class LanguageRow;
class QLabel;
class QLineEdit;
class QStackedLayout;
class QToolButton;
class QueuedRefresh;

// The Languages tab: the catalogue's languages in three groups (downloaded, still to download,
// not available here) with a search, downloads, retries and removals after a confirmation, the
// speech-recognition package, and each language's own page in place of the list.
class LanguageSettings : public QWidget {
    Q_OBJECT
public:
    explicit LanguageSettings(AppModel *model, QWidget *parent = nullptr);

    // The groups as the list shows them, filtered by the search, computed afresh on each call.
    QList<OutputLanguage> downloaded() const;
    QList<OutputLanguage> others() const;
    QList<OutputLanguage> unusable() const;
    // The languages whose English or native name contains the trimmed search, in the given order.
    QList<OutputLanguage> matching(const QList<OutputLanguage> &languages) const;
    // Refuses the removal of a language of the running meeting, or asks for a confirmation.
    void askToRemove(const OutputLanguage &language);

    // Where the language pages find voice samples and how they play them.
    void setSamples(const VoiceSamples &samples);

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void refresh();
    void refreshList();
    void showPage();
    void closePage();
    void open(const OutputLanguage &language);
    void back();
    void confirm(const OutputLanguage &language);
    QString emptyText() const;
    LanguageRow *makeRow(const QString &code);
    QWidget *makeUnusableRow(const QString &code);

    AppModel *m_model;
    QueuedRefresh *m_refresh;
    VoiceSamples m_samples;
    QString m_search;
    std::optional<OutputLanguage> m_open;
    std::optional<QString> m_problem;
    // One removal at a time per language.
    KeyedOperation *m_removals;

    QStackedLayout *m_stack;
    SettingsForm *m_starting;
    SettingsForm *m_list;
    LanguageDetail *m_page = nullptr;
    QLineEdit *m_searchField;
    QToolButton *m_clear;
    FormSection *m_downloaded;
    FormSection *m_others;
    FormSection *m_unusable;
    QLabel *m_emptyText;
    QLabel *m_problemLabel;
    // The rows of the languages listed, in either of the first two groups, and those of the third.
    KeyedRows<QString, LanguageRow> m_rows;
    KeyedRows<QString, QWidget> m_unusableRows;
};
