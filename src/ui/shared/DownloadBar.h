#pragma once

#include "engine/PackageStatus.h"

#include <QList>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
class SymbolLabel;

// The strip of package downloads: the packages downloading with their joint progress, or, when
// none downloads any more, the ones that failed with "Try again". Hidden when there are neither.
class DownloadBar : public QWidget {
    Q_OBJECT
public:
    explicit DownloadBar(QWidget *parent = nullptr);

    // The engine's packages that are downloading or failed, in the engine's order.
    void setDownloads(const QList<PackageStatus> &downloads);

    // "Downloading french and german", or "" when nothing downloads.
    static QString downloadingText(const QList<PackageStatus> &downloads);
    // "Download failed: French, German".
    static QString failedText(const QList<PackageStatus> &downloads);

Q_SIGNALS:
    // "Try again": download every package the meeting's languages need.
    void retryRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_downloading;
    QLabel *m_amount;
    QProgressBar *m_bar;
    SymbolLabel *m_failed;
    QPushButton *m_retry;
};
