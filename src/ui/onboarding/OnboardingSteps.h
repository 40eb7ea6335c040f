#pragma once

#include "core/OnboardingFlow.h"

class AppModel;
class QWidget;

namespace OnboardingSteps {
// A new page for the step, with its own fresh state. The welcome step's page is a SignInStep.
QWidget *create(OnboardingFlow::Step step, AppModel *model);
}
