#pragma once

#include <QEventLoop>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

// Runs a QCoro task to its end in a nested event loop, keeping its result or
// the exception it threw, so a test can look at either. A task that has not
// finished within `limit` is reported as not finished; the default bounds only a hang, generously,
// since a loaded machine can stretch a task that talks to a stand-in far beyond its usual time.
template <typename T>
struct TaskOutcome {
    using Value = std::conditional_t<std::is_void_v<T>, bool, T>;
    bool finished = false;
    std::optional<Value> value;
    std::exception_ptr error;
};

namespace RunTaskDetail {
template <typename T>
struct Shared {
    TaskOutcome<T> outcome;
    QEventLoop *loop = nullptr;
};

template <typename T>
QCoro::Task<> capture(QCoro::Task<T> task, std::shared_ptr<Shared<T>> shared)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            shared->outcome.value = true;
        } else {
            shared->outcome.value = co_await std::move(task);
        }
    } catch (...) {
        shared->outcome.error = std::current_exception();
    }
    shared->outcome.finished = true;
    if (shared->loop)
        shared->loop->quit();
}
}

template <typename T>
TaskOutcome<T> runTask(QCoro::Task<T> task, std::chrono::milliseconds limit = std::chrono::seconds(60))
{
    auto shared = std::make_shared<RunTaskDetail::Shared<T>>();
    auto runner = RunTaskDetail::capture(std::move(task), shared);
    if (!shared->outcome.finished) {
        QEventLoop loop;
        shared->loop = &loop;
        QTimer::singleShot(limit, &loop, &QEventLoop::quit);
        loop.exec();
        shared->loop = nullptr;
    }
    return shared->outcome;
}
