#pragma once

#include "system/UpdateBackend.h"

// On Linux the console is updated with the rest of the system by its package manager:
// there is no update feed of its own, so no check is ever offered.
class NoUpdateBackend : public UpdateBackend {
    Q_OBJECT

public:
    using UpdateBackend::UpdateBackend;

    void start(const Updater &) override { }
    bool canCheckForUpdates() const override { return false; }
    void checkForUpdates() override { }
};
