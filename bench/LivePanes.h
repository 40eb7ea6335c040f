#pragma once

// What the benchmarks of the live panes share: the transcript pane and statistics block placed as
// the main window places them during a meeting, and the clocks and memory figures they print.

#include "ui/main/meeting/MeetingData.h"
#include "ui/main/stats/StatsSection.h"
#include "ui/main/transcript/TranscriptView.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {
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
