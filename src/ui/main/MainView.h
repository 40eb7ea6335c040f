#pragma once

#include <QPointer>
#include <QWidget>

#include <optional>

class AppModel;
class Banner;
class DownloadBar;
class EngineFailedBanner;
class IdlePane;
class MeetingData;
class QVBoxLayout;
class QueuedRefresh;
class Sidebar;
class TopBar;
class TranscriptView;

// The operator's console once set-up is done: the microphone warning and the engine failure
// banners, the top bar, the download strip, the left column, and on the right the languages with
// the last meeting's transcript, or during a meeting the live transcript. While shown it counts
// as a level meter for the microphone preview, which it pauses during a meeting and restarts
// after one or when the engine's input device changes.
class MainView final : public QWidget {
    Q_OBJECT
public:
    explicit MainView(AppModel *model, QWidget *parent = nullptr);
    ~MainView() override;

    void refresh();

    TopBar *topBar() const { return m_topBar; }
    EngineFailedBanner *failureBanner() const { return m_failure; }
    Banner *micWarning() const { return m_micWarning; }
    DownloadBar *downloadBar() const { return m_downloads; }
    Sidebar *sidebar() const { return m_sidebar; }
    // The right-hand pane's views; null while the other one shows.
    IdlePane *idlePane() const;
    TranscriptView *transcript() const;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void showPane(bool running);
    void followPreview(bool running);

    AppModel *m_model;
    MeetingData *m_data;
    QueuedRefresh *m_refresh;
    Banner *m_micWarning;
    EngineFailedBanner *m_failure;
    TopBar *m_topBar;
    DownloadBar *m_downloads;
    Sidebar *m_sidebar;
    QVBoxLayout *m_pane;
    QPointer<IdlePane> m_idle;
    QPointer<TranscriptView> m_transcript;
    bool m_meterCounted = false;
    std::optional<bool> m_running;
    std::optional<QString> m_inputDevice;
};
