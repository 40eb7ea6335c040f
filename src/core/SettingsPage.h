#pragma once

#include <QString>

#include <optional>

// The tabs of the settings window. The window remembers the tab last shown by its tag in the
// settingsTab preference.
enum class SettingsPage { general, ai, billing, languages, voices, glossary, congregation };

namespace SettingsPages {
// "general", "ai", "billing", "languages", "voices", "glossary", "congregation".
QString tag(SettingsPage page);
// None for a text that is no tab's tag.
std::optional<SettingsPage> fromTag(const QString &tag);

// The stored tag, as it stands (absent: "general").
QString rememberedTag();
void remember(SettingsPage page);

// The tab to show for the stored tag: "ai" and "billing" follow the congregation's billing
// (own key: the AI tab, else the Billing tab), a text that is no tag shows General. The stored
// tag itself is left as it is.
SettingsPage shown(const QString &storedTag, bool ownKeyBilling);
}
