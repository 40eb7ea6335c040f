#pragma once

#include "base/Era.h"
#include "core/Outcome.h"

#include <QJsonObject>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

class Engine;

// The engine's glossaries as the glossary pane edits them, one language at a time: every read and
// save goes through here, and so do the rules that keep one language's glossary from being
// written to another and a screen from showing a document older than the one it saved.
class Glossaries final : public QObject {
    Q_OBJECT
public:
    explicit Glossaries(Engine *engine, QObject *parent = nullptr);

    // The pane turned to another language: answers for the one before are stale from now on.
    void languageChanged();
    // One language's document (GlossaryDocument). Stale when another language was selected or a
    // newer read started meanwhile, while a save of the selected language runs, or once one has
    // landed since (the answer may hold the document it replaced). Refused with "Could not load
    // the glossary." when the engine runs, with "Waiting for the engine…" when it does not.
    QCoro::Task<Outcome<QJsonObject>> read(QString lang);
    // Posts the whole document. Refused: the engine's text, "Could not save." without one;
    // unknown when no answer came; stale when another language was selected meanwhile.
    QCoro::Task<Outcome<>> save(QString lang, QJsonObject document);

private:
    Engine *m_engine;
    // A new era at every change of language.
    Era m_language;
    // The newest read; a save that lands ends it too.
    Era m_reads;
    // The language's era of the save that runs.
    std::optional<Era::Mark> m_saving;
    Era m_alive;
};
