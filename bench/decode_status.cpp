// Decodes a full meeting status (eight target languages, every optional field
// present) many times and prints the median time of one decode.
#include "engine/EngineStatus.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char **argv)
{
    // The first argument names another status file; without it the path built in at compile time
    // is used.
    const QString path = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(VORLUNE_STATUS_FIXTURE);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        return 1;
    }
    const QByteArray json = file.readAll();

    const std::optional<EngineStatus> first = EngineStatus::decode(json);
    // Checked before any timing, so that a file which fails to decode, or lacks the eight
    // channels, is not measured as a quick decode. This first value is also what later decodes are
    // compared with.
    if (!first || !first->pipeline.channels || first->pipeline.channels->size() != 8) {
        std::fprintf(stderr, "the fixture does not decode as a meeting status with eight languages\n");
        return 1;
    }

    // The first 200 decodes are checked like the rest, but their times are not kept.
    constexpr int warmUp = 200;
    constexpr int runs = 5000;
    std::vector<qint64> nanoseconds;
    nanoseconds.reserve(runs);
    bool allEqual = true;
    for (int i = 0; i < warmUp + runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        const std::optional<EngineStatus> status = EngineStatus::decode(json);
        const qint64 elapsed = timer.nsecsElapsed();
        // The comparison comes after the clock is read, so its cost stays out of the figure.
        allEqual = allEqual && status == first;
        if (i >= warmUp)
            nanoseconds.push_back(elapsed);
    }
    if (!allEqual) {
        std::fprintf(stderr, "a decode gave a different value\n");
        return 1;
    }
    // Sorting lets the figures be read by position: of 5000 times, index 2500 is the median and
    // index 4500 the p90. Dividing by 1000 turns nanoseconds into microseconds.
    std::sort(nanoseconds.begin(), nanoseconds.end());
    const double median = nanoseconds[nanoseconds.size() / 2] / 1000.0;
    const double p90 = nanoseconds[nanoseconds.size() * 9 / 10] / 1000.0;
    std::printf("EngineStatus::decode, %lld bytes, %d runs: median %.1f us (p90 %.1f us)\n",
                static_cast<long long>(json.size()), runs, median, p90);
    return 0;
}
