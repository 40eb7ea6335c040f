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
    explicit SpeechPackageRow(QWidget *parent = nullptr);
    // Follows the model's engine package "speech".
    explicit SpeechPackageRow(AppModel *model, QWidget *parent = nullptr);

    // The engine's "speech" package, or none while the engine does not list it.
    void setPackage(const std::optional<PackageStatus> &package);

private:
    PackageBadge *m_badge;
};
