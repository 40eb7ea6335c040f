// The settings and the package list the engine publishes, and the changes that refresh them.
#include "engine/client/Engine.h"

QCoro::Task<Outcome<>> Engine::set(QJsonObject patch, QString refusal)
{
    const Era::Mark alive = m_alive.mark();
    co_await m_settingsWrites.enter();
    const Outcome<> answer = co_await m_client.changeSettings(patch, refusal);
    if (!alive.current())
        co_return Outcome<>::stale();
    m_settingsWrites.leave();
    // Whatever the answer, the published settings show what the engine now holds.
    co_await loadSettings();
    co_return answer;
}

QCoro::Task<> Engine::loadSettings()
{
    const Era::Mark alive = m_alive.mark();
    const quint64 asked = m_settingsReads.ask();
    const Outcome<EngineSettings> answer = co_await m_client.settings();
    if (!alive.current() || !answer.isDone() || !m_settingsReads.take(asked) || answer.value() == m_settings)
        co_return;
    m_settings = answer.value();
    Q_EMIT settingsChanged();
}

QCoro::Task<> Engine::refreshPackages()
{
    if (m_state.kind() != State::Running)
        co_return;
    const Era::Mark alive = m_alive.mark();
    const quint64 asked = m_packageReads.ask();
    const Outcome<PackageList> answer = co_await m_client.packages(m_packageLanguages);
    if (!alive.current() || !answer.isDone() || !m_packageReads.take(asked) || answer.value().packages == m_packages)
        co_return;
    m_packages = answer.value().packages;
    Q_EMIT packagesChanged();
}

void Engine::setPackageLanguages(const QStringList &codes)
{
    if (codes == m_packageLanguages)
        return;
    m_packageLanguages = codes;
    refreshPackages();
}

QCoro::Task<Outcome<>> Engine::download(QStringList codes)
{
    const Outcome<> answer = co_await m_client.download(codes);
    // Done: the engine of this launch answered, so it is still there.
    if (answer.isDone())
        co_await refreshPackages();
    co_return answer;
}

QCoro::Task<Outcome<>> Engine::remove(QString code)
{
    const Outcome<> answer = co_await m_client.remove(code);
    if (answer.isDone())
        co_await refreshPackages();
    co_return answer;
}
