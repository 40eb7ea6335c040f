/*
 * Feeds hand-made engine messages into a RecordedMeetingData and checks what the transcript pane
 * makes of them, from the text of a single cell to the region that gets painted. The first tests
 * call functions of ChunkRow, TranscriptView and TranscriptColumns directly and need no widget.
 * The later ones put a TranscriptView over the data, run settle() so that queued refreshes reach
 * the screen, and then look at the model, the grid, its delegate or the activity log. Signal spies
 * and the paint recorder are attached after the view is built and shown, so that they count what
 * the steps under test cause.
 */
#include "RecordedMeetingData.h"
#include "TestEnvironment.h"
#include "WidgetGrab.h"

#include "ui/kit/WidgetSync.h"
#include "ui/main/log/ActivityLog.h"
#include "ui/main/log/ActivityLogModel.h"
#include "ui/main/transcript/ChunkRow.h"
#include "ui/main/transcript/TranscriptColumns.h"
#include "ui/main/transcript/TranscriptDelegate.h"
#include "ui/main/transcript/TranscriptHeader.h"
#include "ui/main/transcript/TranscriptModel.h"
#include "ui/main/transcript/TranscriptView.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QJsonArray>
#include <QLabel>
#include <QLocale>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStyleFactory>
#include <QToolButton>
#include <QtTest>

// Makes the type known to Qt's meta-type system, which addColumn() and QFETCH use to store and
// fetch a table's values.
Q_DECLARE_METATYPE(std::optional<double>)

namespace {
// If shown as rich text, the tags and the entity would vanish from this string, so comparing with
// it proves literal display.
const QString markup = QStringLiteral("<b>Bold</b> <img src=\"/usr/share/pixmaps/debian-logo.png\"> &amp; <i>more</i>");
// Shared by line() and meeting(), so that the lines and the message naming the languages speak of
// the same meeting.
const QString meetingID = QStringLiteral("m-1");

// One language's entry in a line message. Without a lag the key is left out altogether rather than
// sent as null or zero.
QJsonObject output(const QString &text, const QString &status, std::optional<double> captionLag = std::nullopt)
{
    QJsonObject out{{"text", text}, {"status", status}};
    if (captionLag)
        out.insert("caption_lag", *captionLag);
    return out;
}

// A feed message holding one transcript line.
QJsonObject line(qint64 seq, const QString &heard, const QJsonObject &langs = {})
{
    // Fields beyond these, such as the spoken language or the time, are inserted by the tests into
    // the returned object.
    return QJsonObject{{"type", "chunk"}, {"seq", seq},       {"meeting", meetingID},
                       {"en", heard},     {"status", "done"}, {"langs", langs}};
}

// Carries the languages the meeting was held in. They are separate from those set with
// setTargets(), and the difference decides which columns appear.
QJsonObject meeting(const QStringList &targets)
{
    return QJsonObject{{"type", "meeting"}, {"meeting", meetingID}, {"targets", QJsonArray::fromStringList(targets)}};
}

// The level is passed on as it is, so that a test can also send a level the log does not know.
QJsonObject logLine(const QString &level, const QString &text)
{
    return QJsonObject{{"type", "log"}, {"level", level}, {"text", text}};
}

// Takes the status as the engine spells it and lets readWire() set the field, so that the test
// tables can hold plain strings.
Chunk::Out out(const QString &status, std::optional<double> captionLag = std::nullopt)
{
    Chunk::Out o;
    readWire(status, o.status);
    o.caption_lag = captionLag;
    return o;
}

// An empty map means "leave the delays as runningStatus() has them", not "set an empty map".
EngineStatus running(const QMap<QString, double> &behind = {})
{
    EngineStatus status = runningStatus();
    if (!behind.isEmpty())
        status.pipeline.behind_s = behind;
    return status;
}

// Runs the event loop twice, so that work queued during the first round is done too before a test
// looks at the result.
void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// The region a widget was asked to paint, summed over its paint events since the last clear().
struct PaintedRegion : QObject {
    QRegion region;
    int events = 0;
    // When the recorder is destroyed, Qt takes it off the widget's filters, so it can be a local
    // object in a test.
    explicit PaintedRegion(QWidget *widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            // The cast is valid only after the check for a paint event. The regions are united, so
            // two small paints far apart give a large bounding rectangle.
            region += static_cast<QPaintEvent *>(event)->region();
            ++events;
        }
        // The widget must still get the event: returning true would stop the very painting that is
        // being recorded.
        return false;
    }
    void clear()
    {
        region = QRegion();
        events = 0;
    }
};

// Sequence numbers from the top row down, which makes the order of the lines easy to compare.
QList<qint64> seqs(const TranscriptModel *model)
{
    QList<qint64> shown;
    for (int row = 0; row < model->rowCount(); ++row)
        shown << model->seq(row);
    return shown;
}

// A file that cannot be opened gives an empty array, and the macro has to be a string literal for
// QStringLiteral.
QByteArray fixture(const QString &name)
{
    QFile file(QStringLiteral(VORLUNE_ENGINE_FIXTURES) + QLatin1Char('/') + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
}

class TestTranscript : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A style that comes with Qt Widgets keeps row heights and grabs independent of the desktop's
    // own style.
    void initTestCase() { QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion"))); }

    void delay_data()
    {
        QTest::addColumn<std::optional<double>>("captionLag");
        QTest::addColumn<QString>("status");
        QTest::addColumn<std::optional<double>>("airLag");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("role");
        const std::optional<double> none;
        // The worse of the two lags sets the colour: 9.0 alone would be orange, but the voice's
        // 16.2 is above 15 and makes it red.
        QTest::newRow("voice later than caption") << std::optional<double>(9.0) << "aired" << std::optional<double>(16.2)
                                                  << "9.0 s behind · voice 16.2 s" << int(ColorRole::Red);
        // The voice was not played, so its lag of 16.2 is neither printed nor used for the colour;
        // 9.0 is above 8 and gives orange.
        QTest::newRow("dropped voice") << std::optional<double>(9.0) << "dropped" << std::optional<double>(16.2)
                                       << "9.0 s behind · no voice" << int(ColorRole::Orange);
        // A lag of 30 would be red if it counted, but a line that just has its caption has no
        // voice on air.
        QTest::newRow("captioned, air lag ignored") << std::optional<double>(2.0) << "captioned" << std::optional<double>(30.0)
                                                    << "2.0 s behind" << int(ColorRole::Secondary);
        QTest::newRow("aired without air lag")
            << std::optional<double>(2.0) << "aired" << none << "2.0 s behind" << int(ColorRole::Secondary);
        // The limit belongs to the lower colour: 15.0 is not above 15.
        QTest::newRow("exactly 15 s") << std::optional<double>(15.0) << "captioned" << none << "15.0 s behind"
                                      << int(ColorRole::Orange);
        // Prints the same as 15.0 but is red, because the colour is chosen from the raw number
        // before rounding.
        QTest::newRow("just above 15 s") << std::optional<double>(15.01) << "captioned" << none << "15.0 s behind"
                                         << int(ColorRole::Red);
        QTest::newRow("exactly 8 s") << std::optional<double>(8.0) << "captioned" << none << "8.0 s behind"
                                     << int(ColorRole::Secondary);
        QTest::newRow("just above 8 s") << std::optional<double>(8.01) << "captioned" << none << "8.0 s behind"
                                        << int(ColorRole::Orange);
        // 0.25 is an exact tie in binary, and printf's rounding takes it to the even digit, 0.2.
        QTest::newRow("printf rounding") << std::optional<double>(0.25) << "captioned" << none << "0.2 s behind"
                                         << int(ColorRole::Secondary);
    }
    void delay()
    {
        QFETCH(std::optional<double>, captionLag);
        QFETCH(QString, status);
        QFETCH(std::optional<double>, airLag);
        QFETCH(QString, text);
        QFETCH(int, role);
        Chunk::Out o = out(status, captionLag);
        o.air_lag = airLag;
        const std::optional<ChunkRow::Delay> shown = ChunkRow::delay(o);
        // The result is optional and has to be checked before the lines below read through it.
        QVERIFY(shown);
        QCOMPARE(shown->text, text);
        // Compared as integers because the table column holds an int.
        QCOMPARE(int(shown->role), role);
    }

    // The caption lag is what the text starts from: without it nothing is shown, not even for a
    // voice 20 s late.
    void noDelayWithoutCaptionLag()
    {
        Chunk::Out o = out(QStringLiteral("aired"));
        o.air_lag = 20;
        QVERIFY(!ChunkRow::delay(o));
    }

    // The text starts with a fixed sentence about the caption, and each known fact adds a part
    // after a middle dot.
    void detail_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<std::optional<double>>("mtMs");
        QTest::addColumn<std::optional<double>>("ttsMs");
        QTest::addColumn<std::optional<double>>("speed");
        QTest::addColumn<bool>("condensed");
        QTest::addColumn<QString>("text");
        const std::optional<double> none;
        const QString caption = QStringLiteral("Caption: after the speaker finished the sentence");
        // A null string stands for "no engine in the message"; the empty string further down is an
        // engine that was sent empty. Both give the caption sentence alone.
        QTest::newRow("no engine") << QString() << none << none << none << false << caption;
        QTest::newRow("original") << "original" << std::optional<double>(80) << none << none << false
                                  << caption + " · passed through as spoken";
        // The engine name "claude" is not shown but replaced by "the translator". Milliseconds are
        // cut, not rounded: 1234.9 gives 1234.
        QTest::newRow("translator") << "claude" << std::optional<double>(1234.9) << none << none << false
                                    << caption + " · translated by the translator in 1234 ms";
        // Other engine names are shown with a capital at the start of each word. A time of zero is
        // a known time, so "in 0 ms" is kept.
        QTest::newRow("other engine, zero ms") << "google translate" << std::optional<double>(0) << none << none << false
                                               << caption + " · translated by Google Translate in 0 ms";
        // Letters after the first are lowered, so "DEEPL" becomes "Deepl". Without a time the "in
        // … ms" part is left out.
        QTest::newRow("other engine, no time")
            << "DEEPL" << none << none << none << false << caption + " · translated by Deepl";
        QTest::newRow("empty engine") << "" << std::optional<double>(10) << none << none << false << caption;
        // Fixes the order of the parts: translation, voice time, speed, shortening. 250.7 is cut
        // to 250, and the speed prints with two decimals.
        QTest::newRow("voice")
            << "claude" << none << std::optional<double>(250.7) << std::optional<double>(1.15) << true
            << caption + " · translated by the translator · voice made in 250 ms · voice sped up 1.15× · shortened to catch up";
        // Unlike the translation time, a voice time of zero adds nothing, and neither does a speed
        // of 1.001, which would print as 1.00×.
        QTest::newRow("below thresholds") << "original" << none << std::optional<double>(0) << std::optional<double>(1.001)
                                          << false << caption + " · passed through as spoken";
    }
    void detail()
    {
        QFETCH(QString, engine);
        QFETCH(std::optional<double>, mtMs);
        QFETCH(std::optional<double>, ttsMs);
        QFETCH(std::optional<double>, speed);
        QFETCH(bool, condensed);
        QFETCH(QString, text);
        // The engine is assigned just when the table's string is not null, so an empty name
        // reaches the field and is tested apart from an unset one.
        Chunk::Out o = out(QStringLiteral("aired"), 1.0);
        if (!engine.isNull())
            o.engine = engine;
        o.mt_ms = mtMs;
        o.tts_ms = ttsMs;
        o.speed = speed;
        o.condensed = condensed;
        QCOMPARE(ChunkRow::detail(o), text);
    }

    void note_data()
    {
        QTest::addColumn<QString>("status");
        // A missing note and an empty note are different inputs here and give different results,
        // hence the optional in both columns.
        QTest::addColumn<std::optional<QString>>("note");
        QTest::addColumn<std::optional<QString>>("shown");
        const std::optional<QString> none;
        // For a dropped voice a fixed sentence is shown, and the engine's own note "x" gives way
        // to it.
        QTest::newRow("dropped") << "dropped" << std::optional<QString>("x")
                                 << std::optional<QString>("Caption shown; audio skipped to catch up");
        QTest::newRow("failed with note") << "failed" << std::optional<QString>("time-out")
                                          << std::optional<QString>("time-out");
        QTest::newRow("failed without note") << "failed" << none << std::optional<QString>("failed");
        // An empty note is treated like a missing one for a failed line, so the status word fills
        // in and the cell does not stay without a reason.
        QTest::newRow("failed with empty note") << "failed" << std::optional<QString>("") << std::optional<QString>("failed");
        QTest::newRow("skipped without note") << "skipped" << none << std::optional<QString>("skipped");
        QTest::newRow("merged with note") << "merged" << std::optional<QString>("joined") << std::optional<QString>("joined");
        // Here the empty note is handed on as it is: a value that is present but empty, in
        // contrast to the failed case above.
        QTest::newRow("merged with empty note") << "merged" << std::optional<QString>("") << std::optional<QString>("");
        QTest::newRow("merged without note") << "merged" << none << none;
        // A line that went on air shows no note, even when the engine sent one.
        QTest::newRow("aired") << "aired" << std::optional<QString>("x") << none;
    }
    void note()
    {
        QFETCH(QString, status);
        QFETCH(std::optional<QString>, note);
        QFETCH(std::optional<QString>, shown);
        Chunk::Out o = out(status);
        o.note = note;
        QCOMPARE(ChunkRow::note(o), shown);
    }

    void heardDetail_data()
    {
        QTest::addColumn<std::optional<double>>("duration");
        QTest::addColumn<std::optional<double>>("sttMs");
        QTest::addColumn<QString>("cut");
        QTest::addColumn<QString>("text");
        const std::optional<double> none;
        // 3.25 is a tie and goes to the even digit, 3.2, while the recognition time is cut: 412.8
        // becomes 412.
        QTest::newRow("all") << std::optional<double>(3.25) << std::optional<double>(412.8) << "pause"
                             << "3.2 s of speech · recognised in 412 ms · cut: pause";
        // A recognition time of zero is left out, although a translation time of zero is printed
        // in detail().
        QTest::newRow("zero recognition time") << std::optional<double>(1.0) << std::optional<double>(0) << ""
                                               << "1.0 s of speech";
        // With nothing known the result is empty, without stray separators.
        QTest::newRow("nothing") << none << none << ""
                                 << "";
    }
    void heardDetail()
    {
        QFETCH(std::optional<double>, duration);
        QFETCH(std::optional<double>, sttMs);
        QFETCH(QString, cut);
        QFETCH(QString, text);
        Chunk chunk;
        chunk.audio_dur_s = duration;
        chunk.stt_ms = sttMs;
        // An empty table entry means that the reason is not set at all.
        if (!cut.isEmpty())
            chunk.cut_reason = cut;
        QCOMPARE(ChunkRow::heardDetail(chunk), text);
    }

    void heardCell()
    {
        Chunk chunk;
        chunk.seq = 1;
        chunk.src = QStringLiteral("fr");
        // Seconds with a fraction; the half second becomes the last 500 in the milliseconds used
        // for the expected time below.
        chunk.wall_time = 1767261600.5;
        chunk.audio_dur_s = 2.0;
        chunk.status = LineStatus::Skipped;
        TranscriptCell cell = ChunkRow::heardCell(chunk);
        // One mark for the spoken language and one for the time, in that order.
        QCOMPARE(cell.marks.size(), 2);
        QCOMPARE(cell.marks[0].text, QStringLiteral("FR"));
        QVERIFY(cell.marks[0].bold);
        QCOMPARE(cell.marks[0].toolTip, QStringLiteral("Spoken in French"));
        // The time depends on the machine's locale and time zone, so the expected text is worked
        // out here instead of being written down.
        const QString time = QLocale::system().toString(QDateTime::fromMSecsSinceEpoch(1767261600500).time(),
                                                        QLocale::ShortFormat);
        QCOMPARE(cell.marks[1].text, time);
        QCOMPARE(cell.marks[1].role, ColorRole::Tertiary);
        QCOMPARE(cell.marksToolTip, QStringLiteral("2.0 s of speech"));
        // No text has been recognised yet, so an ellipsis holds the place.
        QCOMPARE(cell.body.text, QStringLiteral("…"));
        QVERIFY(cell.note);
        // No note was set, so the status word stands in for it.
        QCOMPARE(cell.note->text, QStringLiteral("skipped"));

        // An empty language and no time leave nothing to mark, so the list of marks is empty
        // rather than holding blank ones.
        chunk.src = QString();
        chunk.wall_time.reset();
        chunk.en = QStringLiteral("Welcome");
        chunk.status = LineStatus::Failed;
        // Set, though to an empty string. The heard cell keeps it as an empty note, while
        // ChunkRow::note() puts the status word in its place for an output.
        chunk.note = QString();
        cell = ChunkRow::heardCell(chunk);
        QVERIFY(cell.marks.isEmpty());
        QCOMPARE(cell.body.text, QStringLiteral("Welcome"));
        QVERIFY(cell.note); // present even though empty
        QCOMPARE(cell.note->text, QString());

        // The note is still set from the step above, so this shows that the status decides whether
        // it appears.
        readWire(QStringLiteral("done"), chunk.status);
        QVERIFY(!ChunkRow::heardCell(chunk).note);
    }

    void outputCell_data()
    {
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("bodyRole");
        QTest::addColumn<QStringList>("marks");
        QTest::addColumn<QString>("note");
        // No entry for the language at all: a dash in the faintest role, to be told apart from the
        // pending output in the next row.
        QTest::newRow("no output") << false << ""
                                   << ""
                                   << ""
                                   << "—" << int(ColorRole::Tertiary) << QStringList() << "";
        QTest::newRow("pending") << true << ""
                                 << "pending"
                                 << ""
                                 << "…" << int(ColorRole::Secondary) << QStringList() << "";
        // A failed output without text also gets a dash, but in the secondary role and with the
        // status word as its note.
        QTest::newRow("failed, no note") << true << ""
                                         << "failed"
                                         << "claude"
                                         << "—" << int(ColorRole::Secondary) << QStringList() << "failed";
        // The "Original" mark comes from the engine name and needs no delay; out() is called
        // without a lag, so no delay mark joins it.
        QTest::newRow("original without delay") << true << "Hola"
                                                << "captioned"
                                                << "original"
                                                << "Hola" << int(ColorRole::Primary) << QStringList{"Original"} << "";
        QTest::newRow("aired") << true << "Bonjour"
                               << "aired"
                               << "claude"
                               << "Bonjour" << int(ColorRole::Primary) << QStringList() << "";
        // The text stays readable but steps back to the secondary role. No note was set, so none
        // is shown.
        QTest::newRow("merged keeps text, secondary") << true << "Bonjour"
                                                      << "merged"
                                                      << ""
                                                      << "Bonjour" << int(ColorRole::Secondary) << QStringList() << "";
    }
    void outputCell()
    {
        QFETCH(bool, present);
        QFETCH(QString, text);
        QFETCH(QString, status);
        QFETCH(QString, engine);
        QFETCH(QString, body);
        QFETCH(int, bodyRole);
        QFETCH(QStringList, marks);
        QFETCH(QString, note);
        Chunk chunk;
        // Without this the chunk has no entry for "es", which is the case of the first table row.
        if (present) {
            Chunk::Out o = out(status);
            o.text = text;
            if (!engine.isEmpty())
                o.engine = engine;
            chunk.langs.insert(QStringLiteral("es"), o);
        }
        const TranscriptCell cell = ChunkRow::outputCell(chunk, QStringLiteral("es"));
        QCOMPARE(cell.body.text, body);
        QCOMPARE(int(cell.body.role), bodyRole);
        QStringList shownMarks;
        for (const CellPart &mark : cell.marks)
            shownMarks << mark.text;
        QCOMPARE(shownMarks, marks);
        if (marks.contains(QStringLiteral("Original")))
            QCOMPARE(cell.marks[0].toolTip, QStringLiteral("The speaker spoke Spanish: it goes out as spoken, not translated"));
        // An empty string in the table means that there is no note at all, not that the note is
        // empty.
        QCOMPARE(cell.note.has_value(), !note.isEmpty());
        if (cell.note) {
            QCOMPARE(cell.note->text, note);
            QCOMPARE(cell.note->role, ColorRole::Orange);
        }
    }

    void summary_data()
    {
        QTest::addColumn<QList<double>>("lags");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("text");
        // Sorted, the lags are 1, 2, 3, 4; the element at index 4 / 2 = 2 is 3.0. The two middle
        // values are not averaged.
        QTest::newRow("even count takes the upper middle")
            << QList<double>{4.0, 1.0, 3.0, 2.0} << 2 << "2 sentences · captions 3.0 s after the speaker pauses";
        // Sorted, they are 1, 2, 9, and index 3 / 2 = 1 gives 2.0, so one slow line does not move
        // the figure.
        QTest::newRow("odd count") << QList<double>{9.0, 1.0, 2.0} << 3
                                   << "3 sentences · captions 2.0 s after the speaker pauses";
        // The count stands alone when no output has a caption lag.
        QTest::newRow("no lags") << QList<double>() << 12 << "12 sentences";
        QTest::newRow("no lines") << QList<double>() << 0 << "";
    }
    void summary()
    {
        QFETCH(QList<double>, lags);
        QFETCH(int, lines);
        QFETCH(QString, text);
        // Makes as many default lines as the row asks for; they have no outputs until the loop
        // below adds some.
        QList<Chunk> chunks(lines);
        // The lags spread over the lines and languages, some outputs without one.
        for (int i = 0; i < lags.size(); ++i) {
            // With 4 lags over 2 lines, lags 0 and 2 go to the first line and 1 and 3 to the
            // second. A row with no lines must have no lags either, or the remainder would divide
            // by zero.
            chunks[i % lines].langs.insert(QStringLiteral("l%1").arg(i), out(QStringLiteral("aired"), lags[i]));
            // Outputs that have no lag yet must not count as zero and pull the middle value down.
            chunks[i % lines].langs.insert(QStringLiteral("n%1").arg(i), out(QStringLiteral("pending")));
        }
        QCOMPARE(TranscriptView::summary(chunks), text);
    }

    void columnSet_data()
    {
        QTest::addColumn<bool>("running");
        QTest::addColumn<QStringList>("meetingTargets");
        QTest::addColumn<QStringList>("columns");
        // While nothing runs, the columns follow the meeting that was held, not the languages now
        // chosen, which are "pt" in each row.
        QTest::newRow("idle after a meeting") << false << QStringList{"fr", "es"} << QStringList{"fr", "es"};
        // With no meeting to go by, the chosen languages are used.
        QTest::newRow("idle, no meeting yet") << false << QStringList() << QStringList{"pt"};
        // During a meeting the chosen languages win over those the meeting was announced with.
        QTest::newRow("meeting runs") << true << QStringList{"fr", "es"} << QStringList{"pt"};
    }
    void columnSet()
    {
        QFETCH(bool, running);
        QFETCH(QStringList, meetingTargets);
        QFETCH(QStringList, columns);
        QCOMPARE(TranscriptView::columns(running, meetingTargets, {QStringLiteral("pt")}), columns);
    }

    void columnWidth_data()
    {
        QTest::addColumn<int>("available");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("width");
        // The column of the spoken text counts too, so three targets make 4 columns: 1001 / 4 =
        // 250, with the spare pixel left over.
        QTest::newRow("three targets share 1001") << 1001 << 4 << 250;
        // 1001 / 11 would be 91, below the least width of 200, so the columns keep 200 and the
        // grid has to scroll.
        QTest::newRow("ten targets scroll") << 1001 << 11 << 200;
        QTest::newRow("one target") << 801 << 2 << 400;
        // Even two columns do not go below the least width: 300 / 2 = 150 becomes 200.
        QTest::newRow("narrow pane") << 300 << 2 << 200;
    }
    void columnWidth()
    {
        QFETCH(int, available);
        QFETCH(int, columns);
        QFETCH(int, width);
        QCOMPARE(TranscriptColumns::widthFor(available, columns), width);
    }

    void emptyStates()
    {
        RecordedMeetingData data;
        TranscriptView view(QStringLiteral("Last meeting"), &data);
        view.resize(700, 400);
        view.show();
        // Found by type alone, so this relies on the stack that swaps the empty text and the grid
        // being the first one found in the view.
        auto *body = view.findChild<QStackedWidget *>();
        QCOMPARE(view.findChild<QLabel *>(QStringLiteral("title"))->text(), QStringLiteral("Last meeting"));
        QCOMPARE(body->currentWidget()->objectName(), QStringLiteral("emptyState"));
        QCOMPARE(view.findChild<QLabel *>(QStringLiteral("emptyText"))->text(), TranscriptView::idleText);
        QCOMPARE(view.findChild<QLabel *>(QStringLiteral("summary"))->text(), QString());
        saveGrab(&view, QStringLiteral("transcript-idle-empty"));

        // Still no lines, but a meeting runs now, so the text changes from idle to listening while
        // the same page stays up.
        data.setStatus(running());
        settle();
        QCOMPARE(view.findChild<QLabel *>(QStringLiteral("emptyText"))->text(), TranscriptView::listeningText);

        data.feed(line(1, QStringLiteral("Good morning")));
        settle();
        // The first line is enough to bring the grid to the front.
        QCOMPARE(body->currentWidget(), view.columnsView());
        // This line has no outputs and so no caption lag, which leaves the count alone.
        QCOMPARE(view.findChild<QLabel *>(QStringLiteral("summary"))->text(), QStringLiteral("1 sentences"));
    }

    // A changed line is redrawn in its own row: what the operator selected, and the text field
    // open on a cell with part of its text selected, stay as they were.
    void linesUpdateInPlaceByNumber()
    {
        RecordedMeetingData data;
        data.setTargets({QStringLiteral("fr"), QStringLiteral("es")});
        data.setStatus(running());
        data.feed(meeting({QStringLiteral("fr"), QStringLiteral("es")}));
        for (int seq = 1; seq <= 5; ++seq)
            data.feed(
                line(seq, QStringLiteral("Line %1").arg(seq),
                     {{"fr", output(QStringLiteral("Ligne %1").arg(seq), "captioned", 1.5)}, {"es", output("", "pending")}}));
        TranscriptView view(QStringLiteral("Transcript"), &data);
        view.resize(900, 500);
        view.show();
        settle();
        TranscriptColumns *grid = view.columnsView();
        TranscriptModel *model = grid->transcript();
        QCOMPARE(seqs(model), (QList<qint64>{5, 4, 3, 2, 1})); // newest first

        // Column 0 is the heard text and the targets follow in their order, so column 1 is French.
        const QModelIndex frenchOf3 = model->index(model->rowOf(3), 1);
        grid->selectionModel()->select(frenchOf3, QItemSelectionModel::ClearAndSelect);
        const QModelIndex heardOf2 = model->index(model->rowOf(2), 0);
        // Editing opens a label over the cell for selecting text, and indexWidget() hands it back.
        grid->edit(heardOf2);
        auto *field = qobject_cast<QLabel *>(grid->indexWidget(heardOf2));
        QVERIFY(field);
        QCOMPARE(field->textFormat(), Qt::PlainText);
        // Takes four characters from position 0, the word "Line". A rebuilt or refilled field
        // would lose this selection.
        field->setSelection(0, 4);
        QCOMPARE(field->selectedText(), QStringLiteral("Line"));

        // Attached after the first fill, so the counts below start from zero with the five lines
        // in place.
        QSignalSpy resets(model, &QAbstractItemModel::modelReset);
        QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
        QSignalSpy changed(model, &QAbstractItemModel::dataChanged);

        // Line 3's Spanish arrives; line 2's heard text is unchanged.
        data.feed(line(3, QStringLiteral("Line 3"),
                       {{"fr", output("Ligne 3", "aired", 1.5)}, {"es", output("Línea 3", "captioned", 2.5)}}));
        // The open field sits on this line's heard cell, so the row changes under it while its own
        // text does not.
        data.feed(line(2, QStringLiteral("Line 2"),
                       {{"fr", output("Ligne 2", "aired", 1.5)}, {"es", output("Línea 2", "captioned", 2.0)}}));
        settle();
        QCOMPARE(resets.size(), 0);
        QCOMPARE(removed.size(), 0);
        QCOMPARE(inserted.size(), 0);
        QCOMPARE(changed.size(), 2); // one per changed line, in one refresh
        QCOMPARE(model->cell(model->rowOf(3), 2).body.text, QStringLiteral("Línea 3"));
        QCOMPARE(model->cell(model->rowOf(3), 2).marks.last().text, QStringLiteral("2.5 s behind"));
        // The old indexes can still be compared because no row was inserted or removed.
        QCOMPARE(grid->selectionModel()->selectedIndexes(), QModelIndexList{frenchOf3});
        QCOMPARE(grid->indexWidget(heardOf2), field);
        QCOMPARE(field->selectedText(), QStringLiteral("Line"));

        // A new line goes on top; the selected cell and the open field move down with their lines.
        data.feed(line(6, QStringLiteral("Line 6"), {{"fr", output("", "pending")}}));
        settle();
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(seqs(model).first(), 6);
        // The insertion moved every older line down one row, so the index taken before is out of
        // date; the selection is read again and told by its sequence number.
        const QModelIndexList selected = grid->selectionModel()->selectedIndexes();
        QCOMPARE(selected.size(), 1);
        QCOMPARE(selected.first().data(TranscriptModel::SeqRole).toLongLong(), 3);
        QCOMPARE(selected.first().column(), 1);
        // Looked up again for the same reason. The field has to be the same object, now one row
        // lower.
        const QModelIndex movedHeardOf2 = model->index(model->rowOf(2), 0);
        QCOMPARE(grid->indexWidget(movedHeardOf2), field);
        QCOMPARE(field->selectedText(), QStringLiteral("Line"));
        QCOMPARE(resets.size(), 0);
        saveGrab(&view, QStringLiteral("transcript-in-place"));
    }

    // A feed message that changes one output lays out and repaints that cell only; a status that
    // moves the columns' delays repaints the header, not the rows.
    void aChangeRedrawsOnlyWhatChanged()
    {
        const QStringList targets{QStringLiteral("fr"), QStringLiteral("es"), QStringLiteral("pt")};
        RecordedMeetingData data;
        data.setTargets(targets);
        data.setStatus(running({{"fr", 2.0}, {"es", 3.0}, {"pt", 4.0}}));
        data.feed(meeting(targets));
        // Builds a whole line but lets just the Spanish text vary, so feeding a number again
        // changes one output out of three.
        const auto feedLine = [&](int seq, const QString &spanish) {
            data.feed(line(seq, QStringLiteral("Line %1").arg(seq),
                           {{"fr", output(QStringLiteral("Ligne %1").arg(seq), "aired", 1.5)},
                            {"es", output(spanish, "captioned", 2.5)},
                            {"pt", output(QStringLiteral("Linha %1").arg(seq), "aired", 1.0)}}));
        };
        for (int seq = 1; seq <= 20; ++seq)
            feedLine(seq, QStringLiteral("Línea %1").arg(seq));
        TranscriptView view(QStringLiteral("Transcript"), &data);
        view.resize(1000, 600);
        view.show();
        // Waits for the window to be on screen, so that its first paints are over before the
        // recorder is attached.
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        settle();
        TranscriptColumns *grid = view.columnsView();
        TranscriptModel *model = grid->transcript();
        // The newest line is the top row and so surely in view, which it must be for its change to
        // cause a paint.
        const int row = model->rowOf(20);
        QCOMPARE(row, 0);
        // Addresses of the laid-out cells. The same address later means that the delegate kept the
        // layout, a different one that it made a new one.
        QList<const PreparedCell *> laidOut;
        for (int column = 0; column < model->columnCount(); ++column)
            laidOut << &grid->delegate()->prepared(*model, row, column, grid->cellWidth());
        PaintedRegion painted(grid->viewport());
        // A signal from the vertical header would mean that the change altered a row's height and
        // shifted the rows below.
        QSignalSpy resized(grid->verticalHeader(), &QHeaderView::sectionResized);

        // One letter changes and the length stays the same, so the text needs no other height.
        feedLine(20, QStringLiteral("Linea 20"));
        QTRY_VERIFY(painted.events > 0);
        settle();
        QCOMPARE(model->cell(row, 2).body.text, QStringLiteral("Linea 20"));
        const QRect spanish = grid->visualRect(model->index(row, 2));
        // The bounding rectangle covers everything painted since the recorder was attached, so one
        // stray paint outside the Spanish cell fails this.
        QVERIFY2(spanish.contains(painted.region.boundingRect()),
                 qPrintable(QStringLiteral("painted %1,%2 %3x%4")
                                .arg(painted.region.boundingRect().x())
                                .arg(painted.region.boundingRect().y())
                                .arg(painted.region.boundingRect().width())
                                .arg(painted.region.boundingRect().height())));
        QCOMPARE(resized.size(), 0);
        for (int column = 0; column < model->columnCount(); ++column) {
            const bool same = &grid->delegate()->prepared(*model, row, column, grid->cellWidth()) == laidOut[column];
            // Column 2 is Spanish: its layout must be new, the heard text and the other two
            // languages must keep theirs.
            QCOMPARE(same, column != 2);
        }

        painted.clear();
        data.setStatus(running({{"fr", 6.0}, {"es", 7.0}, {"pt", 8.0}}));
        // Waits until the new delay has reached the header; otherwise the check for no paints
        // could pass just because nothing had happened yet.
        QTRY_COMPARE(model->header(1).lag, QStringLiteral("6 s behind"));
        settle();
        // A further round gives a late repaint of the rows time to show up before it is ruled out.
        settle();
        QCOMPARE(painted.events, 0);
        QCOMPARE(resized.size(), 0);
    }

    void transcriptKeepsTheNewest300Lines()
    {
        RecordedMeetingData data;
        data.setStatus(running());
        data.feed(meeting({QStringLiteral("fr")}));
        TranscriptView view(QStringLiteral("Transcript"), &data);
        view.resize(800, 500);
        view.show();
        // Ten lines are in place before the spies start, so the rest arrives as changes to a
        // filled model.
        for (int seq = 1; seq <= 10; ++seq)
            data.feed(line(seq, QStringLiteral("Line %1").arg(seq), {{"fr", output("Ligne", "aired", 2.0)}}));
        settle();
        TranscriptModel *model = view.columnsView()->transcript();
        QSignalSpy resets(model, &QAbstractItemModel::modelReset);
        QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
        // Moves with its line when rows are inserted above, and would turn invalid if the row were
        // removed or the model reset.
        const QPersistentModelIndex tenth(model->index(model->rowOf(10), 0));

        for (int seq = 11; seq <= 305; ++seq)
            data.feed(line(seq, QStringLiteral("Line %1").arg(seq), {{"fr", output("Ligne", "aired", 2.0)}}));
        settle();
        // 305 lines were fed and 300 are kept, so the numbers run from 305 at the top to 6 at the
        // bottom.
        QCOMPARE(model->rowCount(), 300);
        QCOMPARE(model->seq(0), 305);
        QCOMPARE(model->seq(299), 6);
        QCOMPARE(resets.size(), 0);
        int removedRows = 0;
        // The arguments are the parent, the first and the last row, both included. They are summed
        // because the rows may go in one signal or in several.
        for (const QList<QVariant> &arguments : removed)
            removedRows += arguments[2].toInt() - arguments[1].toInt() + 1;
        QCOMPARE(removedRows, 5);
        QVERIFY(tenth.isValid());
        QCOMPARE(tenth.data(TranscriptModel::SeqRole).toLongLong(), 10);
        QCOMPARE(view.findChild<QLabel *>(QStringLiteral("summary"))->text(),
                 QStringLiteral("300 sentences · captions 2.0 s after the speaker pauses"));
    }

    // Only the lines in view (and a few around them) are measured and keep their laid-out text;
    // the others have estimated heights until they come into view. Lines measured above the
    // first one in view do not move it.
    void onlyLinesInViewAreMeasured()
    {
        RecordedMeetingData data;
        data.setTargets({QStringLiteral("fr"), QStringLiteral("es")});
        data.setStatus(running());
        data.feed(meeting({QStringLiteral("fr"), QStringLiteral("es")}));
        for (int seq = 1; seq <= 300; ++seq) {
            // Repeated 1 to 7 times, so that rows wrap to different heights and an estimate cannot
            // be right for all of them by luck.
            const QString words = QStringLiteral("Line %1 ").arg(seq).repeated(1 + seq % 7);
            data.feed(line(seq, words, {{"fr", output(words, "aired", 2.0)}, {"es", output("", "pending")}}));
        }
        TranscriptView view(QStringLiteral("Transcript"), &data);
        view.resize(900, 500);
        view.show();
        settle();
        TranscriptColumns *grid = view.columnsView();
        TranscriptModel *model = grid->transcript();
        QCOMPARE(model->rowCount(), 300);
        // The height a row should have: the tallest of its cells as the delegate lays them out.
        // Asking for it lays them out, so it is used just for rows already in view.
        const auto exactHeight = [&](int row) {
            int tallest = 0;
            for (int column = 0; column < model->columnCount(); ++column)
                tallest = std::max(tallest, grid->delegate()->prepared(*model, row, column, grid->cellWidth()).height());
            return tallest;
        };
        QVERIFY(model->rowHeight(0).exact);
        QCOMPARE(grid->rowHeight(0), exactHeight(0));
        // The last row is far below the pane and has not been measured, so its height is still an
        // estimate.
        QVERIFY(!model->rowHeight(299).exact);
        QVERIFY(!model->rowHeight(150).exact);
        // 60 rows of 3 columns make 180 cells, far fewer than the 900 of the whole transcript and
        // more than a pane of this height shows.
        const qsizetype bound = 60 * model->columnCount();
        QVERIFY(grid->delegate()->cachedCells() < bound);

        // The jump relies on estimated heights for the rows above, some of which are measured only
        // after it.
        grid->scrollTo(model->index(150, 0), QAbstractItemView::PositionAtTop);
        settle();
        QCOMPARE(grid->rowAt(0), 150);
        // Exactly at the top edge: measuring rows above must be made up for in the scroll
        // position, or this row would slide away.
        QCOMPARE(grid->rowViewportPosition(150), 0);
        QVERIFY(model->rowHeight(150).exact);
        // Two rows above the pane have been measured as well, ahead of scrolling up to them.
        QVERIFY(model->rowHeight(148).exact);

        grid->scrollToBottom();
        settle();
        QVERIFY(model->rowHeight(299).exact);
        QCOMPARE(grid->rowHeight(299), exactHeight(299));
        // Three separate places have been in view by now, so the delegate must have let go of
        // cells that were scrolled away.
        QVERIFY(grid->delegate()->cachedCells() < bound);
    }

    void columnsAndHeaderDelays()
    {
        RecordedMeetingData data;
        // Chosen for the next meeting, while the last one was held in French and Spanish, so the
        // test can tell which set the columns follow.
        data.setTargets({QStringLiteral("pt")});
        data.feed(meeting({QStringLiteral("fr"), QStringLiteral("es")}));
        data.feed(line(1, QStringLiteral("Hello"), {{"fr", output("Bonjour", "aired", 1.0)}}));
        // The last meeting's status still reports delays; they show only while a meeting runs.
        EngineStatus stopped = running({{"fr", 8.5}, {"es", 8.4}, {"pt", 3.0}});
        // The status keeps its delays but says that nothing runs, so the header has to leave them
        // out.
        stopped.pipeline.running = false;
        data.setStatus(stopped);
        TranscriptView view(QStringLiteral("Last meeting"), &data);
        view.resize(900, 400);
        view.show();
        settle();
        TranscriptModel *model = view.columnsView()->transcript();
        QCOMPARE(model->targets(), (QStringList{"fr", "es"}));
        QCOMPARE(model->columnCount(), 3);
        QCOMPARE(model->header(0).title, QStringLiteral("Original"));
        QCOMPARE(model->header(0).detail, QStringLiteral("as spoken"));
        QCOMPARE(model->header(1).title, QStringLiteral("🇫🇷 French"));
        QCOMPARE(model->header(1).detail, QStringLiteral("Français"));
        for (int column = 0; column < 3; ++column)
            QCOMPARE(model->header(column).lag, QString());
        // Without a lag text there is no rectangle for it in the header either.
        QVERIFY(view.columnsView()->header()->lagRect(1).isNull());
        QCOMPARE(model->cell(0, 2).body.text, QStringLiteral("—")); // no Spanish output

        // With a meeting running, the columns change over to the chosen language at once.
        data.setStatus(running({{"fr", 8.5}, {"es", 8.4}, {"pt", 8.5}}));
        settle();
        QCOMPARE(model->targets(), QStringList{"pt"});
        // The language block of the statistics prints the same 8.5 as 8, because it rounds ties to
        // the even number.
        QCOMPARE(model->header(1).lag, QStringLiteral("9 s behind")); // halves away from zero
        QVERIFY(!view.columnsView()->header()->lagRect(1).isNull());

        // Changed while the meeting runs. The delays of both languages are already in the status,
        // so they show without a new one.
        data.setTargets({QStringLiteral("fr"), QStringLiteral("es")});
        settle();
        QCOMPARE(model->header(1).lag, QStringLiteral("9 s behind"));
        QCOMPARE(model->header(2).lag, QStringLiteral("8 s behind"));
        QCOMPARE(model->header(2).title, QStringLiteral("🇪🇸 Spanish"));
        // The output was kept with its line under the language code, so it comes back as soon as
        // the language has a column again.
        QCOMPARE(model->cell(0, 1).body.text, QStringLiteral("Bonjour"));
    }

    void columnWidthsFollowThePane()
    {
        RecordedMeetingData data;
        data.setTargets({"fr", "es", "pt"});
        data.setStatus(running());
        data.feed(line(1, QStringLiteral("Hello")));
        TranscriptView view(QStringLiteral("Transcript"), &data);
        view.resize(1100, 400);
        view.show();
        settle();
        TranscriptColumns *grid = view.columnsView();
        // Room for the vertical scroll bar is taken off whether or not it is shown, so the columns
        // do not change width when it appears.
        const int available = grid->width() - grid->verticalScrollBar()->sizeHint().width();
        QCOMPARE(grid->cellWidth(), TranscriptColumns::widthFor(available, 4));
        for (int column = 0; column < 4; ++column)
            QCOMPARE(grid->horizontalHeader()->sectionSize(column), grid->cellWidth());
        // Three targets and the heard text share the pane, so there is nothing to scroll sideways.
        QCOMPARE(grid->horizontalScrollBar()->maximum(), 0);

        // Other languages, as many: the new columns take the same width.
        data.setTargets({"ru", "uk", "fa"});
        // The count of columns stays the same here, so the width has to be applied to columns that
        // are new although nothing was resized.
        settle();
        for (int column = 0; column < 4; ++column)
            QCOMPARE(grid->horizontalHeader()->sectionSize(column), grid->cellWidth());

        data.setTargets({"fr", "es", "pt", "ru", "uk", "fa", "ne", "vi", "zh", "de"});
        settle();
        // Ten targets and the heard text make 11 columns; 1100 / 11 is at most 100, so the least
        // width of 200 applies.
        QCOMPARE(grid->cellWidth(), 200);
        // 11 × 200 = 2200, wider than the pane, so it scrolls sideways instead of squeezing the
        // text.
        QCOMPARE(grid->horizontalHeader()->length(), 2200);
        QVERIFY(grid->horizontalScrollBar()->maximum() > 0);
    }

    void partsCarryTheirOwnTooltips()
    {
        RecordedMeetingData data;
        data.setTargets({QStringLiteral("fr"), QStringLiteral("es")});
        data.setStatus(running());
        QJsonObject first = line(
            1, QStringLiteral("Hola a todos"),
            {{"fr",
              QJsonObject{{"text", "Bonjour"},
                          {"status", "aired"},
                          {"caption_lag", 2.0},
                          {"air_lag", 3.0},
                          {"engine", "claude"},
                          {"mt_ms", 420.0}}},
             {"es", QJsonObject{{"text", "Hola a todos"}, {"status", "captioned"}, {"engine", "original"}}}});
        // These belong to the line as a whole and not to one language, so they go beside "langs"
        // and feed the heard cell's marks and tooltip.
        first.insert("src", "es");
        first.insert("wall_time", 1767261600.0);
        first.insert("audio_dur_s", 2.5);
        // The reason comes from the engine as free text and ends up in a tooltip, so markup is put
        // there to check the escaping.
        first.insert("cut_reason", markup);
        data.feed(first);
        TranscriptView view(QStringLiteral("Transcript"), &data);
        view.resize(900, 400);
        view.show();
        settle();
        TranscriptColumns *grid = view.columnsView();
        TranscriptModel *model = grid->transcript();
        // Tooltips are looked up where the parts are drawn, relative to each cell.
        const auto tipAt = [&](int column, const QRect &part) {
            return grid->delegate()
                ->prepared(*model, 0, column, grid->cellWidth())
                .toolTipAt(model->cell(0, column), part.center());
        };
        // The return type is written out because a deduced one would copy the cell instead of
        // referring to the delegate's own.
        const auto prepared = [&](int column) -> const PreparedCell & {
            return grid->delegate()->prepared(*model, 0, column, grid->cellWidth());
        };

        QCOMPARE(prepared(0).marks().size(), 2);
        QCOMPARE(tipAt(0, prepared(0).marks()[0]), QStringLiteral("Spoken in Spanish"));
        // The second mark is the time; the details of the recognition hang on it.
        const QString heardTip = tipAt(0, prepared(0).marks()[1]);
        QCOMPARE(heardTip, QStringLiteral("2.5 s of speech · cut: ") + markup);
        // The cell hands over the text as it came; plainToolTip() is the step that turns it into
        // something Qt shows literally.
        QVERIFY(!plainToolTip(heardTip).contains(markup)); // shown literally
        // The text itself has no tooltip, just the marks beside it.
        QCOMPARE(tipAt(0, prepared(0).body()), QString());

        QCOMPARE(tipAt(1, prepared(1).marks()[0]),
                 QStringLiteral("Caption: after the speaker finished the sentence · translated by the translator in 420 ms"));
        QCOMPARE(model->cell(0, 1).marks[0].text, QStringLiteral("2.0 s behind · voice 3.0 s"));

        // The Spanish output has no caption lag, so "Original" is its one mark.
        QCOMPARE(prepared(2).marks().size(), 1);
        QCOMPARE(tipAt(2, prepared(2).marks()[0]),
                 QStringLiteral("The speaker spoke Spanish: it goes out as spoken, not translated"));

        // The row in view is as tall as its tallest cell, measured.
        int tallest = 0;
        for (int column = 0; column < 3; ++column)
            tallest = std::max(tallest, prepared(column).height());
        // The pane shows this single row, so its height comes from a measurement and must equal
        // the tallest of its three cells.
        QCOMPARE(grid->rowHeight(0), tallest);
        QVERIFY(model->rowHeight(0).exact);
        saveGrab(&view, QStringLiteral("transcript-parts"));
    }

    void engineTextIsShownLiterally()
    {
        RecordedMeetingData data;
        data.setTargets({QStringLiteral("fr")});
        data.setStatus(running());
        data.feed(line(1, markup, {{"fr", output(markup, "aired", 1.0)}}));
        // The log takes engine text as well, so it gets the same string.
        data.feed(logLine(QStringLiteral("error"), markup));
        TranscriptView view(QStringLiteral("Transcript"), &data);
        view.resize(700, 400);
        view.show();
        settle();
        TranscriptColumns *grid = view.columnsView();
        const QModelIndex heard = grid->transcript()->index(0, 0);
        QCOMPARE(heard.data().toString(), markup);
        QCOMPARE(grid->transcript()->index(0, 1).data().toString(), markup);
        // The selectable field is a separate widget with a text format of its own, so it is
        // checked apart from the painted cell.
        grid->edit(heard);
        auto *field = qobject_cast<QLabel *>(grid->indexWidget(heard));
        QVERIFY(field);
        QCOMPARE(field->textFormat(), Qt::PlainText);
        QCOMPARE(field->text(), markup);

        const QModelIndex entry = view.activityLog()->lines()->index(0, 0);
        // The entry's text stays unescaped, while the tooltip is escaped, because Qt would read
        // tags in a tooltip as rich text.
        QCOMPARE(entry.data().toString(), markup);
        QVERIFY(!entry.data(Qt::ToolTipRole).toString().contains(markup));
        QVERIFY(entry.data(Qt::ToolTipRole).toString().contains(markup.toHtmlEscaped()));
        saveGrab(&view, QStringLiteral("transcript-markup"));
    }

    void copiesTheSelectedCells()
    {
        RecordedMeetingData data;
        data.setTargets({QStringLiteral("fr")});
        data.setStatus(running());
        data.feed(line(1, QStringLiteral("One"), {{"fr", output("Un", "aired", 1.0)}}));
        data.feed(line(2, QStringLiteral("Two"), {{"fr", output("Deux", "aired", 1.0)}}));
        TranscriptView view(QStringLiteral("Transcript"), &data);
        view.show();
        settle();
        TranscriptColumns *grid = view.columnsView();
        grid->selectAll();
        // Cells of a row are joined by tabs and rows by line feeds, from the top down, so the
        // newest line comes first and the text pastes into a table.
        QCOMPARE(grid->selectedText(), QStringLiteral("Two\tDeux\nOne\tUn"));
        grid->setFocus();
        // Sends the platform's own copy shortcut, so that the key handling is tested and not just
        // selectedText().
        QTest::keySequence(grid, QKeySequence::Copy);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Two\tDeux\nOne\tUn"));
    }

    void activityLog()
    {
        RecordedMeetingData data;
        TranscriptView view(QStringLiteral("Transcript"), &data);
        view.resize(700, 500);
        view.show();
        ActivityLog *log = view.activityLog();
        // The log starts out closed and opens with the button below.
        QVERIFY(!log->isVisible());
        auto *toggle = view.findChild<QToolButton *>(QStringLiteral("activityToggle"));
        QCOMPARE(toggle->text(), QStringLiteral("Activity"));
        // Reached by Tab like every control.
        QVERIFY(toggle->focusPolicy() & Qt::TabFocus);
        QTest::mouseClick(toggle, Qt::LeftButton);
        QVERIFY(log->isVisible());
        QCOMPARE(log->height(), 140);

        ActivityLogModel *lines = log->lines();
        QSignalSpy resets(lines, &QAbstractItemModel::modelReset);
        QSignalSpy inserted(lines, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(lines, &QAbstractItemModel::rowsRemoved);
        data.feed(logLine("info", "Meeting started"));
        // Settling after each of the first two messages makes them refreshes of their own; the
        // last two share one, which gives the three insertions counted below.
        settle();
        data.feed(logLine("warn", "fr: voice skipped"));
        settle();
        data.feed(logLine("error", "fr: translation failed"));
        // Levels are matched as whole words: "warning" is not "warn" and gets the ordinary colour.
        data.feed(logLine("warning", "not a warn level"));
        settle();
        QCOMPARE(lines->rowCount(), 4);
        QCOMPARE(lines->index(0, 0).data().toString(), QStringLiteral("not a warn level"));
        // Listed newest first, like the rows: "warning", "error", "warn", "info".
        const QStringList roles{"secondary", "red", "orange", "secondary"};
        for (int row = 0; row < 4; ++row)
            QCOMPARE(lines->index(row, 0).data(ActivityLogModel::ColorRoleName).toString(), roles[row]);
        QCOMPARE(inserted.size(), 3);
        // Argument 1 is the first inserted row; new entries go in at the top.
        for (const QList<QVariant> &arguments : inserted)
            QCOMPARE(arguments[1].toInt(), 0);

        // Past the log's cap the oldest lines go, one end of the list at a time.
        for (int i = 0; i < 200; ++i)
            data.feed(logLine("info", QStringLiteral("line %1").arg(i)));
        settle();
        QCOMPARE(lines->rowCount(), 200);
        QCOMPARE(lines->index(0, 0).data().toString(), QStringLiteral("line 199"));
        QCOMPARE(lines->index(199, 0).data().toString(), QStringLiteral("line 0"));
        QVERIFY(!removed.isEmpty());
        // Trimming has to go through row removal, since a reset would drop the selection and the
        // scroll position of an attached view.
        QCOMPARE(resets.size(), 0);
        saveGrab(&view, QStringLiteral("transcript-activity"));

        QTest::mouseClick(toggle, Qt::LeftButton);
        QVERIFY(!log->isVisible());
    }

    void recordedMeetingInEightLanguages()
    {
        RecordedMeetingData data;
        const QStringList targets{"fr", "es", "de", "pt", "it", "nl", "pl", "ru"};
        data.setTargets(targets);
        QVERIFY(data.setStatusJson(fixture(QStringLiteral("status-meeting.json"))));
        data.feed(meeting(targets));
        // Mixes statuses and lags by fixed arithmetic, so that the grab looks the same in each
        // run.
        for (int seq = 1; seq <= 40; ++seq) {
            QJsonObject langs;
            for (int i = 0; i < targets.size(); ++i) {
                const QString status = (seq + i) % 9 == 0 ? "dropped" : seq > 37 ? "pending" : "aired";
                // A pending output has neither text nor lag. The other lags run from 1 to 17 s,
                // for example 1 + 7 % 17 = 8 for the first line in French, and so reach each of
                // the three colours.
                QJsonObject o = output(
                    status == "pending" ? QString() : QStringLiteral("Phrase %1 en %2").arg(seq).arg(targets[i]), status,
                    status == "pending" ? std::optional<double>() : std::optional<double>(1.0 + (seq * 7 + i) % 17));
                // Just an aired output has a voice to be late, with lags from 2 to 20 s.
                if (status == "aired")
                    o.insert("air_lag", 2.0 + (seq * 5 + i) % 19);
                langs.insert(targets[i], o);
            }
            QJsonObject message = line(seq,
                                       QStringLiteral("Sentence number %1 as the speaker said it, long enough to wrap "
                                                      "over two lines in a narrow column.")
                                           .arg(seq),
                                       langs);
            message.insert("src", "en");
            // The lines are spaced four seconds apart.
            message.insert("wall_time", 1767261600.0 + seq * 4);
            data.feed(message);
        }
        TranscriptView view(QStringLiteral("Transcript"), &data);
        view.resize(1200, 700);
        view.show();
        settle();
        // Eight languages and the heard text.
        QCOMPARE(view.columnsView()->transcript()->columnCount(), 9);
        // Comes from the recorded status and not from the lags of the lines fed above.
        QCOMPARE(view.columnsView()->transcript()->header(1).lag, QStringLiteral("2 s behind"));
        saveGrab(&view, QStringLiteral("transcript-eight-languages"));
    }
};

// The class carries Q_OBJECT in a .cpp file, so the moc output has to be included right after
// this.
VORLUNE_WIDGET_TEST_MAIN(TestTranscript)
#include "tst_transcriptview.moc"
