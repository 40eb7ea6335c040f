#pragma once

// The Keychain's operations in blocking form, for a test's set-up and checks: each waits for its
// answer, which comes after everything asked of the Keychain before it, without turning the event
// loop. Never while the keyring waits on a prompt this process answers (KeyringPrompter).

#include "hub/client/Keychain.h"

namespace KeychainTesting {
inline std::optional<QString> get(Keychain::Item item)
{
    return Keychain::get(item).result();
}

inline bool set(Keychain::Item item, const QString &text)
{
    return Keychain::set(item, text).result();
}

inline void remove(Keychain::Item item)
{
    Keychain::remove(item).waitForFinished();
}
}
