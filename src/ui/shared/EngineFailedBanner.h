#pragma once

#include "ui/kit/Banner.h"

class AppModel;

// The strip shown while the translation engine has failed: the failure text, "Restart engine"
// and "Show log". Hidden while there is no failure.
class EngineFailedBanner final : public Banner {
    Q_OBJECT
public:
    explicit EngineFailedBanner(QWidget *parent = nullptr);

    // Shows the model's engine failure as it comes and goes; the buttons restart the engine and
    // show its log.
    void follow(AppModel *model);

Q_SIGNALS:
    void restartRequested();
    void showLogRequested();
};
