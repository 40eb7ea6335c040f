#include "core/glossary/Glossaries.h"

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
    const Era::Mark asked = m_alive.mark() + m_language.mark() + m_reads.next() + m_landed[lang].mark();
    const Outcome<QJsonObject> answer = co_await m_engine->client().glossary(lang);
    // A save of this language runs: the answer may hold the document it replaces, and what the
    // pane shows is what that save posts.
    if (!asked.current() || (m_saves.contains(lang) && m_saves.value(lang).running))
        co_return Outcome<QJsonObject>::stale();
    if (answer.isDone())
        co_return answer;
    co_return Outcome<QJsonObject>::refused({m_engine->state().kind() == PublishedEngine::State::Running
                                                 ? QStringLiteral("Could not load the glossary.")
                                                 : QStringLiteral("Waiting for the engine…")});
}

QCoro::Task<Outcome<>> Glossaries::save(QString lang, QJsonObject base, QJsonObject document)
{
    const Era::Mark alive = m_alive.mark();
    m_saves.insert(lang, Save{base, document, true, std::nullopt});
    const Outcome<> answer = co_await m_engine->client().saveGlossary(lang, document);
    if (!alive.current())
        co_return Outcome<>::stale();
    // A read asked before this save landed may answer with the document the save replaced.
    m_landed[lang].advance();
    if (answer.isDone())
        m_saves.remove(lang);
    else
        m_saves.insert(lang, Save{base, document, false, answer.problem()});
    co_return answer;
}

std::optional<Glossaries::Save> Glossaries::lastSave(const QString &lang) const
{
    const auto found = m_saves.constFind(lang);
    return found == m_saves.cend() ? std::nullopt : std::optional<Save>(*found);
}

void Glossaries::discard(const QString &lang)
{
    if (const auto found = m_saves.constFind(lang); found != m_saves.cend() && !found->running)
        m_saves.remove(lang);
}
