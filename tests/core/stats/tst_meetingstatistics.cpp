#include "core/stats/MeetingStatistics.h"

#include <QtTest>

#include <optional>

using Stats = EngineStatus::MeetingStats;
using Lang = EngineStatus::MeetingStats::Lang;
using Channel = EngineStatus::Channel;
using Usage = QMap<QString, double>;
using Counts = QMap<QString, qint64>;

Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(std::optional<qint64>)

// The statistics block's texts as core reads them from the engine's status.
class TestMeetingStatistics : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void skips_data()
    {
        QTest::addColumn<qint64>("skipped");
        QTest::addColumn<qint64>("failed");
        QTest::addColumn<qint64>("behind");
        QTest::addColumn<QString>("text");
        QTest::newRow("all three") << qint64(5) << qint64(1) << qint64(2) << "3 no words · 2 to catch up · 1 failed";
        QTest::newRow("only catching up") << qint64(2) << qint64(0) << qint64(2) << "2 to catch up";
        QTest::newRow("only no words") << qint64(4) << qint64(0) << qint64(0) << "4 no words";
        QTest::newRow("nothing") << qint64(0) << qint64(0) << qint64(0) << "";
    }
    void skips()
    {
        QFETCH(qint64, skipped);
        QFETCH(qint64, failed);
        QFETCH(qint64, behind);
        QFETCH(QString, text);
        Stats stats;
        stats.skipped = skipped;
        stats.failed = failed;
        QCOMPARE(MeetingStatistics::skips(stats, behind), text);
    }

    void speechModel_data()
    {
        QTest::addColumn<bool>("pipeline");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("engine");
        QTest::addColumn<std::optional<double>>("rtf");
        QTest::addColumn<QString>("steppedDown");
        QTest::addColumn<bool>("ready");
        QTest::addColumn<QString>("text");
        const std::optional<double> none;
        QTest::newRow("no status") << false << ""
                                   << "" << none << "" << false << "Loading…";
        QTest::newRow("no model, ready") << true << ""
                                         << "" << none << "" << true << "Ready";
        QTest::newRow("no model, not ready") << true << ""
                                             << "" << none << "" << false << "Loading…";
        QTest::newRow("stepped down") << true << "whisper-medium"
                                      << "faster-whisper" << std::optional<double>(0.25) << "memory pressure" << true
                                      << "medium · 0.25× (smaller)";
        QTest::newRow("other engine") << true << "whisper-medium"
                                      << "whisper.cpp" << std::optional<double>(0.25) << "" << true << "medium";
        QTest::newRow("rtf zero") << true << "whisper-small"
                                  << "faster-whisper" << std::optional<double>(0) << "" << true << "small";
        QTest::newRow("rtf rounds as printf")
            << true << "large-v3"
            << "faster-whisper" << std::optional<double>(0.125) << "" << true << "large-v3 · 0.12×";
        QTest::newRow("every occurrence removed") << true << "whisper-x-whisper-y"
                                                  << "" << none << "" << true << "x-y";
    }
    void speechModel()
    {
        QFETCH(bool, pipeline);
        QFETCH(QString, model);
        QFETCH(QString, engine);
        QFETCH(std::optional<double>, rtf);
        QFETCH(QString, steppedDown);
        QFETCH(bool, ready);
        QFETCH(QString, text);
        EngineStatus::Pipeline p;
        if (!model.isEmpty())
            p.stt_model = model;
        if (!engine.isEmpty())
            p.stt_engine = engine;
        p.stt_rtf = rtf;
        if (!steppedDown.isEmpty())
            p.stt_stepped_down = steppedDown;
        p.stt_ready = ready;
        QCOMPARE(MeetingStatistics::speechModel(pipeline ? &p : nullptr), text);
    }

    void usageText_data()
    {
        QTest::addColumn<QMap<QString, double>>("usage");
        QTest::addColumn<bool>("credits");
        QTest::addColumn<QString>("text");
        const QMap<QString, double> full{{"turns", 12},         {"input", 15000}, {"cache_read", 30000},
                                         {"cache_write", 5000}, {"output", 2400}, {"cost_usd", 0.5}};
        QTest::newRow("own key") << full << false << " · 12 requests · 50k in / 2.4k out · $0.50";
        QTest::newRow("credits") << full << true << " · 12 requests · 50k in / 2.4k out";
        QMap<QString, double> noTurns = full;
        noTurns["turns"] = 0;
        QTest::newRow("no requests yet") << noTurns << false << "";
        QTest::newRow("missing entries count as 0")
            << QMap<QString, double>{{"turns", 3.9}} << false << " · 3 requests · 0k in / 0.0k out";
        QTest::newRow("fractions dropped") << QMap<QString, double>{{"turns", 1}, {"input", 1999}, {"output", 50}} << false
                                           << " · 1 requests · 1k in / 0.1k out";
        QTest::newRow("zero cost") << QMap<QString, double>{{"turns", 1}, {"cost_usd", 0}} << false
                                   << " · 1 requests · 0k in / 0.0k out";
    }
    void usageText()
    {
        QFETCH(Usage, usage);
        QFETCH(bool, credits);
        QFETCH(QString, text);
        QCOMPARE(MeetingStatistics::usage(usage, credits), text);
        QCOMPARE(MeetingStatistics::usage(std::nullopt, credits), QString());
    }

    void delays_data()
    {
        QTest::addColumn<qint64>("captioned");
        QTest::addColumn<qint64>("aired");
        QTest::addColumn<std::optional<double>>("captionP50");
        QTest::addColumn<std::optional<double>>("captionP95");
        QTest::addColumn<std::optional<double>>("audioP50");
        QTest::addColumn<QString>("text");
        const std::optional<double> none;
        QTest::newRow("no 95th, no voice") << qint64(4) << qint64(0) << std::optional<double>(2.04) << none << none
                                           << "4 lines · captions 2.0 s (95%: –)";
        QTest::newRow("aired without percentiles") << qint64(4) << qint64(1) << std::optional<double>(2.04) << none << none
                                                   << "4 lines · captions 2.0 s (95%: –) · voice – (95%: –)";
        QTest::newRow("all figures") << qint64(10) << qint64(8) << std::optional<double>(1.25) << std::optional<double>(3.35)
                                     << std::optional<double>(2.5)
                                     << "10 lines · captions 1.2 s (95%: 3.4 s) · voice 2.5 s (95%: –)";
    }
    void delays()
    {
        QFETCH(qint64, captioned);
        QFETCH(qint64, aired);
        QFETCH(std::optional<double>, captionP50);
        QFETCH(std::optional<double>, captionP95);
        QFETCH(std::optional<double>, audioP50);
        QFETCH(QString, text);
        Lang lang;
        lang.lines = 99; // the text counts captioned lines, not lines
        lang.captioned = captioned;
        lang.aired = aired;
        lang.caption_p50 = captionP50;
        lang.caption_p95 = captionP95;
        lang.audio_p50 = audioP50;
        QCOMPARE(MeetingStatistics::delays(lang), text);
    }

    void liveQueue_data()
    {
        QTest::addColumn<bool>("hasChannel");
        QTest::addColumn<std::optional<double>>("backlog");
        QTest::addColumn<std::optional<double>>("speed");
        QTest::addColumn<bool>("condense");
        QTest::addColumn<QMap<QString, qint64>>("queues");
        QTest::addColumn<std::optional<double>>("busyFor");
        QTest::addColumn<QString>("text");
        const std::optional<double> none;
        const QMap<QString, qint64> two{{"translate", 1}, {"tts", 1}};
        QTest::newRow("no channel") << false << std::optional<double>(9) << none << false << two << std::optional<double>(9)
                                    << "";
        QTest::newRow("speed at the threshold") << true << std::optional<double>(3.0) << std::optional<double>(1.001) << false
                                                << two << none << "3 s of voice waiting · 2 lines queued";
        QTest::newRow("everything")
            << true << std::optional<double>(12.5) << std::optional<double>(1.15) << true
            << QMap<QString, qint64>{{"translate", 3}, {"tts", 0}, {"audio", 7}} << std::optional<double>(3.5)
            << "12 s of voice waiting · voice 1.15× · shortening · 3 lines queued · translating for 3 s";
        QTest::newRow("below every threshold") << true << std::optional<double>(2.9) << std::optional<double>(1.0) << false
                                               << QMap<QString, qint64>{{"tts", 1}} << std::optional<double>(3) << "";
    }
    void liveQueue()
    {
        QFETCH(bool, hasChannel);
        QFETCH(std::optional<double>, backlog);
        QFETCH(std::optional<double>, speed);
        QFETCH(bool, condense);
        QFETCH(Counts, queues);
        QFETCH(std::optional<double>, busyFor);
        QFETCH(QString, text);
        Channel channel;
        channel.backlog_s = backlog;
        channel.speed = speed;
        channel.condense = condense;
        channel.queues = queues;
        QCOMPARE(MeetingStatistics::current(hasChannel ? &channel : nullptr, busyFor), text);
    }

    void problems_data()
    {
        QTest::addColumn<qint64>("dropped");
        QTest::addColumn<std::optional<qint64>>("spedUp");
        QTest::addColumn<qint64>("failed");
        QTest::addColumn<QMap<QString, qint64>>("engines");
        QTest::addColumn<QString>("text");
        const QMap<QString, qint64> engines{{"claude", 10}, {"original", 2}, {"other", 3}, {"none", 1}, {"extra", 0}};
        QTest::newRow("engines only") << qint64(0) << std::optional<qint64>() << qint64(0) << engines
                                      << "1 by nobody (untranslated) · 3 by other";
        QTest::newRow("all counts") << qint64(2) << std::optional<qint64>(4) << qint64(1) << QMap<QString, qint64>()
                                    << "2 voice skipped to catch up · 4 sped up · 5 shortened · 1 failed";
        QTest::newRow("nothing to report") << qint64(0) << std::optional<qint64>(0) << qint64(0)
                                           << QMap<QString, qint64>{{"claude", 4}} << "";
    }
    void problems()
    {
        QFETCH(qint64, dropped);
        QFETCH(std::optional<qint64>, spedUp);
        QFETCH(qint64, failed);
        QFETCH(Counts, engines);
        QFETCH(QString, text);
        Lang lang;
        lang.dropped = dropped;
        lang.sped_up = spedUp;
        lang.failed = failed;
        lang.merged = 7; // never shown
        lang.skipped = 7;
        lang.condensed = spedUp && *spedUp > 0 ? 5 : 0; // 0 is not shown
        if (!engines.isEmpty())
            lang.engines = engines;
        QCOMPARE(MeetingStatistics::problems(lang), text);
    }
};

QTEST_APPLESS_MAIN(TestMeetingStatistics)
#include "tst_meetingstatistics.moc"
