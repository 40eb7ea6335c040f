#include "TestEnvironment.h"
#include "base/TimeScale.h"
#include "system/AudioInput.h"
#include "system/MicLevel.h"
#include "system/MicMonitor.h"
#include "system/SystemAudioInput.h"

#include <QtTest>

namespace {
// An input whose devices and opening outcome the test decides.
class ScriptedInput : public AudioInput {
public:
    QStringList names;
    Opening outcome = Opening::Started;
    QList<int> opened; // the device index of every opening
    int closes = 0;
    bool capturing = false;

    QStringList deviceNames() const override { return names; }
    Opening open(int device) override
    {
        opened.append(device);
        capturing = outcome == Opening::Started;
        return outcome;
    }
    void close() override
    {
        ++closes;
        capturing = false;
    }
};

constexpr double testTimeFactor = 0.01; // the 1 s retry wait becomes 10 ms
}

class TestMicMonitor : public QObject {
    Q_OBJECT

    ScriptedInput *input = nullptr;
    std::unique_ptr<MicMonitor> monitor;

    // Emits a level as the capture would and lets the monitor take it.
    void measure(float level)
    {
        Q_EMIT input->measured(level);
        QCoreApplication::processEvents();
    }

private Q_SLOTS:
    void initTestCase() { TimeScale::setFactor(testTimeFactor); }

    void init()
    {
        auto scripted = std::make_unique<ScriptedInput>();
        input = scripted.get();
        input->names = {QStringLiteral("Built-in Microphone"), QStringLiteral("USB Mic"), QStringLiteral("USB Mic")};
        monitor = std::make_unique<MicMonitor>(std::move(scripted));
    }
    void cleanup() { monitor.reset(); }

    void permissionReadsAuthorized()
    {
        QCOMPARE(monitor->permission(), MicMonitor::Permission::Authorized);
        QSignalSpy changed(monitor.get(), &MicMonitor::permissionChanged);
        monitor->requestPermission();
        monitor->start();
        QCOMPARE(monitor->permission(), MicMonitor::Permission::Authorized);
        QCOMPARE(changed.size(), 0);
    }

    void deviceChosenByExactName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("device");
        QTest::newRow("exact name, first of two") << QStringLiteral("USB Mic") << 1;
        QTest::newRow("first device") << QStringLiteral("Built-in Microphone") << 0;
        QTest::newRow("other case") << QStringLiteral("usb mic") << -1;
        QTest::newRow("trailing space") << QStringLiteral("USB Mic ") << -1;
        QTest::newRow("part of a name") << QStringLiteral("USB") << -1;
        QTest::newRow("unknown") << QStringLiteral("Headset") << -1;
        QTest::newRow("empty: the default input") << QString() << -1;
    }
    void deviceChosenByExactName()
    {
        QFETCH(QString, name);
        QFETCH(int, device);
        monitor->start(name);
        QCOMPARE(input->opened, QList<int>{device});
    }

    void startWhileRunning()
    {
        monitor->start(QStringLiteral("USB Mic"));
        monitor->start();
        monitor->start(QStringLiteral("USB Mic"));
        QCOMPARE(input->opened, QList<int>{1});
        QCOMPARE(input->closes, 0);

        measure(-20.0f);
        QCOMPARE(monitor->level()->db(), -20.0f);
        monitor->start(QStringLiteral("Built-in Microphone"));
        QCOMPARE(input->closes, 1);
        QCOMPARE(input->opened, (QList<int>{1, 0}));
        QCOMPARE(monitor->level()->db(), -80.0f);

        // The stored name is used when the preview starts again without one.
        monitor->stop();
        monitor->start();
        QCOMPARE(input->opened, (QList<int>{1, 0, 0}));
    }

    void levelsReachTheMeter()
    {
        QSignalSpy db(monitor->level(), &MicLevel::dbChanged);
        QSignalSpy heard(monitor.get(), &MicMonitor::heardSoundChanged);
        monitor->start();
        Q_EMIT input->measured(-20.4f);
        QCOMPARE(monitor->level()->db(), -80.0f); // handed over through the event loop, never inline
        QCoreApplication::processEvents();
        QCOMPARE(monitor->level()->db(), -20.0f);
        QCOMPARE(db.size(), 1);
        QVERIFY(monitor->heardSound());
        QCOMPARE(heard.size(), 1);

        monitor->stop();
        QCOMPARE(monitor->level()->db(), -80.0f);
        QVERIFY2(monitor->heardSound(), "heard sound keeps its value over a stop");
        measure(-10.0f);
        QCOMPARE(monitor->level()->db(), -80.0f);

        // The history went with the stop: quiet levels after a new start clear the flag.
        monitor->start();
        measure(-70.0f);
        QVERIFY(!monitor->heardSound());
        QCOMPARE(heard.size(), 2);
    }

    // A level measured before a stop but taken after it is ignored.
    void levelInFlightAtStopIgnored()
    {
        monitor->start();
        Q_EMIT input->measured(-15.0f);
        monitor->stop();
        QCoreApplication::processEvents();
        QCOMPARE(monitor->level()->db(), -80.0f);
        QVERIFY(!monitor->heardSound());
    }

    void retriesAtMostFiveTimes_data()
    {
        QTest::addColumn<AudioInput::Opening>("outcome");
        QTest::newRow("unusable format") << AudioInput::Opening::UnusableFormat;
        QTest::newRow("would not start") << AudioInput::Opening::Failed;
    }
    void retriesAtMostFiveTimes()
    {
        QFETCH(AudioInput::Opening, outcome);
        input->outcome = outcome;
        monitor->start();
        QTRY_COMPARE(input->opened.size(), 1 + MicMonitor::maxRetries);
        QTest::qWait(100); // ten more retry intervals
        QCOMPARE(input->opened.size(), 1 + MicMonitor::maxRetries);

        // A start without a stop does not reset the count...
        monitor->start();
        QTest::qWait(50);
        QCOMPARE(input->opened.size(), 2 + MicMonitor::maxRetries);
        // ...a stop does.
        monitor->stop();
        monitor->start();
        QTRY_COMPARE(input->opened.size(), 3 + 2 * MicMonitor::maxRetries);

        // Once the input works again, the pending retry finds it.
        monitor->stop();
        monitor->start();
        input->outcome = AudioInput::Opening::Started;
        QTRY_VERIFY(input->capturing);
        QTest::qWait(50);
        QCOMPARE(input->opened.size(), 5 + 2 * MicMonitor::maxRetries);
    }

    void stopCancelsThePendingRetry()
    {
        input->outcome = AudioInput::Opening::Failed;
        monitor->start();
        monitor->stop();
        QTest::qWait(60);
        QCOMPARE(input->opened.size(), 1);
    }

    void deviceListChange()
    {
        QSignalSpy changed(monitor.get(), &MicMonitor::devicesChanged);

        // Not wanted: nothing opens, the change is still announced.
        Q_EMIT input->devicesChanged();
        QCOMPARE(input->opened.size(), 0);
        QCOMPARE(changed.size(), 1);

        // Running: reopened on the stored name against the new list.
        monitor->start(QStringLiteral("USB Mic"));
        input->names.prepend(QStringLiteral("Webcam"));
        Q_EMIT input->devicesChanged();
        QCOMPARE(input->closes, 1);
        QCOMPARE(input->opened, (QList<int>{1, 2}));
        QCOMPARE(changed.size(), 2);

        // Wanted but out of retries: the change tries again with a fresh count.
        monitor->stop();
        input->outcome = AudioInput::Opening::Failed;
        monitor->start();
        QTRY_COMPARE(input->opened.size(), 3 + MicMonitor::maxRetries);
        Q_EMIT input->devicesChanged();
        QCOMPARE(input->opened.size(), 4 + MicMonitor::maxRetries);
        QTRY_COMPARE(input->opened.size(), 4 + 2 * MicMonitor::maxRetries);
    }

    // A capture that ends by itself shows −80 and is started again at once.
    void brokenCaptureRetried()
    {
        monitor->start();
        measure(-20.0f);
        QCOMPARE(monitor->level()->db(), -20.0f);
        input->capturing = false;
        Q_EMIT input->broke();
        QCOMPARE(monitor->level()->db(), -80.0f);
        QTRY_COMPARE(input->opened.size(), 2);
        QVERIFY(input->capturing);
    }

    // However often a capture breaks in one preview, it starts again and the meter moves; a break
    // uses up none of the retries a failed opening has.
    void everyBreakStartsAgain()
    {
        monitor->start(QStringLiteral("USB Mic"));
        const int breaks = 3 * MicMonitor::maxRetries;
        for (int i = 1; i <= breaks; ++i) {
            input->capturing = false;
            Q_EMIT input->broke();
            QCOMPARE(input->opened.size(), 1 + i);
            QVERIFY(input->capturing);
        }
        QCOMPARE(input->opened.last(), 1); // the chosen input, not the default
        measure(-20.0f);
        QCOMPARE(monitor->level()->db(), -20.0f);

        // The opening after a break fails: the five retries are all there.
        input->outcome = AudioInput::Opening::Failed;
        input->capturing = false;
        Q_EMIT input->broke();
        QTRY_COMPARE(input->opened.size(), 2 + breaks + MicMonitor::maxRetries);
        QTest::qWait(100); // ten more retry intervals
        QCOMPARE(input->opened.size(), 2 + breaks + MicMonitor::maxRetries);

        // A break reported after the preview stopped opens nothing.
        monitor->stop();
        input->outcome = AudioInput::Opening::Started;
        Q_EMIT input->broke();
        QCOMPARE(input->opened.size(), 2 + breaks + MicMonitor::maxRetries);
    }

    // Without a sound server the system's input list is empty and opening fails
    // quietly, so the preview gives up after its retries.
    void systemInputWithoutSoundServer()
    {
        SystemAudioInput system;
        if (!system.deviceNames().isEmpty())
            QSKIP("this machine has audio inputs; the no-sound-server case cannot be shown here");
        QVERIFY(system.open(-1) != AudioInput::Opening::Started);
        QVERIFY(system.open(3) != AudioInput::Opening::Started);
        system.close();
    }
};

VORLUNE_TEST_MAIN(TestMicMonitor)
#include "tst_micmonitor.moc"
