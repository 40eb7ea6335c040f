#pragma once

#include "base/Outcome.h"

#include <type_traits>

// Hands a done outcome's value to a view's callback: with the value when it takes one, with nothing
// when it takes none, not at all when there is no callback (nullptr).
template <typename Done, typename Value>
void handDone(Done &done, const Outcome<Value> &outcome)
{
    if constexpr (std::is_invocable_v<Done &, decltype(outcome.value())>)
        done(outcome.value());
    else if constexpr (std::is_invocable_v<Done &>)
        done();
}
