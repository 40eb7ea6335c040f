#pragma once

#include <QPointer>
#include <QWidget>

class AppModel;
class QCheckBox;
class QPushButton;
class QueuedRefresh;

// The first-run page for the microphone: its permission (ask, allowed with a live level meter,
// or blocked), and the consent to share diagnostic logs with support. While it is shown it
// counts as one level meter, so the model previews the microphone.
class MicrophoneStep final : public QWidget {
    Q_OBJECT
public:
    explicit MicrophoneStep(AppModel *model, QWidget *parent = nullptr);
    ~MicrophoneStep() override;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void refresh();
    void setCounted(bool counted);

    QPointer<AppModel> m_model;
    QueuedRefresh *m_refresh;
    QWidget *m_ask;
    QWidget *m_allowed;
    QWidget *m_blocked;
    QCheckBox *m_shareLogs;
    bool m_counted = false;
};
