#include "core/glossary/Glossaries.h"

#include "core/glossary/GlossaryDocument.h"
#include "engine/client/Engine.h"

Glossaries::Glossaries(Engine *engine, QObject *parent)
    : QObject(parent)
    , m_engine(engine)
{
}

void Glossaries::languageChanged()
{
    m_language.advance();
}

QCoro::Task<Outcome<QJsonObject>> Glossaries::read(QString lang)
{
    const Era::Mark asked = m_alive.mark() + m_language.mark() + m_reads.next();
    const std::optional<QJsonValue> answer = co_await m_engine->getJSON(GlossaryDocument::path(lang));
    // A save of this language runs: the answer may hold the document it replaces, and what the
    // pane shows is what that save posts.
    if (!asked.current() || (m_saving && m_saving->current()))
        co_return Outcome<QJsonObject>::stale();
    if (answer && answer->isObject())
        co_return Outcome<QJsonObject>::done(answer->toObject());
    co_return Outcome<QJsonObject>::refused({m_engine->state().kind() == PublishedEngine::State::Running
                                                 ? QStringLiteral("Could not load the glossary.")
                                                 : QStringLiteral("Waiting for the engine…")});
}

QCoro::Task<Outcome<>> Glossaries::save(QString lang, QJsonObject document)
{
    const Era::Mark alive = m_alive.mark();
    const Era::Mark language = m_language.mark();
    m_saving = language;
    const Outcome<QByteArray> answer = co_await m_engine->post(GlossaryDocument::path(lang), document,
                                                               QStringLiteral("Could not save."));
    if (!alive.current())
        co_return Outcome<>::stale();
    m_saving.reset();
    if (!language.current())
        co_return Outcome<>::stale();
    // A read started before this save landed may answer with the document the save replaced.
    m_reads.advance();
    co_return answer.withoutValue();
}
