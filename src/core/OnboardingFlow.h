#pragma once

#include <QList>
#include <QString>

#include <optional>

// The first-run flow's steps and rules, apart from its windows.
namespace OnboardingFlow {

// In the order of the step lists; stored by their raw values.
enum class Step { welcome, languages, microphone, claude };

// "welcome", "languages", "microphone", "claude".
QString rawValue(Step step);
// Exact, case-sensitive; none for any other text.
std::optional<Step> step(const QString &rawValue);

// The steps of a congregation with its own AI key (four) or on credit (three).
QList<Step> steps(bool ownKey);

// The step a new flow starts at: the stored one, but never before `languages` once this computer
// holds a device token, always `welcome` without one, and `languages` for a stored step that is
// not in the active list.
Step resumed(const std::optional<QString> &stored, bool hasToken, bool ownKey);

// An e-mail address as typed, without the spaces and tabs at both ends (line breaks stay).
QString trimmedAddress(const QString &text);
// A plausible e-mail address: trimmed of spaces and tabs, something before the first "@", a "."
// somewhere after it, and no space inside.
bool isEmail(const QString &text);

}
