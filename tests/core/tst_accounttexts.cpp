/*
 * Checks two text functions, the slug cleaner and the address trimmer, with table-driven Qt tests.
 * Each data slot fills a table, and Qt Test then runs the slot of the same name without the _data
 * suffix once for every row. The test slots fetch their values by column name, so those names and
 * types must match the ones the data slot declares.
 */
#include "TestEnvironment.h"
#include "core/OnboardingFlow.h"
#include "core/Slug.h"

#include <QtTest>

// The text rules of the congregation's account: the listener page slug from free text, and the
// trimming of a typed e-mail address.
class TestAccountTexts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleaned_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("slug");
        QTest::newRow("words and an apostrophe") << QStringLiteral("St. Mary's Parish") << QStringLiteral("st-mary-s-parish");
        QTest::newRow("composed accent") << QStringLiteral("Z\u00fcrich Nord") << QStringLiteral("z-rich-nord");
        // Here the u and its combining mark are two code points, yet the slug must equal the
        // composed row's. Dropping the mark alone would give "zu-rich-nord".
        QTest::newRow("decomposed accent") << QStringLiteral("Zu\u0308rich Nord") << QStringLiteral("z-rich-nord");
        // The accented e is lost with its mark, and no hyphen may remain in its place at the end.
        QTest::newRow("accent at the end") << QStringLiteral("Cafe\u0301") << QStringLiteral("caf");
        QTest::newRow("hyphens at the ends") << QStringLiteral("--ABC--") << QStringLiteral("abc");
        QTest::newRow("underscores and runs") << QStringLiteral("a__b  - c") << QStringLiteral("a-b-c");
        // U+212A lower-cases to a plain ASCII k, so filtering out non-ASCII characters before
        // lower-casing would give "ings-hill".
        QTest::newRow("Kelvin sign becomes k") << QStringLiteral("\u212Aings Hill") << QStringLiteral("kings-hill");
        QTest::newRow("dotted capital I") << QStringLiteral("\u0130stanbul") << QStringLiteral("stanbul");
        QTest::newRow("dotted capital I inside") << QStringLiteral("L\u0130ON") << QStringLiteral("l-on");
        QTest::newRow("CR LF between words") << QStringLiteral("north\r\nward") << QStringLiteral("north-ward");
        QTest::newRow("emoji") << QStringLiteral("ward \U0001F600 one") << QStringLiteral("ward-one");
        // Two code points, four UTF-16 units, still collapse into a single hyphen.
        QTest::newRow("emoji with modifier joined") << QStringLiteral("a\U0001F44D\U0001F3FDb") << QStringLiteral("a-b");
        QTest::newRow("full-width letters") << QStringLiteral("\uFF21\uFF22\uFF23 ward") << QStringLiteral("ward");
        QTest::newRow("full-width digits") << QStringLiteral("ward \uFF11\uFF12") << QStringLiteral("ward");
        QTest::newRow("other script") << QStringLiteral("\u041C\u0438\u0440 7") << QStringLiteral("7");
        // A null QString compares equal to an empty one, so this row accepts either.
        QTest::newRow("punctuation only") << QStringLiteral(" .,;!?- ") << QString();
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("already clean") << QStringLiteral("riverside-2") << QStringLiteral("riverside-2");
        QTest::newRow("capitals") << QStringLiteral("RIVERSIDE") << QStringLiteral("riverside");
    }
    void cleaned()
    {
        QFETCH(QString, typed);
        QFETCH(QString, slug);
        QCOMPARE(Slug::cleaned(typed), slug);
    }

    void trimmedTakesOnlySpacesAndTabs_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("trimmed");
        QTest::newRow("spaces and tabs") << QStringLiteral(" \t a@b.c \t") << QStringLiteral("a@b.c");
        // Only the final space goes; QString::trimmed() would also strip the line breaks.
        QTest::newRow("line breaks stay") << QStringLiteral("\na@b.c\r\n ") << QStringLiteral("\na@b.c\r\n");
        QTest::newRow("inner spaces stay") << QStringLiteral(" a b ") << QStringLiteral("a b");
        QTest::newRow("only spaces") << QStringLiteral("   ") << QString();
    }
    void trimmedTakesOnlySpacesAndTabs()
    {
        QFETCH(QString, text);
        QFETCH(QString, trimmed);
        QCOMPARE(OnboardingFlow::trimmedAddress(text), trimmed);
    }
};

VORLUNE_TEST_MAIN(TestAccountTexts)
#include "tst_accounttexts.moc"
