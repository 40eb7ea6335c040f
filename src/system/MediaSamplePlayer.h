#pragma once

#include "system/SamplePlayer.h"

#include <QTimer>

class QAudioOutput;
class QMediaPlayer;

// Plays a sound file through Qt Multimedia (GStreamer here). The backend can stay silent about a
// file it cannot play, and without a sound server it never reports the end: so a file that is
// not loaded within two seconds counts as failed, and the end is also taken from the duration
// once the file is loaded.
class MediaSamplePlayer final : public SamplePlayer {
    Q_OBJECT
public:
    explicit MediaSamplePlayer(QObject *parent = nullptr);
    ~MediaSamplePlayer() override;

    void play(const QString &file) override;
    void stop() override;

    static SamplePlayerMaker maker();

private:
    void statusChanged();
    void durationKnown(qint64 milliseconds);
    void end(bool ok);

    QMediaPlayer *m_player;
    QAudioOutput *m_output;
    QTimer m_loading;
    QTimer m_ending;
    bool m_over = false; // the outcome is decided
    bool m_stopped = false; // nothing more is reported
};
