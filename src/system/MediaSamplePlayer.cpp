/*
 * Plays one file and reports a single outcome, finished or failed, from several competing sources:
 * player signals, a loading timer and a timer set from the duration. All of them lead to end(),
 * where the first to arrive sets m_over and later ones are ignored. The outcome is then emitted
 * through the event loop, unless stop() has been called by then.
 */
#include "system/MediaSamplePlayer.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QUrl>

namespace {
const int loadingLimitMs = 2000;
// The sound has left the speakers a little after its last sample was handed over.
const int endMarginMs = 100;
}

MediaSamplePlayer::MediaSamplePlayer(QObject *parent)
    : SamplePlayer(parent)
    , m_player(new QMediaPlayer(this))
    , m_output(new QAudioOutput(this))
{
    m_player->setAudioOutput(m_output);
    m_loading.setSingleShot(true);
    m_ending.setSingleShot(true);
    connect(&m_loading, &QTimer::timeout, this, [this] { end(false); });
    connect(&m_ending, &QTimer::timeout, this, [this] { end(true); });
    connect(m_player, &QMediaPlayer::errorOccurred, this, [this] { end(false); });
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, &MediaSamplePlayer::statusChanged);
    connect(m_player, &QMediaPlayer::durationChanged, this, &MediaSamplePlayer::durationKnown);
}

MediaSamplePlayer::~MediaSamplePlayer()
{
    // Stopping the player can emit status changes; with m_over set they cannot queue an outcome
    // from an object being destroyed.
    m_over = true;
    m_stopped = true;
    m_player->stop();
}

SamplePlayerMaker MediaSamplePlayer::maker()
{
    return [](QObject *parent) -> SamplePlayer * { return new MediaSamplePlayer(parent); };
}

void MediaSamplePlayer::play(const QString &file)
{
    // Started before setSource(), because an error reported from within that call runs end(),
    // which must find the timer already running to stop it.
    m_loading.start(loadingLimitMs);
    m_player->setSource(QUrl::fromLocalFile(file));
    m_player->play();
}

void MediaSamplePlayer::stop()
{
    m_over = true;
    m_stopped = true;
    m_loading.stop();
    m_ending.stop();
    m_player->stop();
}

void MediaSamplePlayer::statusChanged()
{
    switch (m_player->mediaStatus()) {
    case QMediaPlayer::InvalidMedia:
        end(false);
        break;
    case QMediaPlayer::EndOfMedia:
        end(true);
        break;
    case QMediaPlayer::LoadedMedia:
    case QMediaPlayer::BufferingMedia:
    case QMediaPlayer::BufferedMedia:
        m_loading.stop();
        // The duration may have become known before this status or may still read 0; durationKnown
        // handles both, and a running end timer is not restarted.
        durationKnown(m_player->duration());
        break;
    default:
        break;
    }
}

void MediaSamplePlayer::durationKnown(qint64 milliseconds)
{
    // The duration reads 0 until the file is loaded.
    if (milliseconds <= 0 || m_over || m_ending.isActive())
        return;
    m_loading.stop();
    // A file of 1500 ms ends after 1600 ms here, unless EndOfMedia arrives first.
    m_ending.start(int(milliseconds) + endMarginMs);
}

void MediaSamplePlayer::end(bool ok)
{
    if (m_over)
        return;
    m_over = true;
    m_loading.stop();
    m_ending.stop();
    m_player->stop();
    // The backend may report an error from within setSource(): the outcome always arrives later.
    QMetaObject::invokeMethod(
        this,
        [this, ok] {
            // Checked on delivery, not when queued, so a stop() made in between still silences the
            // outcome.
            if (m_stopped)
                return;
            if (ok)
                Q_EMIT finished();
            else
                Q_EMIT failed();
        },
        Qt::QueuedConnection);
}
