#pragma once

#include "engine/PackageStatus.h"

#include <QWidget>

#include <optional>

class AppModel;
class PackageBadge;

// The speech-recognition package, which every language needs, with its badge.
class SpeechPackageRow : public QWidget {
    Q_OBJECT
public:
    // Inline: the name and a short note on one line (the main window's lists). Stacked: the name
    // above "Needed for every language" (the settings).
    enum Layout { Inline, Stacked };

    explicit SpeechPackageRow(QWidget *parent = nullptr, Layout layout = Inline);
    // Follows the model's engine package "speech".
    explicit SpeechPackageRow(AppModel *model, QWidget *parent = nullptr);
    SpeechPackageRow(AppModel *model, Layout layout, QWidget *parent = nullptr);

    // The engine's "speech" package, or none while the engine does not list it.
    void setPackage(const std::optional<PackageStatus> &package);

private:
    PackageBadge *m_badge;
};
