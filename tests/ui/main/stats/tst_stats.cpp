/*
 * Fills engine statuses by hand and checks the texts, colour roles, visibility and tooltips that
 * the statistics widgets make of them. A LanguageStats block is given its status directly, while a
 * StatsSection reads from a RecordedMeetingData and follows its later changes from the event loop,
 * which is why checks after a change begin with a QTRY macro. The stored open state of the section
 * outlives a test, so init() removes it before each one. The last two tests leave the widgets
 * aside and count how often a QueuedRefresh runs its callback.
 */
#include "RecordedMeetingData.h"
#include "TestEnvironment.h"
#include "WidgetGrab.h"

#include "base/Preferences.h"
#include "ui/kit/QueuedRefresh.h"
#include "ui/kit/SymbolLabel.h"
#include "ui/kit/WidgetSync.h"
#include "ui/main/stats/LanguageStats.h"
#include "ui/main/stats/StatsLine.h"
#include "ui/main/stats/StatsSection.h"

#include <QApplication>
#include <QLabel>
#include <QSettings>
#include <QStyleFactory>
#include <QtTest>

using Stats = EngineStatus::MeetingStats;
using Lang = EngineStatus::MeetingStats::Lang;
using Channel = EngineStatus::Channel;

namespace {
// Holds tags, an image and an entity, so a label or tooltip that reads it as rich text shows
// something other than these characters.
const QString markup = QStringLiteral("<b>Bold</b> <img src=\"/usr/share/pixmaps/debian-logo.png\"> &amp; <i>more</i>");

// QSettings cannot be copied; returning it by value works because the object is built directly in
// the caller.
QSettings preferences()
{
    return QSettings(QStringLiteral("Vorlune"), QStringLiteral("Vorlune"));
}

// Searches the whole tree below the parent and gives null when no QLabel there has that object
// name.
QLabel *label(QWidget *parent, const QString &name)
{
    return parent->findChild<QLabel *>(name);
}

// The visible row title is part of the object name, for example "statsLine:Heard", so a changed
// title also changes what this finds.
StatsLine *line(QWidget *section, const QString &title)
{
    return section->findChild<StatsLine *>(QStringLiteral("statsLine:") + title);
}

// Gives null once the block for the code is gone, which languageBlocksFollowTheTargets() uses to
// see that a language was dropped.
LanguageStats *language(QWidget *section, const QString &code)
{
    return section->findChild<LanguageStats *>(QStringLiteral("languageStats:") + code);
}

// A property that was not set gives an empty string, so a comparison with a role name fails
// instead of passing by chance.
QString roleOf(QWidget *widget)
{
    return widget->property("colorRole").toString();
}

// The macro has to expand to a string literal, because QStringLiteral builds its data at compile
// time. A file that cannot be opened gives the same empty array as an empty file.
QByteArray fixture(const QString &name)
{
    QFile file(QStringLiteral(VORLUNE_ENGINE_FIXTURES) + QLatin1Char('/') + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
}

class TestStats : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Fusion ships with Qt Widgets, so sizes and grabs do not depend on the style of the desktop
    // that runs the tests.
    void initTestCase() { QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion"))); }
    // Qt Test calls this before every test function and every data row. Without it, the closed
    // state stored by openStateIsStoredAndDefaultsToOpen() would carry over into later sections
    // and later runs.
    void init() { Preferences::statsOpen.remove(); }

    // The delay behind the speaker in a language's title: printf's rounding, the colour by the raw value.
    void behindThresholds_data()
    {
        QTest::addColumn<double>("behind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("role");
        // The limits themselves belong to the calmer colour: 15.0 is not above 15, so it stays
        // orange.
        QTest::newRow("15.0 is orange") << 15.0 << "15 s behind"
                                        << "orange";
        // Prints the same text as 15.0 but is red, which shows that the role comes from the raw
        // number and not from the rounded one.
        QTest::newRow("15.1 is red") << 15.1 << "15 s behind"
                                     << "red";
        QTest::newRow("8.0 is secondary") << 8.0 << "8 s behind"
                                          << "secondary";
        // A tie goes to the even number, so 8.5 prints as 8, yet 8.5 is above 8 and turns orange.
        QTest::newRow("8.5 rounds to even, orange") << 8.5 << "8 s behind"
                                                    << "orange";
        // A delay that rounds to zero is still shown; the label is hidden when there is no delay
        // for the language.
        QTest::newRow("0.4") << 0.4 << "0 s behind"
                             << "secondary";
        QTest::newRow("40") << 40.0 << "40 s behind"
                            << "red";
    }
    void behindThresholds()
    {
        QFETCH(double, behind);
        QFETCH(QString, text);
        QFETCH(QString, role);
        EngineStatus status = runningStatus();
        // The key has to be the code the block is built with below.
        status.pipeline.behind_s = QMap<QString, double>{{"fr", behind}};
        LanguageStats stats(QStringLiteral("fr"));
        stats.setStatus(status, std::nullopt);
        QLabel *shown = label(&stats, QStringLiteral("behind"));
        // The block is not shown in this test, so isVisible() would be false whatever the label's
        // state; isHidden() tells about the label itself.
        QVERIFY(!shown->isHidden());
        QCOMPARE(shown->text(), text);
        QCOMPARE(roleOf(shown), role);
        QVERIFY(shown->toolTip().contains(QStringLiteral("The latest line's delay behind the speaker")));
    }

    // Gives every line of the block something to show, then withdraws the data and expects the
    // same widgets to hide.
    void languageBlockLines()
    {
        EngineStatus status = runningStatus();
        Lang lang;
        lang.captioned = 4;
        // Prints as 2.0 with one decimal. No 95% figure is set, so a dash stands in its place.
        lang.caption_p50 = 2.04;
        lang.dropped = 1;
        status.pipeline.meeting_stats = Stats();
        status.pipeline.meeting_stats->langs.insert(QStringLiteral("fr"), lang);
        Channel channel;
        channel.backlog_s = 5;
        channel.tts = Channel::Tts();
        channel.tts->error = markup;
        status.pipeline.channels = QMap<QString, Channel>{{"fr", channel}};
        status.translate[QStringLiteral("fr")].claude.state = TranslatorState::Busy;
        // Whole seconds are cut, not rounded: 7.9 shows as 7 s, and it counts only while the state
        // is Busy.
        status.translate[QStringLiteral("fr")].claude.busy_for = 7.9;

        LanguageStats stats(QStringLiteral("fr"));
        // Zero is a known count and shows as "0"; std::nullopt further down means not known and
        // hides the phones.
        stats.setStatus(status, qint64(0));
        QCOMPARE(label(&stats, QStringLiteral("name"))->text(), QStringLiteral("French"));
        auto *phones = stats.findChild<SymbolLabel *>(QStringLiteral("phones"));
        QVERIFY(!phones->isHidden());
        QCOMPARE(phones->text(), QStringLiteral("0"));
        QVERIFY(phones->toolTip().contains(QStringLiteral("Phones on French now")));
        QVERIFY(label(&stats, QStringLiteral("behind"))->isHidden());
        QCOMPARE(label(&stats, QStringLiteral("delays"))->text(), QStringLiteral("4 lines · captions 2.0 s (95%: –)"));
        // The two waits are joined in a fixed order: the 5 s voice backlog of the channel, then
        // the translator's time.
        QCOMPARE(label(&stats, QStringLiteral("current"))->text(),
                 QStringLiteral("5 s of voice waiting · translating for 7 s"));
        QCOMPARE(roleOf(label(&stats, QStringLiteral("current"))), QStringLiteral("orange"));
        QCOMPARE(label(&stats, QStringLiteral("problems"))->text(), QStringLiteral("1 voice skipped to catch up"));
        QLabel *voice = label(&stats, QStringLiteral("voiceError"));
        QCOMPARE(voice->text(), QStringLiteral("Voice: ") + markup);
        // With the default automatic format, QLabel would take the tags in the message for rich
        // text.
        QCOMPARE(voice->textFormat(), Qt::PlainText);
        QCOMPARE(roleOf(voice), QStringLiteral("red"));

        // A ready translator's time does not count; no phone count when it is not known; the
        // lines without data go away.
        status.translate[QStringLiteral("fr")].claude.state = TranslatorState::Ready;
        // The statistics themselves stay set and lose just their languages, so a language without
        // an entry must hide its lines too.
        status.pipeline.meeting_stats->langs.clear();
        status.pipeline.channels.reset();
        stats.setStatus(status, std::nullopt);
        QVERIFY(phones->isHidden());
        for (const char *name : {"delays", "current", "problems", "voiceError"})
            QVERIFY2(label(&stats, QLatin1String(name))->isHidden(), name);
    }

    void sectionRows()
    {
        RecordedMeetingData data;
        data.setTargets({QStringLiteral("fr"), QStringLiteral("es")});
        EngineStatus status = runningStatus();
        status.pipeline.stt_ready = true;
        status.pipeline.stt_model = QStringLiteral("whisper-medium");
        status.pipeline.stt_engine = QStringLiteral("faster-whisper");
        status.pipeline.stt_rtf = 0.25;
        status.pipeline.stt_stepped_down = markup;
        // Part of the 5 skipped below, not added to them: 5 - 2 leaves 3 with no words, next to 2
        // to catch up and 1 failed.
        status.pipeline.stt_skipped = 2;
        status.pipeline.meeting_stats = Stats();
        status.pipeline.meeting_stats->skipped = 5;
        status.pipeline.meeting_stats->failed = 1;
        // The three input counts are added for the row: 15000 + 30000 + 5000 = 50000, shown as
        // 50k, while 2400 output shows as 2.4k.
        status.pipeline.meeting_stats->usage = QMap<QString, double>{
            {"turns", 12}, {"input", 15000}, {"cache_read", 30000}, {"cache_write", 5000}, {"output", 2400}, {"cost_usd", 0.5}};
        status.translate[QStringLiteral("es")].claude.model = QStringLiteral("claude-sonnet-5-5");
        status.translate[QStringLiteral("fr")].claude.model = QStringLiteral("claude-sonnet-5-5");
        status.claude_access = ClaudeAccess::Other;
        data.setStatus(status);
        // There is no entry for French, so its phone count is unknown and hidden, while Spanish
        // shows 3.
        data.setListeners({{"es", 3}});

        // Built after the data is filled, so the first checks can compare at once without running
        // the event loop.
        StatsSection section(&data);
        section.resize(300, 400);
        section.show();
        QVERIFY(section.isOpen());
        // Statistics that exist but hold zeros still give a "Heard" row; it hides when there are
        // no statistics at all, as checked below.
        QCOMPARE(line(&section, "Heard")->value(), QStringLiteral("0 lines · 0 s of speech"));
        QVERIFY(!line(&section, "Heard")->warns());
        QCOMPARE(line(&section, "Skipped")->value(), QStringLiteral("3 no words · 2 to catch up · 1 failed"));
        QVERIFY(line(&section, "Skipped")->warns());
        QVERIFY(line(&section, "Skipped")->toolTip().contains(QStringLiteral("Stretches with no words")));
        QCOMPARE(line(&section, "Speech model")->value(), QStringLiteral("medium · 0.25× (smaller)"));
        QVERIFY(line(&section, "Speech model")->warns());
        // The engine's text as the tooltip, shown literally.
        QVERIFY(line(&section, "Speech model")->toolTip().contains(markup.toHtmlEscaped()));
        // Tooltips have no plain text mode and Qt guesses the format, so the raw tags must not be
        // in the string.
        QVERIFY(!line(&section, "Speech model")->toolTip().contains(markup));
        QCOMPARE(line(&section, "Translator")->value(),
                 QStringLiteral("Good, cheaper · 12 requests · 50k in / 2.4k out · $0.50"));
        QVERIFY(language(&section, "fr") && language(&section, "es"));
        QVERIFY(language(&section, "fr")->findChild<SymbolLabel *>(QStringLiteral("phones"))->isHidden());
        QCOMPARE(language(&section, "es")->findChild<SymbolLabel *>(QStringLiteral("phones"))->text(), QStringLiteral("3"));
        saveGrab(&section, QStringLiteral("stats-open"));

        // Paid from credit: no cost. Recognition no longer behind: "Skipped" shows the rest, not orange.
        status.claude_access = ClaudeAccess::Credits;
        // With no catch-up count, all 5 skipped stretches fall under "no words".
        status.pipeline.stt_skipped.reset();
        status.pipeline.stt_stepped_down.reset();
        data.setStatus(status);
        // The section takes up the change from the event loop, so this waits. The rows after it
        // are compared directly, which relies on one refresh bringing all rows up to date.
        QTRY_COMPARE(line(&section, "Translator")->value(), QStringLiteral("Good, cheaper · 12 requests · 50k in / 2.4k out"));
        QCOMPARE(line(&section, "Skipped")->value(), QStringLiteral("5 no words · 1 failed"));
        // One failed line is still listed; a failure alone does not make the row warn.
        QVERIFY(!line(&section, "Skipped")->warns());
        QCOMPARE(line(&section, "Speech model")->value(), QStringLiteral("medium · 0.25×"));
        QVERIFY(line(&section, "Speech model")->toolTip().contains(QStringLiteral("The speech recognition model in use")));

        // Nothing skipped: no "Skipped" row. No counts yet: no "Heard", and the translator without usage.
        status.pipeline.meeting_stats->skipped = 0;
        status.pipeline.meeting_stats->failed = 0;
        data.setStatus(status);
        QTRY_VERIFY(line(&section, "Skipped")->isHidden());
        status.pipeline.meeting_stats.reset();
        data.setStatus(status);
        QTRY_VERIFY(line(&section, "Heard")->isHidden());
        // Usage is part of the meeting statistics, so without them just the model's name remains.
        QCOMPARE(line(&section, "Translator")->value(), QStringLiteral("Good, cheaper"));
        QVERIFY(!line(&section, "Speech model")->isHidden());

        // No model reported by the first translator entry: no "Translator" row.
        status.translate[QStringLiteral("es")].claude.model = QString();
        data.setStatus(status);
        QTRY_VERIFY(line(&section, "Translator")->isHidden());
    }

    void languageBlocksFollowTheTargets()
    {
        RecordedMeetingData data;
        data.setTargets({QStringLiteral("fr"), QStringLiteral("es")});
        data.setStatus(runningStatus());
        StatsSection section(&data);
        section.show();
        // Kept to compare addresses later: the same pointer means that the block was moved rather
        // than built again.
        LanguageStats *french = language(&section, "fr");
        QVERIFY(french);

        // Drops one language, adds another and moves French from first to second place, all in one
        // change.
        data.setTargets({QStringLiteral("pt"), QStringLiteral("fr")});
        QTRY_VERIFY(language(&section, "pt"));
        QVERIFY(!language(&section, "es"));
        QCOMPARE(language(&section, "fr"), french); // kept, not rebuilt
        // Blocks stand in the order of the targets, so the new one goes above the kept one.
        QVERIFY(language(&section, "pt")->geometry().top() < french->geometry().top());
        QVERIFY(french->isVisible());
    }

    void openStateIsStoredAndDefaultsToOpen()
    {
        RecordedMeetingData data;
        data.setStatus(runningStatus());
        {
            // Lives in its own scope, so it is destroyed before the second section is built and
            // the closed state has to come from the preferences.
            StatsSection section(&data);
            section.show();
            QVERIFY(section.isOpen());
            QVERIFY(section.findChild<QWidget *>(QStringLiteral("statsBody"))->isVisible());
            auto *header = section.findChild<StatsHeader *>(QStringLiteral("statsHeader"));
            // Reached by Tab like every control.
            QVERIFY(header->focusPolicy() & Qt::TabFocus);
            QCOMPARE(header->findChild<QLabel *>(QStringLiteral("chevron"))->property("symbol").toString(),
                     QStringLiteral("chevron.down"));
            // Five pixels from the right edge and halfway down, well away from a title at the
            // left: the header takes clicks over its whole width.
            QTest::mouseClick(header, Qt::LeftButton, {}, QPoint(header->width() - 5, header->height() / 2));
            QVERIFY(!section.isOpen());
            QVERIFY(!section.findChild<QWidget *>(QStringLiteral("statsBody"))->isVisible());
            QCOMPARE(header->findChild<QLabel *>(QStringLiteral("chevron"))->property("symbol").toString(),
                     QStringLiteral("chevron.right"));
            // QSettings objects of one process share their values for the same organisation and
            // application, so the write is seen here without sync().
            QCOMPARE(preferences().value(Preferences::statsOpen.name()), QVariant(false));
            saveGrab(&section, QStringLiteral("stats-closed"));
        }
        StatsSection again(&data);
        again.show();
        QVERIFY(!again.isOpen());
        QVERIFY(!again.findChild<QWidget *>(QStringLiteral("statsBody"))->isVisible());
    }

    void recordedMeetingStatus()
    {
        RecordedMeetingData data;
        QVERIFY(data.setStatusJson(fixture(QStringLiteral("status-meeting.json"))));
        data.setTargets({"fr", "es", "de", "pt", "it", "nl", "pl", "ru"});
        StatsSection section(&data);
        section.show();
        QVERIFY(!line(&section, "Heard")->isHidden());
        QCOMPARE(section.findChildren<LanguageStats *>().size(), 8);
        // Gives the section the height it needs at a width of 320, so that the grab is not cut off
        // at the bottom.
        section.resize(320, section.heightForWidth(320));
        saveGrab(&section, QStringLiteral("stats-recorded-meeting"));
    }

    void burstOfChangesRefreshesOnce()
    {
        int refreshes = 0;
        // Declared before the refresh and so destroyed after it; a parent destroyed first would
        // delete a child that lives on the stack.
        QObject owner;
        QueuedRefresh refresh([&refreshes] { ++refreshes; }, &owner);
        for (int i = 0; i < 50; ++i)
            refresh.schedule();
        // schedule() only queues: even 50 calls run nothing until the event loop turns.
        QCOMPARE(refreshes, 0);
        QCoreApplication::processEvents();
        QCOMPARE(refreshes, 1);
        // A refresh that has run can be scheduled again; the merging covers just the calls made
        // before it runs.
        refresh.schedule();
        QCoreApplication::processEvents();
        QCOMPARE(refreshes, 2);

        // Never after its owner is gone.
        auto *gone = new QObject;
        int late = 0;
        (new QueuedRefresh([&late] { ++late; }, gone))->schedule();
        // Deleting the owner before the event loop turns has to take the queued call along.
        delete gone;
        QCoreApplication::processEvents();
        QCOMPARE(late, 0);
    }

    // A view that follows the model only while shown: changes while its window is closed cost one
    // refresh when it opens again, none before.
    void hiddenViewRefreshesWhenShown()
    {
        QWidget window;
        // A child of the window, so hiding and showing the window hides and shows the view.
        auto *view = new QWidget(&window);
        int refreshes = 0;
        QueuedRefresh *refresh = QueuedRefresh::whileShown([&refreshes] { ++refreshes; }, view);
        window.show();
        refresh->schedule();
        QTRY_COMPARE(refreshes, 1);

        window.hide();
        for (int i = 0; i < 5; ++i) {
            // Events are processed after each call, so a refresh that ignored the hidden state
            // would be counted in this loop.
            refresh->schedule();
            QCoreApplication::processEvents();
        }
        QCOMPARE(refreshes, 1);
        QVERIFY(refresh->pending());
        window.show();
        // Compared straight after show(), with no event loop in between: the refresh owed runs
        // while the view is being shown.
        QCOMPARE(refreshes, 2);
        QVERIFY(!refresh->pending());
        // Running the loop afterwards proves that no second refresh was left in the queue.
        QCoreApplication::processEvents();
        QCOMPARE(refreshes, 2);

        // Shown again with nothing changed meanwhile: nothing to do.
        window.hide();
        window.show();
        QCOMPARE(refreshes, 2);
    }
};

// The .moc include after this is needed because a class with Q_OBJECT is defined in a .cpp file.
VORLUNE_WIDGET_TEST_MAIN(TestStats)
#include "tst_stats.moc"
