/*
 * Pins the output-language catalogue entry by entry, then the name lookups for codes it does not
 * hold, then the narrower list of speakers. Each catalogue row builds a complete expected entry
 * and compares it with the one at the same position, so a reordering fails as surely as a changed
 * field. The same row also drives the lookups by id, which ties them to the list.
 */
#include "TestEnvironment.h"

#include "core/OutputLanguage.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// The flag emoji of a two-letter region: its two regional-indicator symbols.
QString regionFlag(const char *region)
{
    // Takes upper-case ASCII letters only, since each is used unchecked as an offset from 'A'. For
    // "FR", F is offset 5 and gives U+1F1EB, R is offset 17 and gives U+1F1F7.
    QString flag;
    for (const char *letter = region; *letter; ++letter) {
        const char32_t symbol = 0x1F1E6 + (*letter - 'A');
        // The symbol is a lone value without a terminating zero, so the length 1 must be passed.
        // It lies beyond U+FFFF and takes two UTF-16 units, making a two-letter flag four units
        // long.
        flag.append(QString::fromUcs4(&symbol, 1));
    }
    return flag;
}
}

class OutputLanguageTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void catalogueRows_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("native");
        QTest::addColumn<QString>("flag");
        QTest::addColumn<bool>("available");
        QTest::addColumn<double>("sizeMB");

        QTest::newRow("fr") << 0 << u"fr"_s << u"French"_s << u"Fran\u00e7ais"_s << regionFlag("FR") << true << 127.0;
        // Wolof is the only row marked unavailable. Its flag also shows that the region is not
        // derived from the language id: wo goes with SN, as pt goes with BR below.
        QTest::newRow("wo") << 1 << u"wo"_s << u"Wolof"_s << u"Wolof"_s << regionFlag("SN") << false << 634.0;
        QTest::newRow("es") << 2 << u"es"_s << u"Spanish"_s << u"Espa\u00f1ol"_s << regionFlag("ES") << true << 127.0;
        QTest::newRow("ru") << 3 << u"ru"_s << u"Russian"_s << u"\u0420\u0443\u0441\u0441\u043a\u0438\u0439"_s
                            << regionFlag("RU") << true << 127.0;
        QTest::newRow("pt") << 4 << u"pt"_s << u"Portuguese"_s << u"Portugu\u00eas"_s << regionFlag("BR") << true << 126.0;
        QTest::newRow("uk") << 5 << u"uk"_s << u"Ukrainian"_s
                            << u"\u0423\u043a\u0440\u0430\u0457\u043d\u0441\u044c\u043a\u0430"_s << regionFlag("UA") << true
                            << 228.0;
        QTest::newRow("fa") << 6 << u"fa"_s << u"Persian"_s << u"\u0641\u0627\u0631\u0633\u06cc"_s << regionFlag("IR") << true
                            << 127.0;
        QTest::newRow("ne") << 7 << u"ne"_s << u"Nepali"_s << u"\u0928\u0947\u092a\u093e\u0932\u0940"_s << regionFlag("NP")
                            << true << 63.0;
        QTest::newRow("vi") << 8 << u"vi"_s << u"Vietnamese"_s << u"Ti\u1ebfng Vi\u1ec7t"_s << regionFlag("VN") << true << 63.0;
        QTest::newRow("zh") << 9 << u"zh"_s << u"Chinese"_s << u"\u4e2d\u6587"_s << regionFlag("CN") << true << 377.0;
        QTest::newRow("en") << 10 << u"en"_s << u"English"_s << u"English"_s << regionFlag("US") << true << 127.0;
        QTest::newRow("lv") << 11 << u"lv"_s << u"Latvian"_s << u"Latvie\u0161u"_s << regionFlag("LV") << true << 64.0;
    }

    // Written with escapes and computed flags, so that a mangled literal in the catalogue shows.
    void catalogueRows()
    {
        QFETCH(int, position);
        QFETCH(QString, id);
        QFETCH(QString, name);
        QFETCH(QString, native);
        QFETCH(QString, flag);
        QFETCH(bool, available);
        QFETCH(double, sizeMB);

        const QList<OutputLanguage> &all = OutputLanguage::all();
        // Checked before indexing: a failed QCOMPARE leaves the function, so at() is not reached
        // with a catalogue of the wrong size. An added language fails every row until the count
        // and the table are updated.
        QCOMPARE(all.size(), 12);
        QCOMPARE(all.at(position), OutputLanguage(id, name, native, flag, available, sizeMB));
        QCOMPARE(OutputLanguage::name(id), name);
        QCOMPARE(OutputLanguage::native(id), native);
    }

    void lookupsOutsideTheCatalogue_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("expected");
        // A code without an entry comes back in upper case, so "xx" gives "XX", from both name()
        // and native().
        QTest::newRow("unknown code") << u"xx"_s << u"XX"_s;
        // If matching ignored case, this would find the fr entry and return "French".
        QTest::newRow("codes are exact") << u"FR"_s << u"FR"_s;
        QTest::newRow("package id") << u"speech"_s << u"SPEECH"_s;
        // Empty input gives empty output, with no placeholder text.
        QTest::newRow("empty") << QString() << QString();
    }

    void lookupsOutsideTheCatalogue()
    {
        QFETCH(QString, code);
        QFETCH(QString, expected);
        QCOMPARE(OutputLanguage::name(code), expected);
        QCOMPARE(OutputLanguage::native(code), expected);
    }

    void speakersAreTheCatalogueWithoutWolof()
    {
        const QList<OutputLanguage> &speakers = OutputLanguage::speakers();
        QStringList ids;
        for (const OutputLanguage &language : speakers)
            ids.append(language.id());
        // The speakers keep the catalogue's order with wo left out, eleven ids in all. The outer
        // parentheses shield the commas inside the braces from the preprocessor.
        QCOMPARE(
            ids,
            (QStringList{u"fr"_s, u"es"_s, u"ru"_s, u"pt"_s, u"uk"_s, u"fa"_s, u"ne"_s, u"vi"_s, u"zh"_s, u"en"_s, u"lv"_s}));
        // The ids alone say nothing about the other fields, so one whole entry is compared too. An
        // empty list would already have failed above, before first() is called.
        QCOMPARE(speakers.first(), OutputLanguage::all().first());
    }
};

VORLUNE_TEST_MAIN(OutputLanguageTest)
#include "tst_outputlanguage.moc"
