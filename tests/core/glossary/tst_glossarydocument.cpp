/*
 * Checks the two directions of GlossaryDocument: read() turns the engine's JSON into the names
 * text, the rows and two flags for what may be edited, and build() merges edited names and rows
 * back into the document that was read. Fixtures are JSON text, so each case shows the whole
 * document before and after. The rule behind most cases is that whatever the pane does not
 * understand or show must survive a save. The last test runs both directions one after the other.
 */
#include "TestEnvironment.h"

#include "core/glossary/GlossaryDocument.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QTest>

using GlossaryDocument::Pair;

namespace {
// A mistyped fixture stops the run, since fromJson would otherwise yield an empty object and the
// case would test something else.
QJsonObject json(const QByteArray &text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        qFatal("bad fixture: %s", text.constData());
    return document.object();
}

// Rows written as [["en", "to", "list"], ...].
QList<Pair> pairs(const QByteArray &text)
{
    QList<Pair> rows;
    for (const QJsonValue &row : QJsonDocument::fromJson(text).array()) {
        const QJsonArray fields = row.toArray();
        // The id is random and the JSON fixtures carry none, so build() can match these rows to
        // the document's entries only by their words and list.
        rows.append({QUuid::createUuid(), fields.at(0).toString(), fields.at(1).toString(), fields.at(2).toString()});
    }
    return rows;
}

// Leaves the ids out, as they differ on each run; reading() checks them separately.
QJsonArray shown(const QList<Pair> &rows)
{
    QJsonArray fields;
    for (const Pair &row : rows)
        fields.append(QJsonArray{row.en, row.to, row.list});
    return fields;
}
}

// The glossary document the pane reads from the engine and the one it posts back.
class TestGlossaryDocument : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // "read" is the document as the engine gave it, "names" and "rows" are what the pane holds at
    // saving, and "expected" is the document to post.
    void building_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QByteArray>("read");
        QTest::addColumn<QString>("names");
        QTest::addColumn<QByteArray>("rows");
        QTest::addColumn<QByteArray>("expected");

        // The text splits at newlines and each line is trimmed, including no-break and wide
        // spaces, which leaves three of its seven lines. The double space inside "José  María"
        // stays.
        QTest::newRow("names trimmed, empty ones dropped, missing lists written empty")
            << "es" << QByteArray("{}") << QString::fromUtf8(" Ana \n\n\tKofi\t\n \u00a0\u3000 \nJosé  María\u2003\n")
            << QByteArray("[]")
            << QByteArray(R"({"local_names": ["Ana", "Kofi", "José  María"], "terms": [], "names": [], "books": []})");
        // Empty text counts as an edit: the two names read are removed, not kept.
        QTest::newRow("an empty names text empties the list")
            << "es" << QByteArray(R"({"local_names": ["Ana", "Kofi"]})") << "" << QByteArray("[]")
            << QByteArray(R"({"local_names": [], "terms": [], "names": [], "books": []})");
        // Trimming decides only whether a side is blank, not what is sent: three of the five rows
        // go, and " stake " keeps its spaces.
        QTest::newRow("rows with a blank side left out, the others sent as typed")
            << "es" << QByteArray("{}") << ""
            << QByteArray(R"([["ward", "barrio", "terms"], [" \t", "x", "terms"], ["bishop", "", "terms"],
                              ["", "", "terms"], [" stake ", "\u00a0estaca", "terms"]])")
            << QByteArray(R"({"local_names": [], "terms": [{"en": "ward", "fr": "barrio"},
                              {"en": " stake ", "fr": "\u00a0estaca"}], "names": [], "books": []})");
        // The row finds its old entry by the English "ward", so only "fr" is replaced and the
        // other keys come along.
        QTest::newRow("engine's keys kept when only the translation changed")
            << "fr" << QByteArray(R"({"terms": [{"en": "ward", "fr": "paroisse", "weight": 2, "case": "keep"}]})") << ""
            << QByteArray(R"([["ward", "quartier", "terms"]])")
            << QByteArray(R"({"local_names": [], "terms": [{"en": "ward", "fr": "quartier", "weight": 2, "case": "keep"}],
                              "names": [], "books": []})");
        // "wards" matches no entry, so the new one starts without "weight", and the old "ward" is
        // gone because no row stands for it.
        QTest::newRow("changed English words make a new entry")
            << "fr" << QByteArray(R"({"terms": [{"en": "ward", "fr": "paroisse", "weight": 2}]})") << ""
            << QByteArray(R"([["wards", "paroisses", "terms"]])")
            << QByteArray(R"({"local_names": [], "terms": [{"en": "wards", "fr": "paroisses"}], "names": [], "books": []})");
        // The lookup stops at the first "a", so both rows carry k = 1 and the k = 2 of the second
        // entry is lost.
        QTest::newRow("the same words twice take the first entry's keys")
            << "fr" << QByteArray(R"({"terms": [{"en": "a", "fr": "x", "k": 1}, {"en": "a", "fr": "y", "k": 2}]})") << ""
            << QByteArray(R"([["a", "p", "terms"], ["a", "q", "terms"]])")
            << QByteArray(R"({"local_names": [], "terms": [{"en": "a", "fr": "p", "k": 1}, {"en": "a", "fr": "q", "k": 1}],
                              "names": [], "books": []})");
        // "Alma" stands in two lists, and "from" shows which entry each row was matched with. The
        // rows arrive in another order than the lists, yet each lands in the list it names.
        QTest::newRow("each row goes back to its own list, matched in that list only")
            << "pt" << QByteArray(R"({"terms": [{"en": "Alma", "fr": "x", "from": "terms"}],
                              "names": [{"en": "Alma", "fr": "Alma", "from": "names"}], "books": [{"en": "Ether", "fr": "Éter"}]})")
            << "" << QByteArray(R"([["Alma", "Alma", "names"], ["Ether", "Éter", "books"], ["Alma", "Alma", "terms"]])")
            << QByteArray(R"({"local_names": [], "terms": [{"en": "Alma", "fr": "Alma", "from": "terms"}],
                              "names": [{"en": "Alma", "fr": "Alma", "from": "names"}], "books": [{"en": "Ether", "fr": "Éter"}]})");
        // The language code is not used as a key: the "zh" value is just another key to carry
        // along, and the translation goes under "fr".
        QTest::newRow("translations under fr in every language")
            << "zh" << QByteArray(R"({"terms": [{"en": "ward", "zh": "old", "fr": "支會"}]})") << ""
            << QByteArray(R"([["ward", "支会", "terms"]])")
            << QByteArray(
                   R"({"local_names": [], "terms": [{"en": "ward", "zh": "old", "fr": "支会"}], "names": [], "books": []})");
        // Both rows are ignored for English, the changed one and the new one, and even a "names"
        // value that is no list passes through.
        QTest::newRow("English: only the names, lists copied through")
            << "en" << QByteArray(R"({"local_names": ["Ana"], "terms": [{"en": "x", "fr": "y", "k": 1}], "names": "odd",
                              "engine": {"version": 3}})")
            << "Ana\nKofi" << QByteArray(R"([["x", "changed", "terms"], ["new", "row", "terms"]])")
            << QByteArray(R"({"local_names": ["Ana", "Kofi"], "terms": [{"en": "x", "fr": "y", "k": 1}], "names": "odd",
                              "engine": {"version": 3}})");
        // Unlike the other languages, English is not given empty lists that the document lacked.
        QTest::newRow("English without lists gets none") << "en" << QByteArray(R"({"local_names": ["Ana"]})") << "Ana"
                                                         << QByteArray("[]") << QByteArray(R"({"local_names": ["Ana"]})");
        // A value of the wrong kind wins over what was typed: the names text and the "ward" row
        // are both dropped. One stray string among the books is enough to leave that whole list
        // alone.
        QTest::newRow("other keys and values of the wrong kind unchanged")
            << "fr" << QByteArray(R"({"local_names": "Ana, Kofi", "terms": {"ward": "quartier"}, "names": [1, 2],
                              "books": [{"en": "a", "fr": "b"}, "stray"], "version": 3, "engine": {"seen": [1]}})")
            << "Typed over" << QByteArray(R"([["ward", "quartier", "terms"]])")
            << QByteArray(R"({"local_names": "Ana, Kofi", "terms": {"ward": "quartier"}, "names": [1, 2],
                              "books": [{"en": "a", "fr": "b"}, "stray"], "version": 3, "engine": {"seen": [1]}})");
        QTest::newRow("names of mixed kinds unchanged")
            << "es" << QByteArray(R"({"local_names": ["Ana", 7]})") << "Ana" << QByteArray("[]")
            << QByteArray(R"({"local_names": ["Ana", 7], "terms": [], "names": [], "books": []})");
        // Null is not treated as a wrong kind: it gives way to a list, which takes the typed name
        // and row.
        QTest::newRow("null lists count as missing")
            << "es" << QByteArray(R"({"local_names": null, "terms": null, "names": [], "books": null})") << "Ana"
            << QByteArray(R"([["ward", "barrio", "terms"]])")
            << QByteArray(R"({"local_names": ["Ana"], "terms": [{"en": "ward", "fr": "barrio"}], "names": [], "books": []})");
    }
    void building()
    {
        QFETCH(QString, lang);
        QFETCH(QByteArray, read);
        QFETCH(QString, names);
        QFETCH(QByteArray, rows);
        QFETCH(QByteArray, expected);
        // Comparing parsed objects makes the order of keys irrelevant, while the order within each
        // list still counts.
        QCOMPARE(GlossaryDocument::build(json(read), lang, names, pairs(rows)), json(expected));
    }

    // The two flags tell whether names and rows may be edited; they should be false just where
    // build() would leave the value as it was and drop the edit.
    void reading_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QString>("names");
        QTest::addColumn<QByteArray>("rows");
        QTest::addColumn<bool>("namesEditable");
        QTest::addColumn<bool>("termsEditable");

        // The order terms, names, books comes from read(); the fixture deliberately names the
        // books first.
        QTest::newRow("the three lists in order")
            << "fr" << QByteArray(R"({"books": [{"en": "Ether", "fr": "Éther"}], "names": [{"en": "Alma", "fr": "Alma"}],
                              "terms": [{"en": "ward", "fr": "paroisse"}, {"en": "stake", "fr": "pieu"}],
                              "local_names": ["Ana", "Kofi"]})")
            << "Ana\nKofi"
            << QByteArray(R"([["ward", "paroisse", "terms"], ["stake", "pieu", "terms"], ["Alma", "Alma", "names"],
                              ["Ether", "Éther", "books"]])")
            << true << true;
        // The term is hidden without being locked: there are no rows, yet the flag stays true.
        QTest::newRow("English shows only its names")
            << "en" << QByteArray(R"({"local_names": ["Ana", "Kofi"], "terms": [{"en": "ward", "fr": "x"}]})") << "Ana\nKofi"
            << QByteArray("[]") << true << true;
        // A number, a missing key and a null each read as an empty side. The rows remain, even the
        // one with both sides empty, since the list still holds only objects.
        QTest::newRow("fields of the wrong kind read empty")
            << "es" << QByteArray(R"({"terms": [{"en": 5, "fr": "x"}, {"en": "bishop"}, {"fr": null}]})") << ""
            << QByteArray(R"([["", "x", "terms"], ["bishop", "", "terms"], ["", "", "terms"]])") << true << true;
        // Locking the terms does not hide the other lists: the row from "names" is still read.
        QTest::newRow("names and terms of the wrong kind are locked")
            << "es" << QByteArray(R"({"local_names": "Ana", "terms": {"ward": "barrio"}, "names": [{"en": "a", "fr": "b"}]})")
            << "" << QByteArray(R"([["a", "b", "names"]])") << false << false;
        // One value that is not an object empties the whole list, so the good entry "a" gives no
        // row either.
        QTest::newRow("lists of mixed kinds give no rows")
            << "es" << QByteArray(R"({"local_names": ["Ana", 1], "terms": [{"en": "a", "fr": "b"}, "c"], "books": [2]})") << ""
            << QByteArray("[]") << false << false;
        // The second flag follows "terms" alone, although the rows come from three lists.
        QTest::newRow("a wrong names or books list locks nothing else")
            << "es" << QByteArray(R"({"names": "x", "books": 3})") << "" << QByteArray("[]") << true << true;
        QTest::newRow("missing and null read as empty")
            << "es" << QByteArray(R"({"local_names": null})") << "" << QByteArray("[]") << true << true;
    }
    void reading()
    {
        QFETCH(QString, lang);
        QFETCH(QByteArray, document);
        QFETCH(QString, names);
        QFETCH(QByteArray, rows);
        QFETCH(bool, namesEditable);
        QFETCH(bool, termsEditable);

        const GlossaryDocument::Contents contents = GlossaryDocument::read(json(document), lang);
        QCOMPARE(contents.names, names);
        QCOMPARE(shown(contents.pairs), QJsonDocument::fromJson(rows).array());
        QCOMPARE(contents.namesEditable, namesEditable);
        QCOMPARE(contents.termsEditable, termsEditable);
        // Ids are random, so only two things can be checked: none is null, and the set is as large
        // as the list, which means no two rows share one.
        QSet<QUuid> ids;
        for (const Pair &pair : contents.pairs)
            ids.insert(pair.id);
        QVERIFY(!ids.contains(QUuid()));
        QCOMPARE(ids.size(), contents.pairs.size());
    }

    // A well-formed document read and saved without edits goes back as it came.
    void unchangedDocumentGoesBackAsRead()
    {
        // The two languages take different routes: English copies its lists through with no rows
        // at all, while Spanish rebuilds them from the rows and regains "weight" by matching
        // "ward".
        for (const QString &lang : {QStringLiteral("en"), QStringLiteral("es")}) {
            // All four lists are present, even the empty "books", because build() adds missing
            // ones for Spanish and the result would then differ from what was read.
            const QJsonObject document = json(R"({"local_names": ["Ana", "Kofi"], "version": 2,
                "terms": [{"en": "ward", "fr": "barrio", "weight": 1}], "names": [{"en": "Alma", "fr": "Alma"}], "books": []})");
            const GlossaryDocument::Contents contents = GlossaryDocument::read(document, lang);
            QCOMPARE(GlossaryDocument::build(document, lang, contents.names, contents.pairs), document);
        }
    }
};

VORLUNE_TEST_MAIN(TestGlossaryDocument)
#include "tst_glossarydocument.moc"
