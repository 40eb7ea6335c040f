#include "CardTesting.h"
#include "PaneWorld.h"
#include "StandinHub.h"
#include "TestEnvironment.h"
#include "base/InputLimits.h"
#include "ui/kit/LinkButton.h"
#include "ui/kit/SymbolLabel.h"
#include "ui/kit/WidgetSync.h"
#include "ui/main/sidebar/DuringMeeting.h"
#include "ui/main/sidebar/LanguagesSection.h"

#include <QTextDocument>
#include <QToolButton>

using namespace CardTesting;
using namespace ModelTesting;

namespace {
// Engine text that a rich-text label would turn into markup, an image from a local file among it.
const QString markup = QStringLiteral("<b>Rate limited</b> <img src=\"/usr/share/pixmaps/debian-logo.png\"> &amp; retrying");

// Replaces only the two language lists of the standard test profile. It has to run before the
// ModelRig is built, so that the model starts with them.
void saveProfile(const QStringList &speakers, const QStringList &targets)
{
    Profile profile = setUpProfile();
    profile.speakers = speakers;
    profile.targets = targets;
    profile.save();
}

// The language codes of a card's rows from top to bottom, as laid out rather than as created. With
// the prefix "detected:", a row named "detected:es" gives "es".
QStringList rowOrder(const QWidget *card, const QString &prefix)
{
    QList<QWidget *> rows = card->findChildren<QWidget *>();
    // Tests for rows hidden on purpose; isVisible would also drop rows whose window is not shown.
    rows.removeIf([&](QWidget *w) { return !w->objectName().startsWith(prefix) || w->isHidden(); });
    // Positions are relative to the parent, so the rows compared have to share one.
    std::sort(rows.begin(), rows.end(), [](QWidget *a, QWidget *b) { return a->y() < b->y(); });
    QStringList codes;
    for (QWidget *row : rows)
        codes.append(row->objectName().mid(prefix.size()));
    return codes;
}

// Empty when the parent or the widget is missing or has no colour role, so a wrong name fails the
// comparison instead of crashing.
QString role(const QWidget *parent, const QString &name)
{
    const QWidget *widget = parent ? parent->findChild<QWidget *>(name) : nullptr;
    return widget ? widget->property("colorRole").toString() : QString();
}

QWidget *row(const QWidget *card, const QString &name)
{
    return card->findChild<QWidget *>(name);
}
}

// The cards shown while a meeting runs, fed with engine values the stand-in engine reports.
class TestMeetingCards : public QObject {
    Q_OBJECT

    StandinHub hub;

private Q_SLOTS:
    void initTestCase() { START_PANE_WORLD(hub, 0.05); }

    void init() { PaneWorld::fresh(hub); }

    void translatorStates_data()
    {
        QTest::addColumn<std::optional<QString>>("word");
        QTest::addColumn<QString>("text");
        QTest::newRow("ready") << std::optional<QString>("ready") << "Translating";
        QTest::newRow("busy") << std::optional<QString>("busy") << "Translating";
        QTest::newRow("starting") << std::optional<QString>("starting") << "Starting…";
        // The word is matched by case: "Ready" is not "ready" and counts as an unknown state,
        // shown like a pause.
        QTest::newRow("other case") << std::optional<QString>("Ready") << "Paused, retrying";
        QTest::newRow("paused") << std::optional<QString>("paused") << "Paused, retrying";
        QTest::newRow("none") << std::optional<QString>() << "Paused, retrying";
    }
    void translatorStates()
    {
        QFETCH(std::optional<QString>, word);
        QFETCH(QString, text);
        // The engine's word as the status reads it.
        std::optional<TranslatorState> state;
        // With no word the optional stays empty, which is the case of an engine that reported
        // nothing about the translator.
        if (word)
            readWire(*word, state.emplace());
        QCOMPARE(DuringMeeting::translatorState(state), text);
    }

    void backlogWarning_data()
    {
        QTest::addColumn<std::optional<double>>("backlog");
        QTest::addColumn<QString>("text"); // empty: no warning
        const QString tail = QStringLiteral(" s behind the speaker; they speed up to catch up.");
        QTest::newRow("none") << std::optional<double>() << QString();
        // The warning starts above 6 seconds, so exactly 6 gives none.
        QTest::newRow("exactly 6") << std::optional<double>(6.0) << QString();
        // The seconds are cut, not rounded: 6.9 gives 6, not 7.
        QTest::newRow("6.9 truncates") << std::optional<double>(6.9) << "Voices are 6" + tail;
        QTest::newRow("12.99") << std::optional<double>(12.99) << "Voices are 12" + tail;
        // The largest signed 64-bit integer is about 9.2e18, so 1e20 would not survive a
        // conversion to one. All 21 digits have to appear.
        QTest::newRow("beyond 64-bit") << std::optional<double>(1e20) << "Voices are 100000000000000000000" + tail;
    }
    void backlogWarning()
    {
        QFETCH(std::optional<double>, backlog);
        QFETCH(QString, text);
        // No warning becomes an empty text, to match the empty column in the table.
        QCOMPARE(DuringMeeting::backlogText(backlog).value_or(QString()), text);
    }

    // One row per translation language in profile order, with its translator's state, the
    // spoken language as "Original", and the engine's texts shown literally.
    void translationCardShowsTheStatus()
    {
        seedReady();
        // English is both spoken and a target, which is what gives the "Original" row.
        saveProfile({"en"}, {"fr", "es", "en", "ru"});
        // One status with a case for each row: French busy with an error, Spanish starting,
        // Russian null and so without a state, English as the source. The same markup stands in
        // three places, because each label has to show it literally.
        patchStatus({
            {"pipeline", QJsonObject{{"running", true}, {"backlog_s", 6.9}, {"last_error", markup}}},
            {"translate",
             QJsonObject{{"fr", QJsonObject{{"claude", QJsonObject{{"state", "busy"}}}, {"last_error", markup}}},
                         {"es", QJsonObject{{"claude", QJsonObject{{"state", "starting"}}}}},
                         {"ru", QJsonValue::Null}}},
            {"source", "en"},
            {"engine", QJsonObject{{"client", QJsonObject{{"connected", true}, {"notice", markup}}}}},
            {"mic_name", "<i>USB</i> Audio CODEC"},
        });
        ModelRig rig;
        DuringMeeting card(&rig.model());
        CardWindow window(&card);
        QCOMPARE(card.title(), QStringLiteral("TRANSLATING"));
        // No status yet: the rows without status lines, every translator "Paused, retrying".
        QCOMPARE(rowOrder(&card, "translationRow:"), (QStringList{"fr", "es", "en", "ru"}));
        for (const QString code : {"fr", "es", "en", "ru"})
            QCOMPARE(labelText(row(&card, "translationRow:" + code), "state"), QStringLiteral("Paused, retrying"));
        QVERIFY(labelText(&card, "backlog").isEmpty());
        QCOMPARE(labelText(&card, "lidNote"),
                 QStringLiteral("Keep the lid open and the Mac plugged in until the meeting ends."));

        rig.model().launch();
        WAIT_RUNNING(rig.engine());
        QTRY_VERIFY_WITH_TIMEOUT(rig.model().meetingRunning(), 20000);
        // The row says "Paused, retrying" until the first status arrives, so this wait shows that
        // it did. The checks below read that same status.
        QTRY_COMPARE(labelText(row(&card, "translationRow:fr"), "state"), QStringLiteral("Translating"));
        // Makes sure the sample text is one that Qt would take for rich text; otherwise the plain
        // text checks would prove nothing.
        QVERIFY(Qt::mightBeRichText(markup));

        QWidget *french = row(&card, "translationRow:fr");
        QCOMPARE(labelText(french, "name"), QStringLiteral("French"));
        // Green stands for a working translator, orange for one that is starting or paused, and
        // the secondary colour for the original language.
        QCOMPARE(role(french, "state"), QStringLiteral("green"));
        QVERIFY(showsPlainText(french, "error", markup));
        QCOMPARE(role(french, "error"), QStringLiteral("orange"));

        QWidget *spanish = row(&card, "translationRow:es");
        QCOMPARE(labelText(spanish, "state"), QStringLiteral("Starting…"));
        QCOMPARE(role(spanish, "state"), QStringLiteral("orange"));
        // Only French has an error in the status, and it must not show up in another row.
        QVERIFY(labelText(spanish, "error").isEmpty());

        QWidget *english = row(&card, "translationRow:en");
        QCOMPARE(labelText(english, "state"), QStringLiteral("Original"));
        QCOMPARE(role(english, "state"), QStringLiteral("secondary"));
        QCOMPARE(english->findChild<QLabel *>("state")->toolTip(),
                 plainToolTip("The speaker is speaking English: it goes out as spoken"));

        QWidget *russian = row(&card, "translationRow:ru");
        QCOMPARE(labelText(russian, "state"), QStringLiteral("Paused, retrying"));
        QCOMPARE(role(russian, "state"), QStringLiteral("orange"));

        // The reported 6.9 seconds, cut to 6.
        QCOMPARE(labelText(&card, "backlog"), QStringLiteral("Voices are 6 s behind the speaker; they speed up to catch up."));
        QVERIFY(showsPlainText(&card, "pipelineError", markup));
        QCOMPARE(role(&card, "pipelineError"), QStringLiteral("red"));
        QVERIFY(showsPlainText(&card, "notice", markup));
        QCOMPARE(role(&card, "notice"), QStringLiteral("orange"));
        auto *mic = card.findChild<SymbolLabel *>("micName");
        QVERIFY(mic && mic->isVisible());
        QVERIFY(showsPlainText(mic, "text", "<i>USB</i> Audio CODEC"));
        window.grab("duringmeeting-status");

        // The rows are kept: the same row widget after a change of the status.
        patchStatus({{"pipeline", QJsonObject{{"running", true}, {"backlog_s", 6.0}}}, {"source", "fr"}});
        QTRY_COMPARE(labelText(french, "state"), QStringLiteral("Original"));
        // The pointer taken before the change must still be the row in the card. The line above
        // already reads through it, which works only while rows are updated in place.
        QCOMPARE(row(&card, "translationRow:fr"), french);
        QVERIFY(labelText(french, "error").isEmpty());
        QVERIFY(labelText(&card, "backlog").isEmpty());
        QVERIFY(labelText(&card, "pipelineError").isEmpty());
        QVERIFY(labelText(&card, "notice").isEmpty());
    }

    // Texts of any length from the engine are cut to a readable length before they are laid out.
    void longEngineTextsAreCut()
    {
        const QString longText = QStringLiteral("e").repeated(200000);
        const QString shown = InputLimits::readable(longText);
        // The cut text has exactly the permitted length, so the comparisons below cannot pass with
        // the full 200000 characters.
        QCOMPARE(shown.size(), InputLimits::shownTextChars);
        seedReady();
        saveProfile({"en"}, {"fr"});
        // The same long text goes in as pipeline error, translator error, notice and microphone
        // name, since each reaches its label by a way of its own.
        patchStatus({
            {"pipeline", QJsonObject{{"running", true}, {"last_error", longText}}},
            {"translate",
             QJsonObject{{"fr", QJsonObject{{"claude", QJsonObject{{"state", "busy"}}}, {"last_error", longText}}}}},
            {"engine", QJsonObject{{"client", QJsonObject{{"connected", true}, {"notice", longText}}}}},
            {"mic_name", longText},
        });
        ModelRig rig;
        DuringMeeting card(&rig.model());
        CardWindow window(&card);
        rig.model().launch();
        WAIT_RUNNING(rig.engine());
        QTRY_VERIFY_WITH_TIMEOUT(rig.model().meetingRunning(), 20000);
        QTRY_COMPARE(labelText(&card, "pipelineError"), shown);
        QCOMPARE(labelText(row(&card, "translationRow:fr"), "error"), shown);
        QCOMPARE(labelText(&card, "notice"), shown);
        QCOMPARE(labelText(card.findChild<SymbolLabel *>("micName"), "text"), shown);
    }

    // Detected speaker languages: a banner each, "Keep it" hides it for the card's life, "Undo"
    // takes the language back off the speakers or shows the refusal as the model's message.
    void detectedLanguagesAndFailedDownloads()
    {
        // There is no Spanish package, although Spanish is a speaker language below. Its download
        // is made to fail, which gives the failure line its text.
        seedEngine({}, {"speech", "en", "fr", "ru"});
        saveProfile({"en", "es", "ru"}, {"fr"});
        patchStatus({{"auto_speakers", QJsonArray{"es", "fr", "ru"}}, {"source", "es"}},
                    {{"download_fail", QJsonObject{{"es", "<b>No space</b> left"}}}, {"speed", 20}});
        ModelRig rig;
        rig.model().launch();
        WAIT_ENGINE_READY(rig);
        // The card is built only after the engine has its meeting, so the banners are there from
        // the start and are read without waiting.
        WAIT_ENGINE_MEETING(rig);

        LanguagesSection card(&rig.model());
        CardWindow window(&card);
        QCOMPARE(card.title(), QStringLiteral("LANGUAGES"));
        // The engine names Spanish, French and Russian, but French is only a target here. A banner
        // needs a language that is also among the speakers, which leaves Spanish and Russian.
        QCOMPARE(card.heardLanguages(), (QStringList{"es", "ru"}));
        QCOMPARE(rowOrder(&card, "detected:"), (QStringList{"es", "ru"}));
        QCOMPARE(labelText(row(&card, "detected:es"), "text"), QStringLiteral("Spanish detected: added to speaker languages"));
        QCOMPARE(labelText(&card, "speakingNow"), QStringLiteral("Speaking now: Spanish"));
        QTRY_VERIFY_WITH_TIMEOUT(showsPlainText(&card, "packageFailure", "Spanish: <b>No space</b> left"), 20000);
        QCOMPARE(role(&card, "packageFailure"), QStringLiteral("orange"));
        window.grab("languagessection-detected");

        // "Keep it": the banner goes, the language stays.
        QWidget *russianBanner = row(&card, "detected:ru");
        QTest::mouseClick(row(&card, "detected:es")->findChild<QToolButton *>("keep"), Qt::LeftButton);
        QTRY_COMPARE(rowOrder(&card, "detected:"), QStringList{"ru"});
        QCOMPARE(row(&card, "detected:ru"), russianBanner);
        QCOMPARE(rig.model().profile().speakers, (QStringList{"en", "es", "ru"}));

        // "Undo": the language is no longer spoken, and its banner goes.
        const qsizetype mark = requestMark();
        QTest::mouseClick(russianBanner->findChild<LinkButton *>("undo"), Qt::LeftButton);
        // The profile changes within the click; the banner and the request to the engine follow
        // later and are waited for.
        QCOMPARE(rig.model().profile().speakers, (QStringList{"en", "es"}));
        QTRY_VERIFY(rowOrder(&card, "detected:").isEmpty());
        QTRY_VERIFY(!posted("api/settings", mark).isEmpty());
        // Several settings requests may have gone out by now; the last one holds what the engine
        // ends up with.
        QCOMPARE(posted("api/settings", mark).last().value("meeting").toObject().value("speakers").toArray(),
                 QJsonArray({"en", "es"}));
        // An undo that is accepted gives no message, so the one further down can only come from
        // the refusal.
        QVERIFY(!rig.model().message());

        // One speaker language: no "Speaking now", and undoing the last one is refused.
        rig.model().setMeeting({"es"}, {"fr"});
        WAIT_ENGINE_MEETING(rig);
        QTRY_VERIFY(labelText(&card, "speakingNow").isEmpty());
        QVERIFY(rowOrder(&card, "detected:").isEmpty()); // acknowledged for this card's life
        // What was acknowledged is remembered by the card, not by the model. A new card on the
        // same model shows the Spanish banner again, because the engine still reports the
        // language.
        LanguagesSection nextMeeting(&rig.model());
        CardWindow nextWindow(&nextMeeting);
        QCOMPARE(rowOrder(&nextMeeting, "detected:"), QStringList{"es"});
        QTest::mouseClick(row(&nextMeeting, "detected:es")->findChild<LinkButton *>("undo"), Qt::LeftButton);
        // Spanish is the only speaker left, so the undo is refused and the reason becomes the
        // model's message.
        QCOMPARE(rig.model().message(), std::optional<QString>("At least one language must be spoken."));
        QCOMPARE(rig.model().profile().speakers, QStringList{"es"});
        // Gives a late refresh time to run: after a refusal the banner has to stay.
        QTest::qWait(50);
        QCOMPARE(rowOrder(&nextMeeting, "detected:"), QStringList{"es"});
    }
};

VORLUNE_WIDGET_TEST_MAIN(TestMeetingCards)
#include "tst_meetingcards.moc"
