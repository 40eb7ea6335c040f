#pragma once

// Helpers for the tests of the engine's local client, status poll and operator
// feed against the stand-in engine.

#include "StandinEngine.h"
#include "TestEnvironment.h"

#include "engine/client/Engine.h"
#include "engine/client/EngineRequests.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <optional>
#include <type_traits>

namespace ClientTesting {

// Runs a task of the engine to its end (the event loop keeps running meanwhile).
template <class T>
T run(QCoro::Task<T> task)
{
    if constexpr (std::is_void_v<T> || std::is_default_constructible_v<T>) {
        return QCoro::waitFor(std::move(task));
    } else {
        // An outcome has no empty state to wait in.
        auto held = [](QCoro::Task<T> running) -> QCoro::Task<std::optional<T>> { co_return co_await std::move(running); };
        return *QCoro::waitFor(held(std::move(task)));
    }
}

// A record file of the stand-in ("feeds.jsonl", ...) in this test's control folder.
inline QList<QJsonObject> records(const QString &name)
{
    return StandinEngine::records(StandinEngine::folder() + QLatin1Char('/') + name);
}

// The stand-in's feed record: events "open", "refused", "received", "closed by operator", "close".
inline QList<QJsonObject> feedEvents(const QString &event = {})
{
    QList<QJsonObject> found;
    for (const QJsonObject &record : records(QStringLiteral("feeds.jsonl"))) {
        if (event.isEmpty() || record.value(QStringLiteral("event")).toString() == event)
            found.append(record);
    }
    return found;
}

// The requests the stand-in got for one method and path, oldest first.
inline QList<QJsonObject> requestsTo(const QString &method, const QString &path)
{
    QList<QJsonObject> found;
    for (const QJsonObject &request : StandinEngine::requests()) {
        if (request.value(QStringLiteral("method")).toString() == method
            && request.value(QStringLiteral("path")).toString() == path)
            found.append(request);
    }
    return found;
}

// Paths of the requests after the first `skip`, for the order of what the console asked.
inline QStringList paths(const QList<QJsonObject> &requests)
{
    QStringList found;
    for (const QJsonObject &request : requests)
        found.append(request.value(QStringLiteral("path")).toString());
    return found;
}

using StandinEngine::control;

// Sends messages over the feed to the connected console; false when no console was connected.
inline bool push(const Engine &engine, const QJsonArray &messages)
{
    return control(engine.client().port(), QStringLiteral("standin/feed"), {{QStringLiteral("messages"), messages}})
               .value(QStringLiteral("delivered"))
               .toInt()
        > 0;
}

// Waits until the console's feed connection is subscribed at the stand-in.
inline bool feedConnected(const Engine &engine, int milliseconds = conditionDeadline)
{
    return QTest::qWaitFor([&] { return push(engine, {}); }, milliseconds);
}

// Starts a meeting as the console does: the microphone, with the chosen input when the settings name one.
inline Outcome<> startMeeting(Engine &engine)
{
    return run(engine.client().start(engine.settings()));
}

inline Outcome<> stopMeeting(Engine &engine)
{
    return run(engine.client().stop());
}

inline QJsonObject chunk(qint64 seq, const QString &meeting, const QString &text = QStringLiteral("heard"))
{
    QJsonObject message{{"type", "chunk"},
                        {"seq", seq},
                        {"en", text},
                        {"status", "done"},
                        {"langs", QJsonObject{{"fr", QJsonObject{{"text", text + " (fr)"}, {"status", "aired"}}}}}};
    if (!meeting.isEmpty())
        message.insert(QStringLiteral("meeting"), meeting);
    return message;
}
}
