#include "core/OnboardingProgress.h"

#include "hub/Keychain.h"

#include <QSettings>

void OnboardingProgress::clear()
{
    QSettings preferences(QStringLiteral("Vorlune"), QStringLiteral("Vorlune"));
    for (const char *key : {"OnboardingStep", "OnboardingJoined", "OnboardingOwnKey"})
        preferences.remove(QLatin1String(key));
    Keychain::remove(Keychain::Item::ownKeyCode);
}
