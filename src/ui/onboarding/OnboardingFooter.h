#pragma once

#include "engine/PackageStatus.h"

#include <QList>
#include <QWidget>

#include <optional>

class AppModel;
class QLabel;
class QProgressBar;
class QueuedRefresh;

// The welcome step's bottom strip: "Voices download while you finish setting up", with the joint
// progress of the packages downloading, over the help links.
class OnboardingFooter final : public QWidget {
    Q_OBJECT
public:
    explicit OnboardingFooter(AppModel *model, QWidget *parent = nullptr);

    struct Progress {
        double fraction; // 0 … 1
        QString text; // "250 MB of 500 MB"
    };
    // Of the packages downloading; none when none is.
    static std::optional<Progress> progress(const QList<PackageStatus> &packages);

    QProgressBar *bar() const { return m_bar; }
    QLabel *amount() const { return m_amount; }

private:
    void refresh();

    AppModel *m_model;
    QueuedRefresh *m_refresh;
    QProgressBar *m_bar;
    QLabel *m_amount;
};
