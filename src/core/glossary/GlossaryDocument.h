#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

// One language's glossary as the engine stores it: a JSON object with the names of people in the
// congregation, which the engine keeps untranslated ("local_names", an array of strings), and
// three lists of fixed translations ("terms", "names", "books", arrays of objects whose "en" holds
// the English words and "fr" the translation, whatever the language). The console edits those and
// carries every other key, and every key of an entry it keeps, through unchanged. Of the English
// glossary it edits only the names.
namespace GlossaryDocument {

// One fixed-translation row as the glossary pane shows it.
struct Pair {
    QUuid id; // the row's identity on screen; never sent
    QString en;
    QString to;
    QString list; // the document list it belongs to: "terms", "names" or "books"

    bool operator==(const Pair &) const = default;
};

// What the pane edits of a document.
struct Contents {
    // The names, one per line.
    QString names;
    // The rows of the three lists in list order; none for English.
    QList<Pair> pairs;
    // False when the document holds a value of another kind under the key ("local_names" that is
    // not an array of strings, "terms" that is not an array of objects): it is kept as it is, so
    // neither the names nor new rows can be edited.
    bool namesEditable = true;
    bool termsEditable = true;
};

// The three lists, in the order they are read and written.
const QStringList &lists();
// The text without the spaces and tabs at its ends (line breaks stay).
QString trimmed(const QString &text);
// Reads a document for the pane; each row gets a new id.
Contents read(const QJsonObject &document, const QString &lang);
// The document to save: the one read (or last saved) for the language, with the names text and
// the rows put in. Names are trimmed and empty ones dropped; rows with a blank side are left out;
// an entry keeps the further keys of the first entry read with the same English words.
QJsonObject build(const QJsonObject &read, const QString &lang, const QString &names, const QList<Pair> &pairs);

}
