/*
 * Maps settings pages to stored tags and back through one table; the raw tag is what gets
 * remembered, and shown() resolves it to a page each time, so a change of billing needs no rewrite
 * of the preference.
 */
#include "core/SettingsPage.h"

#include "base/Preferences.h"

#include <array>
#include <utility>

namespace {
// A page without a row here gets an empty tag, which shown() later reads as General.
constexpr std::array<std::pair<SettingsPage, const char *>, 7> tags{{
    {SettingsPage::general, "general"},
    {SettingsPage::ai, "ai"},
    {SettingsPage::billing, "billing"},
    {SettingsPage::languages, "languages"},
    {SettingsPage::voices, "voices"},
    {SettingsPage::glossary, "glossary"},
    {SettingsPage::congregation, "congregation"},
}};
}

QString SettingsPages::tag(SettingsPage page)
{
    for (const auto &[known, text] : tags) {
        if (known == page)
            return QString::fromLatin1(text);
    }
    return {};
}

std::optional<SettingsPage> SettingsPages::fromTag(const QString &tag)
{
    for (const auto &[page, text] : tags) {
        if (tag == QLatin1String(text))
            return page;
    }
    return std::nullopt;
}

QString SettingsPages::rememberedTag()
{
    return Preferences::settingsTab.value();
}

void SettingsPages::remember(SettingsPage page)
{
    Preferences::settingsTab.set(tag(page));
}

SettingsPage SettingsPages::shown(const QString &storedTag, bool ownKeyBilling)
{
    const SettingsPage page = fromTag(storedTag).value_or(SettingsPage::general);
    // Only one of the two pages fits the billing: a stored "ai" without own-key billing gives
    // billing.
    if (page == SettingsPage::ai && !ownKeyBilling)
        return SettingsPage::billing;
    if (page == SettingsPage::billing && ownKeyBilling)
        return SettingsPage::ai;
    return page;
}
