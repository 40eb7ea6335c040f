#pragma once

// The first-run flow's remembered progress.
namespace OnboardingProgress {
// Forgets it, so the next first-run flow starts at its first step.
void clear();
}
