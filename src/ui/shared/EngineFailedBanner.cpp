/*
 * Ties a warning banner to the engine's state. The buttons emit the banner's own signals, and
 * follow() connects these to the model and the log, so a banner that follows no model does nothing
 * when pressed.
 */
#include "ui/shared/EngineFailedBanner.h"

#include "core/AppModel.h"
#include "engine/EngineFiles.h"

#include <QPushButton>

EngineFailedBanner::EngineFailedBanner(QWidget *parent)
    : Banner(QStringLiteral("exclamationmark.triangle.fill"), Tone::Light, TextStyle::Body, parent)
{
    setObjectName(QStringLiteral("engineFailedBanner"));
    connect(addButton(QStringLiteral("restartEngine"), QStringLiteral("Restart engine")), &QPushButton::clicked, this,
            &EngineFailedBanner::restartRequested);
    connect(addButton(QStringLiteral("showLog"), QStringLiteral("Show log")), &QPushButton::clicked, this,
            &EngineFailedBanner::showLogRequested);
}

// Call it once per banner: a second call would connect the buttons again, and one press would then
// act twice.
void EngineFailedBanner::follow(AppModel *model)
{
    const auto show = [this, model] {
        const PublishedEngine::State &state = model->engine()->state();
        setText(state.kind() == PublishedEngine::State::Failed ? std::optional<QString>(state.message()) : std::nullopt);
    };
    connect(model->engine(), &PublishedEngine::stateChanged, this, show);
    connect(this, &EngineFailedBanner::restartRequested, model, &AppModel::restartEngine);
    connect(this, &EngineFailedBanner::showLogRequested, this, [] { EngineFiles::revealOutputLog(); });
    // This calls the lambda above, not QWidget::show(), so a failure from before the connection is
    // shown too.
    show();
}
