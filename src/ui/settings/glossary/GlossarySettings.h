#pragma once

#include "core/glossary/Glossaries.h"
#include "core/glossary/GlossaryDocument.h"
#include "engine/PublishedEngine.h"
#include "ui/kit/KeyedRows.h"

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <QWidget>

#include <optional>

class AppModel;
class Confirmation;
class GlossaryRow;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class ViewOperation;

// The glossary tab: one language's glossary at a time, as the engine stores it. The operator
// edits the names of people in the congregation and, for languages other than English, the
// words with a fixed translation; Save posts the whole document built on the one read, every
// part the pane does not edit carried through.
//
// A document is held together with the language it was read for, and the editors and Save
// work only while the document of the selected language is held: a change of language clears
// the working copy at once, and reads made for another language than the selected one are stale
// (Glossaries), so one language's glossary is never written to another. A save lands on its own
// language: turning back to a language whose save runs (or failed) shows the document that save
// posts, and its outcome is told there. A read that answers while a save of its language runs,
// or after that save landed, is stale too: under "Saved" the pane shows what the engine holds.
//
// Unsaved edits are not dropped without the operator's word: a change of language asks first (the
// picker shows the language edited until the operator agrees), and the read made when the pane is
// shown again leaves them in place.
class GlossarySettings : public QWidget {
    Q_OBJECT
public:
    using Pair = GlossaryDocument::Pair;

    explicit GlossarySettings(AppModel *model, QWidget *parent = nullptr);

    QString language() const { return m_lang; }
    // Shows another language's glossary: its working copy is cleared and read afresh, or the
    // document of its running or failed save is shown. With unsaved edits it asks first.
    void selectLanguage(const QString &code);
    // Reads the selected language's glossary; an answer that arrives while that language is
    // still selected (and no later read was started) replaces the working copy unless it holds
    // unsaved edits.
    void load();
    // Posts the document built from the one read and the edits. Does nothing unless there are
    // edits, the selected language's document is held and no save runs.
    void save();
    // The fixed-translation rows shown, of all three lists.
    const QList<Pair> &pairs() const { return m_pairs; }
    bool dirty() const { return m_dirty; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    struct Held {
        QString lang;
        QJsonObject raw; // as last read or saved: the base of the next save
    };

    bool holding() const;
    void switchTo(const QString &code);
    void confirmSwitch(const QString &code);
    void showSave(const Glossaries::Save &save);
    QString namesText() const;
    void apply(const QJsonObject &document);
    void clearWorkingCopy();
    // The rows of the pairs, in their order.
    void showRows();
    GlossaryRow *makeRow(const QUuid &id);
    void addPair();
    void removePair(const QUuid &id);
    void editPair(const QUuid &id, const QString &en, const QString &to);
    void edited();
    void engineStateChanged();
    void refresh();

    AppModel *m_model;
    QComboBox *m_picker;
    QLabel *m_statusLine;
    QPushButton *m_save;
    ViewOperation *m_saving;
    QPlainTextEdit *m_names;
    QWidget *m_fixed;
    QToolButton *m_add;
    QVBoxLayout *m_rowStack;
    QLabel *m_englishHint;

    QString m_lang = QStringLiteral("en");
    std::optional<Held> m_held;
    QList<Pair> m_pairs;
    KeyedRows<QUuid, GlossaryRow> m_rows{[this](const QUuid &id) { return makeRow(id); }};
    bool m_namesEditable = true;
    bool m_termsEditable = true;
    std::optional<QString> m_status;
    // Edits that no save, running or done, holds; a save that fails leaves its edits unsaved again.
    bool m_dirty = false;
    // The language of the save that runs.
    QString m_savingLang;
    QPointer<Confirmation> m_switchQuestion;
    PublishedEngine::State m_engineState = PublishedEngine::State::stopped();
};
