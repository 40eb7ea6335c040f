/*
 * Moves a glossary between its JSON document and the names text and rows the pane edits. read
 * takes the editable parts out; build puts them into a copy of the document, so whatever it does
 * not set is carried over. Both use the same kind checks, so a value that read could not show is
 * one that build leaves alone. For English both stop after the names.
 */
#include "core/glossary/GlossaryDocument.h"

#include <QJsonArray>
#include <QJsonValue>

#include <algorithm>

namespace {

const QString english = QStringLiteral("en");
const QString localNames = QStringLiteral("local_names");
const QString enKey = QStringLiteral("en");
const QString translationKey = QStringLiteral("fr");

// Separator_Space takes in the no-break space as well as the plain one. The tab is a control
// character outside that category, so it has its own test.
bool blank(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

bool allOf(const QJsonValue &value, QJsonValue::Type type)
{
    if (!value.isArray())
        return false;
    // An empty array passes, so an emptied list stays editable. One element of another type makes
    // the whole list unreadable.
    const QJsonArray array = value.toArray();
    return std::all_of(array.begin(), array.end(), [type](const QJsonValue &each) { return each.type() == type; });
}

// Absent and null read as no list; a value of another kind is the engine's and is not touched.
bool absent(const QJsonObject &document, const QString &key)
{
    const QJsonValue value = document.value(key);
    return value.isUndefined() || value.isNull();
}

bool namesReadable(const QJsonObject &document)
{
    return allOf(document.value(localNames), QJsonValue::String);
}

bool listReadable(const QJsonObject &document, const QString &key)
{
    return allOf(document.value(key), QJsonValue::Object);
}

}

const QStringList &GlossaryDocument::lists()
{
    static const QStringList keys{QStringLiteral("terms"), QStringLiteral("names"), QStringLiteral("books")};
    return keys;
}

QString GlossaryDocument::trimmed(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && blank(text.at(start)))
        ++start;
    while (end > start && blank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

GlossaryDocument::Contents GlossaryDocument::read(const QJsonObject &document, const QString &lang)
{
    Contents contents;
    if (namesReadable(document))
        contents.names = document.value(localNames).toVariant().toStringList().join(u'\n');
    else
        contents.namesEditable = absent(document, localNames);
    if (lang == english)
        return contents;

    for (const QString &list : lists()) {
        if (!listReadable(document, list)) {
            // Only the first list has a flag. An unreadable "names" or "books" just adds no rows.
            if (list == lists().first())
                contents.termsEditable = absent(document, list);
            continue;
        }
        for (const QJsonValue &entry : document.value(list).toArray()) {
            const QJsonObject object = entry.toObject();
            // A side that is missing or not a string becomes an empty text, so the row still
            // shows.
            contents.pairs.append(
                {QUuid::createUuid(), object.value(enKey).toString(), object.value(translationKey).toString(), list});
        }
    }
    return contents;
}

QJsonObject GlossaryDocument::build(const QJsonObject &read, const QString &lang, const QString &names,
                                    const QList<Pair> &pairs)
{
    QJsonObject document = read;
    // A missing key is created here, even when the array stays empty.
    if (namesReadable(read) || absent(read, localNames)) {
        QJsonArray kept;
        // SkipEmptyParts drops only lines without a character; a line of spaces becomes empty in
        // trimmed and is dropped below.
        for (const QString &line : names.split(u'\n', Qt::SkipEmptyParts)) {
            const QString name = trimmed(line);
            if (!name.isEmpty())
                kept.append(name);
        }
        document.insert(localNames, kept);
    }
    if (lang == english)
        return document;

    for (const QString &list : lists()) {
        if (!listReadable(read, list) && !absent(read, list))
            continue;
        const QJsonArray old = read.value(list).toArray();
        QJsonArray entries;
        for (const Pair &pair : pairs) {
            // Trimming only decides whether a side is blank; the words themselves are saved as
            // typed.
            if (pair.list != list || trimmed(pair.en).isEmpty() || trimmed(pair.to).isEmpty())
                continue;
            // The comparison is exact, case and spaces included. A row whose English words were
            // edited finds no old entry and starts from an empty object, without the further keys.
            const auto same = std::find_if(old.begin(), old.end(), [&pair](const QJsonValue &entry) {
                const QJsonValue words = entry.toObject().value(enKey);
                return words.isString() && words.toString() == pair.en;
            });
            QJsonObject entry = same == old.end() ? QJsonObject() : same->toObject();
            entry.insert(enKey, pair.en);
            entry.insert(translationKey, pair.to);
            entries.append(entry);
        }
        // The array is replaced whole: an entry whose row is gone disappears, and the order is
        // that of the rows.
        document.insert(list, entries);
    }
    return document;
}
