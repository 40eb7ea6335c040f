#include "TestEnvironment.h"
#include "system/MediaSamplePlayer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// The sample player on the machine's real sound backend (GStreamer with the good and libav
// plugins). The fixture is a one-second 440 Hz sine tone in AAC, made here with Debian's
// gstreamer1.0-tools (one command line):
//   gst-launch-1.0 audiotestsrc wave=sine freq=440 volume=0.3 num-buffers=10 samplesperbuffer=2205
//     ! audio/x-raw,rate=22050,channels=1 ! audioconvert ! avenc_aac ! mp4mux ! filesink location=tone.m4a
class TestMediaSamplePlayer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A playable file ends (from its duration when no sound server reports the end), and is
    // never reported as failed.
    void aToneIsPlayedToItsEnd()
    {
        MediaSamplePlayer player;
        QSignalSpy failed(&player, &SamplePlayer::failed);
        QSignalSpy finished(&player, &SamplePlayer::finished);
        QElapsedTimer clock;
        clock.start();
        player.play(QStringLiteral(VORLUNE_SYSTEM_FIXTURES "/tone.m4a"));
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20000);
        // Not before the tone's second has passed.
        QVERIFY2(clock.elapsed() >= 1000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(failed.size(), 0);
        QTest::qWait(300);
        QCOMPARE(finished.size(), 1);
    }

    // Files that cannot be played are failures, whatever the backend says or leaves unsaid.
    void unplayableFilesFail_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("noise") << QByteArray("this is not a sound file, only text that pretends to be one\n").repeated(40);
        QTest::newRow("empty") << QByteArray();
        QFile tone(QStringLiteral(VORLUNE_SYSTEM_FIXTURES "/tone.m4a"));
        QVERIFY(tone.open(QIODevice::ReadOnly));
        QTest::newRow("the tone cut short") << tone.read(200);
    }
    void unplayableFilesFail()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("sample-fr-broken.m4a"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();

        MediaSamplePlayer player;
        QSignalSpy failed(&player, &SamplePlayer::failed);
        QSignalSpy finished(&player, &SamplePlayer::finished);
        player.play(path);
        QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 20000);
        QCOMPARE(finished.size(), 0);
    }

    // A missing file fails too.
    void aMissingFileFails()
    {
        QTemporaryDir folder;
        MediaSamplePlayer player;
        QSignalSpy failed(&player, &SamplePlayer::failed);
        player.play(folder.filePath(QStringLiteral("sample-fr-none.m4a")));
        QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 20000);
    }

    // A stopped playback reports nothing more.
    void stoppingEndsWithoutAReport()
    {
        MediaSamplePlayer player;
        QSignalSpy failed(&player, &SamplePlayer::failed);
        QSignalSpy finished(&player, &SamplePlayer::finished);
        player.play(QStringLiteral(VORLUNE_SYSTEM_FIXTURES "/tone.m4a"));
        QTest::qWait(100);
        player.stop();
        QTest::qWait(2500);
        QCOMPARE(failed.size() + finished.size(), 0);
    }
};

VORLUNE_TEST_MAIN(TestMediaSamplePlayer)
#include "tst_mediasampleplayer.moc"
