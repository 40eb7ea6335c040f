/*
 * Maps a settings page to a newly constructed pane for that page and passes the model on to it.
 */
#include "ui/settings/SettingsPanes.h"

#include "ui/settings/ai/AISettings.h"
#include "ui/settings/billing/BillingSettings.h"
#include "ui/settings/congregation/CongregationSettings.h"
#include "ui/settings/general/GeneralSettings.h"
#include "ui/settings/glossary/GlossarySettings.h"
#include "ui/settings/languages/LanguageSettings.h"
#include "ui/settings/speaking/VoiceSettings.h"

// The pane is created without a parent, so the caller takes ownership; adding it to a layout, as
// LazyPane does, gives it one.
QWidget *SettingsPanes::create(SettingsPage page, AppModel *model)
{
    switch (page) {
    case SettingsPage::general:
        return new GeneralSettings(model);
    case SettingsPage::ai:
        return new AISettings(model);
    case SettingsPage::billing:
        return new BillingSettings(model);
    case SettingsPage::languages:
        return new LanguageSettings(model);
    case SettingsPage::voices:
        return new VoiceSettings(model);
    case SettingsPage::glossary:
        return new GlossarySettings(model);
    case SettingsPage::congregation:
        return new CongregationSettings(model);
    }
    // Reached only when page holds none of the values listed above.
    return nullptr;
}
