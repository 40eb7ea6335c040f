// Drives the real statistics block and transcript pane offscreen through a simulated meeting in
// eight target languages: a line every 4 s, each line arriving as eight operator-feed messages
// (two a second) and a status answer every second. Prints the main-thread cost of each update
// (feed message decoded and merged, views refreshed, laid out and painted), the time to show a
// burst of 300 lines, and the resident memory after the first minute and at the end.
//
//   transcript_bench [minutes]      (default 60: one simulated hour)

#include "RecordedMeetingData.h"

#include "ui/main/ActivityLog.h"
#include "ui/main/StatsSection.h"
#include "ui/main/TranscriptColumns.h"
#include "ui/main/TranscriptModel.h"
#include "ui/main/TranscriptView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QRandomGenerator>
#include <QScrollArea>
#include <QStyleFactory>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {
const QStringList targets{"fr", "es", "ru", "pt", "uk", "fa", "vi", "zh"};
const QString meetingID = QStringLiteral("m-bench");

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

QString sentence(const QString &code, int seq)
{
    static const QMap<QString, QString> text{
        {"en", "Brothers and sisters, let us open our Bibles to the chapter we are reading this week, verse %1."},
        {"fr", "Frères et sœurs, ouvrons nos Bibles au chapitre que nous lisons cette semaine, verset %1."},
        {"es", "Hermanos y hermanas, abramos nuestras Biblias en el capítulo que leemos esta semana, versículo %1."},
        {"ru", "Братья и сёстры, откроем Библию на главе, которую мы читаем на этой неделе, стих %1."},
        {"pt", "Irmãos e irmãs, vamos abrir a Bíblia no capítulo que estamos lendo esta semana, versículo %1."},
        {"uk", "Брати й сестри, відкриймо Біблію на розділі, який ми читаємо цього тижня, вірш %1."},
        {"fa", "برادران و خواهران، کتاب مقدس را به فصلی که این هفته می‌خوانیم باز کنیم، آیه %1."},
        {"vi", "Thưa các anh chị em, chúng ta hãy mở Kinh Thánh đến chương tuần này, câu %1."},
        {"zh", "弟兄姊妹们，让我们打开圣经，翻到本周阅读的章节，第%1节。"}};
    return text.value(code).arg(seq);
}

class Meeting {
public:
    // The messages of one line, in the order the engine sends them: the heard line with every
    // output pending, then captions and voices as they are made, eight messages in all.
    QList<QJsonObject> line(int seq)
    {
        QList<QJsonObject> messages;
        QJsonObject langs;
        for (const QString &code : targets)
            langs.insert(code, QJsonObject{{"text", ""}, {"status", "pending"}});
        QJsonObject chunk{{"type", "chunk"}, {"seq", seq}, {"meeting", meetingID}, {"en", sentence("en", seq)},
            {"src", "en"}, {"status", "translating"}, {"wall_time", 1767261600.0 + seq * 4}, {"audio_dur_s", 3.4},
            {"stt_ms", 310.0}, {"cut_reason", "pause"}, {"langs", langs}};
        messages << chunk;
        // Captions in three batches, then voices in four.
        const QList<QStringList> captions{targets.mid(0, 3), targets.mid(3, 3), targets.mid(6)};
        for (const QStringList &batch : captions) {
            for (const QString &code : batch) {
                langs[code] = QJsonObject{{"text", sentence(code, seq)}, {"status", "captioned"},
                    {"caption_lag", 1.0 + m_random.bounded(40) / 10.0}, {"engine", "claude"}, {"mt_ms", 900.0}};
            }
            chunk["langs"] = langs;
            messages << chunk;
        }
        for (int batch = 0; batch < 4; ++batch) {
            for (const QString &code : targets.mid(batch * 2, 2)) {
                QJsonObject out = langs[code].toObject();
                out["status"] = seq % 11 == 0 && batch == 3 ? "dropped" : "aired";
                out["air_lag"] = out["caption_lag"].toDouble() + 1.5;
                out["tts_ms"] = 240.0;
                out["speed"] = 1.0;
                langs[code] = out;
            }
            chunk["langs"] = langs;
            if (batch == 3)
                chunk["status"] = "done";
            messages << chunk;
        }
        return messages;
    }

private:
    QRandomGenerator m_random{7};
};

QByteArray encode(const QJsonObject &message)
{
    return QJsonDocument(message).toJson(QJsonDocument::Compact);
}

void settle()
{
    // The queued refresh, then the layout and paint requests it posts.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

long residentKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return 0;
}

double threadMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// One update's cost: the main thread's own processor time, and the time on the wall clock
// (which also counts waiting for the painting threads and for other programs on the machine).
class Stopwatch {
public:
    void start()
    {
        m_wall.start();
        m_thread = threadMs();
    }
    double threadElapsed() const { return threadMs() - m_thread; }
    double wallElapsed() const { return double(m_wall.nsecsElapsed()) / 1e6; }

private:
    QElapsedTimer m_wall;
    double m_thread = 0;
};

double percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(fraction * double(values.size() - 1) + 0.5))];
}

struct Figures {
    std::vector<double> thread;
    std::vector<double> wall;

    void add(const Stopwatch &clock)
    {
        thread.push_back(clock.threadElapsed());
        wall.push_back(clock.wallElapsed());
    }
    void add(const Figures &other)
    {
        thread.insert(thread.end(), other.thread.begin(), other.thread.end());
        wall.insert(wall.end(), other.wall.begin(), other.wall.end());
    }
    void print(const char *what) const
    {
        std::printf("%-30s n=%5zu  main thread: median %5.2f ms, 95th %5.2f ms, max %6.2f ms"
                    "  | wall: median %5.2f ms, 95th %5.2f ms\n",
            what, thread.size(), percentile(thread, 0.5), percentile(thread, 0.95), percentile(thread, 1.0),
            percentile(wall, 0.5), percentile(wall, 0.95));
    }
};

// The console's live panes side by side, as the main window places them during a meeting.
struct Window {
    QWidget frame;
    StatsSection *stats;
    TranscriptView *transcript;

    explicit Window(MeetingData *data)
    {
        frame.resize(1100, 780);
        auto *sidebar = new QScrollArea(&frame);
        sidebar->setWidgetResizable(true);
        sidebar->setFixedWidth(320);
        stats = new StatsSection(data);
        sidebar->setWidget(stats);
        transcript = new TranscriptView(QStringLiteral("Transcript"), data, &frame);
        auto *row = new QHBoxLayout(&frame);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(sidebar);
        row->addWidget(transcript, 1);
        frame.show();
        transcript->findChild<QToolButton *>(QStringLiteral("activityToggle"))->setChecked(true);
        settle();
    }
};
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
                data.feed(encode(QJsonObject{{"type", "log"}, {"level", seq % 13 == 0 ? "warn" : "info"},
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
