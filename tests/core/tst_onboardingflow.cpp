// The first-run flow's rules apart from its windows: step names, the two step lists, where a new
// flow resumes, the e-mail plausibility test and the slug grammar.

#include "TestEnvironment.h"
#include "core/OnboardingFlow.h"
#include "core/Slug.h"

#include <QtTest>

using OnboardingFlow::Step;

// Table-driven checks in which each _data slot fills rows that Qt Test feeds, one at a time, to
// the slot of the same name. That slot fetches its row by column name and compares a single call's
// result with the row's expected value. stepLists has no table and compares directly. The slots
// share no state, so a failing row leaves the others meaningful. The metatype declaration lets an
// optional string, which can also say that nothing was stored, be a table column.
Q_DECLARE_METATYPE(std::optional<QString>)

class TestOnboardingFlow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The flag only decides whether claude is appended, and the order is compared as well as the
    // content.
    void stepLists()
    {
        QCOMPARE(OnboardingFlow::steps(true), QList<Step>({Step::welcome, Step::languages, Step::microphone, Step::claude}));
        QCOMPARE(OnboardingFlow::steps(false), QList<Step>({Step::welcome, Step::languages, Step::microphone}));
        // Round trip through the stored text: each step's raw value must parse back to the same
        // step. The longer list is used because it contains every step of the shorter one.
        for (Step step : OnboardingFlow::steps(true))
            QCOMPARE(OnboardingFlow::step(OnboardingFlow::rawValue(step)), std::optional<Step>(step));
        // Parsing is exact. Wrong case, a leading space and empty text all give no step, rather
        // than a nearest match or a default.
        QCOMPARE(OnboardingFlow::step("Microphone"), std::nullopt);
        QCOMPARE(OnboardingFlow::step(" languages"), std::nullopt);
        QCOMPARE(OnboardingFlow::step(""), std::nullopt);
    }

    // Stored step x device token (missing or empty count alike) x own-key preference.
    void resumed_data()
    {
        // Names and types here must agree with the QFETCH lines in resumed(), and each row streams
        // its values in this column order.
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<bool>("hasToken");
        QTest::addColumn<bool>("ownKey");
        QTest::addColumn<Step>("resumed");
        const std::optional<QString> none;
        const auto stored = [](const char *text) { return std::optional<QString>(QString::fromLatin1(text)); };

        // Without a token every row expects welcome, whatever step was stored.
        QTest::newRow("nothing stored, no token") << none << false << false << Step::welcome;
        QTest::newRow("nothing stored, token") << none << true << false << Step::languages;
        // With a token, welcome is already behind the user, so a stored welcome moves on to
        // languages, just as missing or unknown text does.
        QTest::newRow("welcome, token") << stored("welcome") << true << true << Step::languages;
        QTest::newRow("unknown text, token") << stored("keys") << true << false << Step::languages;
        QTest::newRow("unknown text, no token") << stored("keys") << false << false << Step::welcome;
        QTest::newRow("languages, token") << stored("languages") << true << false << Step::languages;
        // With a token, a stored step that is in the current list is kept, with or without the
        // own-key preference.
        QTest::newRow("microphone, token") << stored("microphone") << true << false << Step::microphone;
        QTest::newRow("microphone, own key, token") << stored("microphone") << true << true << Step::microphone;
        QTest::newRow("microphone, no token") << stored("microphone") << false << false << Step::welcome;
        QTest::newRow("claude, own key, token") << stored("claude") << true << true << Step::claude;
        QTest::newRow("claude, own key, no token") << stored("claude") << false << true << Step::welcome;
        // The key step is not in the credit list: the flow resumes where it can go on.
        QTest::newRow("claude, credit, token") << stored("claude") << true << false << Step::languages;
    }
    void resumed()
    {
        QFETCH(std::optional<QString>, stored);
        QFETCH(bool, hasToken);
        QFETCH(bool, ownKey);
        QFETCH(Step, resumed);
        // The two flags are both bool, so swapping them would still compile. The row "claude, own
        // key, no token" would notice: swapped, it reads as token and credit, which gives
        // languages instead of welcome.
        QCOMPARE(OnboardingFlow::resumed(stored, hasToken, ownKey), resumed);
    }

    void isEmail_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("plausible");
        QTest::newRow("plain") << "clerk@riverside.example" << true;
        // Blanks are tolerated around the address but not within it, as the "space inside" row
        // shows.
        QTest::newRow("spaces and tabs around") << " \tclerk@riverside.example\t " << true;
        // A point anywhere after the at sign is enough, even with nothing behind it; this is a
        // plausibility test, not full address validation.
        QTest::newRow("only point last") << "clerk@riverside." << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("no at sign") << "clerk.riverside.example" << false;
        QTest::newRow("begins with at sign") << "@riverside.example" << false;
        QTest::newRow("no point after at sign") << "clerk@riverside" << false;
        QTest::newRow("point only before at sign") << "c.lerk@riverside" << false;
        QTest::newRow("space inside") << "clerk smith@riverside.example" << false;
        QTest::newRow("first at sign counts") << "a@b@c.d" << true;
    }
    void isEmail()
    {
        QFETCH(QString, text);
        QFETCH(bool, plausible);
        QCOMPARE(OnboardingFlow::isEmail(text), plausible);
    }

    void slug_data()
    {
        QTest::addColumn<QString>("slug");
        QTest::addColumn<bool>("valid");
        QTest::newRow("word") << "riverside" << true;
        QTest::newRow("hyphenated") << "river-side-2" << true;
        // Three characters is the shortest accepted length; this row and the next sit on either
        // side of that limit.
        QTest::newRow("three characters") << "abc" << true;
        QTest::newRow("two characters") << "ab" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("upper case") << "Riverside" << false;
        // Hyphens may only stand singly between other characters, so doubled, leading and trailing
        // ones each get a row.
        QTest::newRow("double hyphen") << "river--side" << false;
        QTest::newRow("leading hyphen") << "-riverside" << false;
        QTest::newRow("trailing hyphen") << "riverside-" << false;
        QTest::newRow("path") << "../admin" << false;
        QTest::newRow("slash") << "river/side" << false;
        // In a regular expression, $ also matches just before a final line break, so a pattern
        // anchored that way would let this text through.
        QTest::newRow("trailing line break") << "riverside\n" << false;
        // The é is a lower-case letter in Unicode, so a check by character category instead of an
        // ASCII range would accept it.
        QTest::newRow("non-ASCII letter") << "rivérside" << false;
    }
    void slug()
    {
        QFETCH(QString, slug);
        QFETCH(bool, valid);
        QCOMPARE(Slug::isValid(slug), valid);
    }
};

VORLUNE_TEST_MAIN(TestOnboardingFlow)
#include "tst_onboardingflow.moc"
