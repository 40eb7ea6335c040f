/*
 * Puts a title, the language selector and a speech package row in one column, and leaves the
 * choices themselves to those widgets and the model they share.
 */
#include "ui/onboarding/LanguagesStep.h"

#include "ui/kit/Divider.h"
#include "ui/onboarding/StepTitle.h"
#include "ui/shared/LanguageSelector.h"
#include "ui/shared/SpeechPackageRow.h"

#include <QFrame>
#include <QVBoxLayout>

LanguagesStep::LanguagesStep(AppModel *model, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("languagesStep"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(new StepTitle(
        QStringLiteral("Languages"),
        QStringLiteral("Choose the languages people speak at the microphone, and the languages listeners can choose. "
                       "Every language you choose downloads now: keep going while it does. "
                       "You can add or remove languages later in Settings."),
        this));
    column->addWidget(new LanguageSelector(model, {.compact = false, .showTitle = false, .everyLanguage = true}, this));
    column->addWidget(Divider::line(this));
    column->addWidget(new SpeechPackageRow(model, this));
    // The stretch takes the spare height, so the rows stay together at the top of a tall page.
    column->addStretch(1);
}
