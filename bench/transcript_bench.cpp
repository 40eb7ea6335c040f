// Drives the real statistics block and transcript pane offscreen through a simulated meeting in
// eight target languages: a line every 4 s, each line arriving as eight operator-feed messages
// (two a second) and a status answer every second. Prints the main-thread cost of each update
// (feed message decoded and merged, views refreshed, laid out and painted), the time to show a
// burst of 300 lines, and the resident memory after the first minute and at the end.
//
//   transcript_bench [minutes]      (default 60: one simulated hour)

#include "LivePanes.h"
#include "RecordedMeetingData.h"
#include "SimulatedMeeting.h"

#include "ui/main/transcript/TranscriptColumns.h"
#include "ui/main/transcript/TranscriptModel.h"

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QStyleFactory>

namespace {
// The fixture's eight languages renamed to the catalogue's, so that flags, native names and
// scripts are those a congregation would see.
QByteArray meetingStatus()
{
    QFile file(QStringLiteral(VORLUNE_STATUS_FIXTURE));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray json = file.readAll();
    // Rename ru first so that de can take its place.
    json.replace("\"ru\"", "\"zh\"");
    json.replace("\"de\"", "\"ru\"");
    json.replace("\"it\"", "\"uk\"");
    json.replace("\"nl\"", "\"fa\"");
    json.replace("\"pl\"", "\"vi\"");
    return json;
}

QByteArray encode(const QJsonObject &message)
{
    return QJsonDocument(message).toJson(QJsonDocument::Compact);
}
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    const int minutes = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 60;

    const QByteArray statusJson = meetingStatus();
    std::optional<EngineStatus> status = EngineStatus::decode(statusJson);
    if (!status) {
        std::fprintf(stderr, "the status fixture does not read\n");
        return 1;
    }

    // A burst: 300 finished lines arrive at once in a pane that shows none yet. The first time
    // the process also loads the fonts of the eight scripts.
    for (const char *when : {"first (fonts loading)", "again"}) {
        RecordedMeetingData data;
        data.setTargets(targets);
        data.setStatus(status);
        data.feed(QJsonObject{{"type", "meeting"}, {"meeting", meetingID}, {"targets", QJsonArray::fromStringList(targets)}});
        Window window(&data);
        Meeting meeting;
        QList<QByteArray> burst;
        for (int seq = 1; seq <= 300; ++seq)
            burst << encode(meeting.line(seq).last());
        Stopwatch clock;
        clock.start();
        for (const QByteArray &message : std::as_const(burst))
            data.feed(message);
        const double merged = clock.wallElapsed();
        settle();
        std::printf("burst of 300 lines, %s: shown after %.1f ms (main thread %.1f ms; decoding and merging %.1f ms), "
                    "%d rows\n",
                    when, clock.wallElapsed(), clock.threadElapsed(), merged,
                    window.transcript->columnsView()->transcript()->rowCount());
    }

    // The meeting: two feed messages a second, a status every second.
    RecordedMeetingData data;
    data.setTargets(targets);
    data.setStatus(status);
    data.feed(QJsonObject{{"type", "meeting"}, {"meeting", meetingID}, {"targets", QJsonArray::fromStringList(targets)}});
    Window window(&data);
    Meeting meeting;
    Figures feed;
    Figures feedFull;
    Figures polls;
    long firstMinute = 0;
    int polled = 0;
    Stopwatch clock;
    const int lines = minutes * 15;
    for (int seq = 1; seq <= lines; ++seq) {
        const QList<QJsonObject> messages = meeting.line(seq);
        for (int i = 0; i < messages.size(); ++i) {
            const QByteArray message = encode(messages[i]);
            clock.start();
            data.feed(message);
            if (i == 0)
                data.feed(
                    encode(QJsonObject{{"type", "log"},
                                       {"level", seq % 13 == 0 ? "warn" : "info"},
                                       {"text", QStringLiteral("Line %1 heard (3.4 s, recognised in 310 ms)").arg(seq)}}));
            settle();
            (data.chunks().size() >= 300 ? feedFull : feed).add(clock);

            if (i % 2 == 1) {
                // The second's status answer: delays and counts move on.
                ++polled;
                EngineStatus next = *status;
                QMap<QString, double> behind;
                for (const QString &code : targets)
                    behind.insert(code, 1.0 + (polled * 3 + code.at(0).unicode()) % 17);
                next.pipeline.behind_s = behind;
                if (next.pipeline.meeting_stats) {
                    next.pipeline.meeting_stats->lines = seq;
                    next.pipeline.meeting_stats->speech_s = polled * 1.7;
                    for (EngineStatus::MeetingStats::Lang &lang : next.pipeline.meeting_stats->langs)
                        lang.captioned = polled;
                }
                clock.start();
                data.setStatus(next);
                settle();
                polls.add(clock);
            }
        }
        if (seq == 15)
            firstMinute = residentKilobytes();
    }
    const long end = residentKilobytes();

    std::printf("simulated %d min: %d lines, %zu feed updates, %zu status updates\n", minutes, lines,
                feed.thread.size() + feedFull.thread.size(), polls.thread.size());
    feed.print("feed, < 300 lines held");
    feedFull.print("feed, 300 lines held");
    polls.print("status");
    Figures all = feed;
    all.add(feedFull);
    all.add(polls);
    all.print("every update");
    std::printf("resident memory: %ld kB after the first minute, %ld kB at the end (%+.1f%%)\n", firstMinute, end,
                firstMinute ? 100.0 * double(end - firstMinute) / double(firstMinute) : 0.0);
    return 0;
}
