#pragma once

#include <QString>

#include <functional>
#include <optional>

// One readiness row shown before a meeting: identified by `id`; a `bad` row blocks the start.
struct Check {
    // In this order; only Bad blocks a start.
    enum class State { Ok, Warn, Bad, Pending };

    // The fix a row offers: a button title and what pressing it does.
    struct Action {
        QString title;
        std::function<void()> run;
    };

    QString id; // "mic", "input", "level", "power", "net", "key", "languages", "engine" or "models"
    QString title;
    State state = State::Pending;
    QString detail; // empty when there is nothing to add
    std::optional<Action> action;
};
