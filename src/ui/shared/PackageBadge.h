#pragma once

#include "engine/PackageStatus.h"

#include <QWidget>

#include <optional>

class QLabel;
class QProgressBar;
class SymbolLabel;

// One language package's state: its size while not downloaded, a progress bar and the size while
// downloading, "Ready" or "Download failed".
class PackageBadge : public QWidget {
    Q_OBJECT
public:
    explicit PackageBadge(QWidget *parent = nullptr);

    // `sizeMB` is the size shown when the engine does not list the package.
    void setPackage(const std::optional<PackageStatus> &package, double sizeMB);

    // The share of the download done, 0 to 1, as the bar shows it.
    static double progress(const PackageStatus &package);

private:
    QLabel *m_size;
    QWidget *m_downloading;
    QProgressBar *m_bar;
    QLabel *m_downloadSize;
    SymbolLabel *m_ready;
    SymbolLabel *m_failed;
};
