/*
 * Checks the arithmetic behind the microphone meter without any sound device. BlockLevels cuts raw
 * audio bytes into blocks of 4096 frames and gives one dBFS level for each; LevelReadings takes
 * such levels, rounds them for display, limits how often the display moves and remembers recent
 * ones to tell whether sound was heard. The tests feed made-up samples to the first and made-up
 * levels and times to the second, so nothing here waits on a clock.
 */
#include "TestEnvironment.h"
#include "system/BlockLevels.h"
#include "system/LevelReadings.h"

#include <QtTest>

#include <cmath>
#include <cstring>
#include <vector>

namespace {
// The sample rate is the same for all formats, and no expected value rests on it, because blocks
// are counted in frames and not in time.
QAudioFormat formatOf(QAudioFormat::SampleFormat sampleFormat, int channels)
{
    QAudioFormat format;
    format.setSampleRate(48000);
    format.setChannelCount(channels);
    format.setSampleFormat(sampleFormat);
    return format;
}

// Interleaved frames: channel 0 carries `first(i)`, every other channel full-scale noise.
template <class Sample>
QByteArray frames(int count, int channels, auto first, auto other)
{
    // The result holds count * channels samples in the machine's byte order: 4096 stereo frames of
    // qint16 make 16384 bytes.
    std::vector<Sample> samples;
    for (int i = 0; i < count; ++i) {
        samples.push_back(first(i));
        for (int c = 1; c < channels; ++c)
            samples.push_back(other(i));
    }
    // This constructor copies the bytes, so the array stays valid after the vector is gone.
    return QByteArray(reinterpret_cast<const char *>(samples.data()), qsizetype(samples.size() * sizeof(Sample)));
}
}

class TestMicLevels : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The level is the root mean square in decibels relative to 1.0: a constant 0.1 gives 20 *
    // log10(0.1) = -20. Silence and an empty block have no finite logarithm and read as the floor
    // of -100.
    void levelOfSamples_data()
    {
        QTest::addColumn<std::vector<float>>("samples");
        QTest::addColumn<float>("expected");
        QTest::newRow("silence") << std::vector<float>(4096, 0.0f) << -100.0f;
        QTest::newRow("no samples") << std::vector<float>() << -100.0f;
        QTest::newRow("full-scale square") << std::vector<float>{1, -1, 1, -1} << 0.0f;
        QTest::newRow("constant 0.1") << std::vector<float>(4096, 0.1f) << -20.0f;
        // The mean square is 0.01 / 2 = 0.005, so the level is 10 * log10(0.005), about -23.01.
        QTest::newRow("half the samples at 0.1") << std::vector<float>{0.1f, 0, 0.1f, 0} << float(-20 - 10 * std::log10(2.0));
        // 1e-6 would be -120 dBFS, which is raised to the floor.
        QTest::newRow("below the -100 floor") << std::vector<float>(16, 1e-6f) << -100.0f;
    }
    void levelOfSamples()
    {
        QFETCH(std::vector<float>, samples);
        QFETCH(float, expected);
        QVERIFY2(std::abs(BlockLevels::level(samples) - expected) < 0.01f,
                 qPrintable(QString::number(BlockLevels::level(samples))));
    }

    // One block of a ±0.1 square wave on channel 0 reads −20 dBFS in every
    // sample type, whatever the louder second channel carries.
    void firstChannelOfEachSampleType_data()
    {
        QTest::addColumn<QAudioFormat>("format");
        QTest::addColumn<QByteArray>("block");
        QTest::newRow("float") << formatOf(QAudioFormat::Float, 2)
                               << frames<float>(
                                      4096, 2, [](int i) { return i % 2 ? 0.1f : -0.1f; }, [](int) { return 1.0f; });
        // 3277 / 32768 is about 0.1, hence -20 dBFS.
        QTest::newRow("int16")
            << formatOf(QAudioFormat::Int16, 2)
            << frames<qint16>(
                   4096, 2, [](int i) { return qint16(i % 2 ? 3277 : -3277); }, [](int) { return qint16(32767); });
        // Three channels here, so the step from one frame to the next has to follow the channel
        // count.
        QTest::newRow("int32") << formatOf(QAudioFormat::Int32, 3)
                               << frames<qint32>(
                                      4096, 3, [](int i) { return qint32(i % 2 ? 214748365 : -214748365); },
                                      [](int) { return qint32(-2147483647); });
        // Unsigned samples are centred on 128: 141 and 115 lie 13 away, and 13 / 128 is about
        // 0.102, or -19.87 dBFS. This coarse step is why the check allows 0.25 dB.
        QTest::newRow("uint8")
            << formatOf(QAudioFormat::UInt8, 2)
            << frames<quint8>(
                   4096, 2, [](int i) { return quint8(i % 2 ? 141 : 115); }, [](int) { return quint8(255); });
    }
    void firstChannelOfEachSampleType()
    {
        QFETCH(QAudioFormat, format);
        QFETCH(QByteArray, block);
        BlockLevels levels(format);
        const QList<float> measured = levels.feed(block);
        QCOMPARE(measured.size(), 1);
        // Reading or mixing in the second channel would push the level far towards 0 dBFS, well
        // outside the tolerance.
        QVERIFY2(std::abs(measured.first() + 20.0f) < 0.25f, qPrintable(QString::number(measured.first())));
    }

    // Bytes arrive in arbitrary slices (even splitting a frame); a level comes
    // exactly when 4096 frames are complete, and the rest counts towards the next.
    void blocksAcrossSlices()
    {
        const QAudioFormat format = formatOf(QAudioFormat::Int16, 2);
        // First block silent, second block at full scale, then 100 extra frames.
        const QByteArray bytes = frames<qint16>(
            4096 * 2 + 100, 2, [](int i) { return qint16(i < 4096 ? 0 : (i % 2 ? 32767 : -32767)); },
            [](int) { return qint16(0); });
        BlockLevels levels(format);
        QList<float> measured;
        QList<int> completedAt;
        for (qsizetype at = 0; at < bytes.size();) {
            // A frame is 4 bytes and 777 = 194 * 4 + 1, so the cuts fall inside single samples
            // too.
            const qsizetype slice = std::min<qsizetype>(777, bytes.size() - at); // 777: not a whole frame
            const QList<float> got = levels.feed(QByteArrayView(bytes).sliced(at, slice));
            // Advanced before the levels are stored, so completedAt holds the bytes fed so far,
            // including the slice that completed the block.
            at += slice;
            for (float level : got) {
                measured.append(level);
                completedAt.append(int(at));
            }
        }
        QCOMPARE(measured.size(), 2);
        QCOMPARE(measured.at(0), -100.0f);
        QVERIFY(std::abs(measured.at(1)) < 0.01f);
        const int frameBytes = 4;
        // The first block ends at byte 16384. After 21 slices 16317 bytes are in, so the 22nd
        // completes it at 17094, less than one slice late.
        QVERIFY(completedAt.at(0) >= 4096 * frameBytes && completedAt.at(0) < 4096 * frameBytes + 777);
        QVERIFY(completedAt.at(1) >= 8192 * frameBytes && completedAt.at(1) < 8192 * frameBytes + 777);

        // The 100 extra frames plus 3996 more complete a third block.
        QVERIFY(levels
                    .feed(frames<qint16>(
                        3995, 2, [](int) { return qint16(0); }, [](int) { return qint16(0); }))
                    .isEmpty());
        // The 100 frames left over and the 3995 just fed make 4095, one short; this single frame
        // completes the block.
        QCOMPARE(levels
                     .feed(frames<qint16>(
                         1, 2, [](int) { return qint16(0); }, [](int) { return qint16(0); }))
                     .size(),
                 1);
    }

    // A default QAudioFormat has no sample type and no channels, so its frame size is 0 and cannot
    // be used to divide the bytes into frames. The braces matter: with parentheses the line could
    // declare a function.
    void unknownFormatMeasuresNothing()
    {
        BlockLevels levels(QAudioFormat{});
        QVERIFY(levels.feed(QByteArray(65536, '\x7f')).isEmpty());
    }

    // Shown values are whole decibels no lower than -80, and a value that is not a number also
    // reads as -80.
    void shownValue_data()
    {
        QTest::addColumn<float>("raw");
        QTest::addColumn<float>("shown");
        QTest::newRow("rounds down") << -12.4f << -12.0f;
        QTest::newRow("half away from zero") << -12.5f << -13.0f;
        QTest::newRow("just above the floor") << -79.5f << -80.0f;
        QTest::newRow("below the floor") << -95.0f << -80.0f;
        QTest::newRow("silence") << -100.0f << -80.0f;
        QTest::newRow("not a number") << std::nanf("") << -80.0f;
        // Rounding gives negative zero, which compares equal to zero.
        QTest::newRow("full scale") << -0.2f << -0.0f;
    }
    void shownValue()
    {
        QFETCH(float, raw);
        QFETCH(float, shown);
        QCOMPARE(LevelReadings::shown(raw), shown);
    }

    // The meter moves at most every 0.08 s, and only on change; a change inside
    // the interval is dropped, not shown later.
    void publishGate()
    {
        LevelReadings readings;
        float displayed = LevelReadings::floorDb;
        // LevelReadings is told what is on display at each call, so the lambda stores each
        // published value the way a meter would.
        auto record = [&](float raw, double now) {
            const std::optional<float> shown = readings.record(raw, displayed, now);
            if (shown)
                displayed = *shown;
            return shown;
        };
        QCOMPARE(record(-20.2f, 100.0), std::optional<float>(-20.0f)); // the first change shows at once
        QCOMPARE(record(-30.0f, 100.05), std::nullopt); // too soon: dropped
        QCOMPARE(displayed, -20.0f);
        // The -30 dropped before does not turn up now, though the interval has long passed.
        QCOMPARE(record(-20.0f, 100.2), std::nullopt); // no change, however late
        // Calls that show nothing do not restart the interval: this one comes only 0.01 s after
        // the previous call, yet it is shown.
        QCOMPARE(record(-30.0f, 100.21), std::optional<float>(-30.0f)); // 0.21 s since the last shown
        QCOMPARE(record(-40.0f, 100.28), std::nullopt); // 0.07 s
        QCOMPARE(record(-40.0f, 100.30), std::optional<float>(-40.0f)); // 0.09 s
        QCOMPARE(record(-150.0f, 101.0), std::optional<float>(-80.0f));
        QCOMPARE(record(-90.0f, 102.0), std::nullopt); // still −80 shown
    }

    // Heard sound: one of the last 100 raw levels above −50 dBFS (not equal).
    void heardSoundOverTheLast100()
    {
        LevelReadings readings;
        double now = 0;
        readings.record(-50.0f, -80, now += 1);
        QVERIFY(!readings.heardSound());
        // Judged on the raw level: rounded for display, -49.9 would be -50 and not count.
        readings.record(-49.9f, -80, now += 1);
        QVERIFY(readings.heardSound());
        // With these 99 quiet levels the loud one is the hundredth from the end; one more pushes
        // it out.
        for (int i = 0; i < 99; ++i)
            readings.record(-100.0f, -80, now += 1);
        QVERIFY2(readings.heardSound(), "the loud level is the oldest of the last 100");
        readings.record(-100.0f, -80, now += 1);
        QVERIFY(!readings.heardSound());

        readings.record(-10.0f, -80, now += 1);
        QVERIFY(readings.heardSound());
        // Clearing forgets the loud level at once, without waiting for 100 newer ones.
        readings.clearHistory();
        QVERIFY(!readings.heardSound());
    }
};

VORLUNE_TEST_MAIN(TestMicLevels)
#include "tst_miclevels.moc"
