#pragma once

#include "base/Preference.h"

// Every preference of the console, spelled once, with the value read when it is absent.
namespace Preferences {
// The settings window's remembered tab.
inline const Preference<QString> settingsTab{"settingsTab", QStringLiteral("general")};
// Whether the main window's statistics block is open.
inline const Preference<bool> statsOpen{"statsOpen", true};
// First-run progress: the step shown, whether the congregation uses its own key, whether this
// computer has joined.
inline const Preference<QString> onboardingStep{"OnboardingStep", QString()};
inline const Preference<bool> onboardingOwnKey{"OnboardingOwnKey", false};
inline const Preference<bool> onboardingJoined{"OnboardingJoined", false};
// The billing mode of the hub's last billing answer.
inline const Preference<QString> hubBilling{"HubBilling", QString()};
// English has been asked for once, so a later removal is respected.
inline const Preference<bool> englishDownloadedOnce{"EnglishDownloadedOnce", false};
// Development overrides nothing in the console writes: the hub's address, the test update
// channel, an engine source folder.
inline const Preference<QString> hubURL{"HubURL", QString()};
inline const Preference<bool> devUpdates{"VLDevUpdates", false};
inline const Preference<QString> engineDir{"EngineDir", QString()};
}
