#include "ui/settings/SettingsPanes.h"

#include "ui/kit/PlaceholderView.h"
#include "ui/onboarding/AISettings.h"
#include "ui/settings/CongregationSettings.h"

QWidget *SettingsPanes::create(SettingsPage page, AppModel *model)
{
    switch (page) {
    case SettingsPage::general: return new PlaceholderView(QStringLiteral("General"));
    case SettingsPage::ai: return new AISettings(model);
    case SettingsPage::billing: return new PlaceholderView(QStringLiteral("Billing"));
    case SettingsPage::languages: return new PlaceholderView(QStringLiteral("Languages"));
    case SettingsPage::voices: return new PlaceholderView(QStringLiteral("Speaking"));
    case SettingsPage::glossary: return new PlaceholderView(QStringLiteral("Glossary"));
    case SettingsPage::congregation: return new CongregationSettings(model);
    }
    return nullptr;
}
