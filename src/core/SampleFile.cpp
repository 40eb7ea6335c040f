/*
 * Finds the recorded sample of a voice by checking the language code against the catalogue and the
 * name against a pattern before either goes into a path.
 */
#include "core/SampleFile.h"

#include "core/OutputLanguage.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

bool SampleFile::plainName(const QString &voice)
{
    static const QRegularExpression plain(QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9][A-Za-z0-9._-]*")));
    // The pattern alone would accept "a..b", since it allows dots anywhere after the first
    // character; the second test rejects it.
    return plain.match(voice).hasMatch() && !voice.contains(QLatin1String(".."));
}

std::optional<QString> SampleFile::path(const QString &folder, const QString &code, const QString &voice)
{
    const QList<OutputLanguage> &catalogue = OutputLanguage::all();
    const bool known = std::any_of(catalogue.begin(), catalogue.end(),
                                   [&code](const OutputLanguage &language) { return language.id() == code; });
    if (!known || !plainName(voice) || folder.isEmpty())
        return std::nullopt;
    const QString path = QDir(folder).filePath(QStringLiteral("sample-%1-%2.m4a").arg(code, voice));
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    return path;
}
