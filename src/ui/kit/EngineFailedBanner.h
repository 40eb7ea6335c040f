#pragma once

#include <QWidget>

#include <optional>

class AppModel;
class QLabel;

// The strip shown while the translation engine has failed: the failure text, "Restart engine"
// and "Show log". Hidden while there is no failure.
class EngineFailedBanner : public QWidget {
    Q_OBJECT
public:
    explicit EngineFailedBanner(QWidget *parent = nullptr);

    // The engine's failure text, or none while the engine has not failed.
    void setFailure(const std::optional<QString> &message);
    QString message() const;
    // Shows the model's engine failure as it comes and goes; "Restart engine" restarts the engine
    // and "Show log" shows its log in the file manager.
    void follow(AppModel *model);

Q_SIGNALS:
    void restartRequested();
    void showLogRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_message;
};
