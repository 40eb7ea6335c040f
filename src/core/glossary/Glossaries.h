#pragma once

#include "base/Era.h"
#include "base/Outcome.h"
#include "base/Problem.h"

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <map>
#include <optional>

class Engine;

// The engine's glossaries as the glossary pane edits them, one language at a time: every read and
// save goes through here, and so do the rules that keep one language's glossary from being
// written to another and a screen from showing a document older than the one it saved.
//
// A save belongs to its language, not to the moment it was asked in: while it runs, and after it
// failed, the document it posts is kept here, so a pane that turns back to that language shows
// what the operator saved instead of what the engine held before (and builds its next save on it).
class Glossaries final : public QObject {
    Q_OBJECT
public:
    // The save of a language that runs, or the last one, which failed and was neither followed by
    // a save that succeeded nor discarded.
    struct Save {
        QJsonObject base; // the document it was built on, as last read or saved
        QJsonObject document; // the document posted
        bool running = true;
        std::optional<Problem> problem; // why it failed, or that its outcome is not known
    };

    explicit Glossaries(Engine *engine, QObject *parent = nullptr);

    // The pane turned to another language: reads asked for the one before are stale from now on.
    void languageChanged();
    // One language's document (GlossaryDocument). Stale when another language was selected or a
    // newer read started meanwhile, while a save of that language runs, or once one has landed
    // since (the answer may hold the document it replaced). Refused with "Could not load the
    // glossary." when the engine runs, with "Waiting for the engine…" when it does not.
    QCoro::Task<Outcome<QJsonObject>> read(QString lang);
    // Posts the whole document, built on base. Refused: the engine's text, "Could not save."
    // without one; unknown when no answer came. One save of a language at a time: the pane waits
    // for the running one before it starts another.
    QCoro::Task<Outcome<>> save(QString lang, QJsonObject base, QJsonObject document);
    // The save of the language that runs or failed last, if any.
    std::optional<Save> lastSave(const QString &lang) const;
    // The operator gave up the document of a failed save.
    void discard(const QString &lang);

private:
    Engine *m_engine;
    // A new era at every change of language.
    Era m_language;
    // The newest read.
    Era m_reads;
    // Per language, a new era whenever a save lands.
    std::map<QString, Era> m_landed;
    QHash<QString, Save> m_saves;
    Era m_alive;
};
