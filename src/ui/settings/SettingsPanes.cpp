#include "ui/settings/SettingsPanes.h"

#include "ui/onboarding/AISettings.h"
#include "ui/settings/BillingSettings.h"
#include "ui/settings/CongregationSettings.h"
#include "ui/settings/GeneralSettings.h"
#include "ui/settings/GlossarySettings.h"
#include "ui/settings/LanguageSettings.h"
#include "ui/settings/VoiceSettings.h"

QWidget *SettingsPanes::create(SettingsPage page, AppModel *model)
{
    switch (page) {
    case SettingsPage::general: return new GeneralSettings(model);
    case SettingsPage::ai: return new AISettings(model);
    case SettingsPage::billing: return new BillingSettings(model);
    case SettingsPage::languages: return new LanguageSettings(model);
    case SettingsPage::voices: return new VoiceSettings(model);
    case SettingsPage::glossary: return new GlossarySettings(model);
    case SettingsPage::congregation: return new CongregationSettings(model);
    }
    return nullptr;
}
