/*
 * Holds the language catalogue as one constant list built on first use, from which the rest is
 * drawn. speakers() filters it once into a second list, and the lookups by code search it through
 * find(). Both lists live until the program ends, so references and pointers to their rows stay
 * valid.
 */
#include "core/OutputLanguage.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
// Codes must match exactly, case included; an unknown or empty code gives null, which both callers
// check.
const OutputLanguage *find(const QString &code)
{
    const QList<OutputLanguage> &all = OutputLanguage::all();
    const auto row = std::find_if(all.begin(), all.end(),
                                  [&](const OutputLanguage &language) { return language.id() == code; });
    return row == all.end() ? nullptr : &*row;
}
}

OutputLanguage::OutputLanguage(QString id, QString name, QString native, QString flag, bool available, double sizeMB)
    : m_id(std::move(id))
    , m_name(std::move(name))
    , m_native(std::move(native))
    , m_flag(std::move(flag))
    , m_available(available)
    , m_sizeMB(sizeMB)
{
}

const QList<OutputLanguage> &OutputLanguage::all()
{
    static const QList<OutputLanguage> catalogue{
        {u"fr"_s, u"French"_s, u"Français"_s, u"🇫🇷"_s, true, 127},
        {u"wo"_s, u"Wolof"_s, u"Wolof"_s, u"🇸🇳"_s, false, 634},
        {u"es"_s, u"Spanish"_s, u"Español"_s, u"🇪🇸"_s, true, 127},
        {u"ru"_s, u"Russian"_s, u"Русский"_s, u"🇷🇺"_s, true, 127},
        {u"pt"_s, u"Portuguese"_s, u"Português"_s, u"🇧🇷"_s, true, 126},
        {u"uk"_s, u"Ukrainian"_s, u"Українська"_s, u"🇺🇦"_s, true, 228},
        {u"fa"_s, u"Persian"_s, u"فارسی"_s, u"🇮🇷"_s, true, 127},
        {u"ne"_s, u"Nepali"_s, u"नेपाली"_s, u"🇳🇵"_s, true, 63},
        {u"vi"_s, u"Vietnamese"_s, u"Tiếng Việt"_s, u"🇻🇳"_s, true, 63},
        {u"zh"_s, u"Chinese"_s, u"中文"_s, u"🇨🇳"_s, true, 377},
        {u"en"_s, u"English"_s, u"English"_s, u"🇺🇸"_s, true, 127},
        {u"lv"_s, u"Latvian"_s, u"Latviešu"_s, u"🇱🇻"_s, true, 64},
    };
    return catalogue;
}

const QList<OutputLanguage> &OutputLanguage::speakers()
{
    // The lambda runs on the first call only and copies the rows, keeping the order of all().
    static const QList<OutputLanguage> speakers = [] {
        QList<OutputLanguage> list;
        for (const OutputLanguage &language : all()) {
            if (language.id() != u"wo")
                list.append(language);
        }
        return list;
    }();
    return speakers;
}

QString OutputLanguage::name(const QString &code)
{
    const OutputLanguage *language = find(code);
    // Some text comes back even for an unknown code: "de" gives "DE", an empty code an empty
    // string.
    return language ? language->name() : code.toUpper();
}

QString OutputLanguage::native(const QString &code)
{
    const OutputLanguage *language = find(code);
    return language ? language->native() : code.toUpper();
}
