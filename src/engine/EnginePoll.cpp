// A first-answer check standing in for the full status poll: it asks
// api/status every 0.5 s until a status decodes, then marks the engine running
// and keeps asking every 2 s; it gives a start up that has not answered more
// than 90 s after the launch.
#include "engine/Engine.h"

#include "engine/TimeScale.h"

#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroTimer>
#include <QNetworkReply>
#include <QPointer>
#include <QProcess>

using namespace std::chrono_literals;

void Engine::poll()
{
    cancel(m_pollTask);
    m_pollTask = std::make_shared<bool>(false);
    runPoll(m_pollTask);
}

QCoro::Task<> Engine::runPoll(TaskToken token)
{
    const QPointer<Engine> self(this);
    while (!*token) {
        std::optional<EngineStatus> answer;
        if (m_port != 0) {
            QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/api/status").arg(m_port)));
            request.setTransferTimeout(TimeScale::scaledMs(5000));
            QNetworkReply *reply = m_network.get(request);
            co_await qCoro(reply).waitForFinished();
            if (!self || *token)
                co_return;
            if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200)
                answer = EngineStatus::decode(reply->readAll());
            reply->deleteLater();
        }
        if (answer && m_state.kind() != State::Running) {
            setState(State::running());
            m_restarts = 0;
            if (m_onRunning)
                m_onRunning();
        } else if (!answer && m_state.kind() == State::Starting && m_process
                   && std::chrono::steady_clock::now() - m_launchedAt > TimeScale::scaled(90s)) {
            giveUpStarting();
            co_return;
        }
        co_await QCoro::sleepFor(TimeScale::scaled(m_state.kind() == State::Running ? 2000ms : 500ms));
        if (!self)
            co_return;
    }
}
