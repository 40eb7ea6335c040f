#pragma once

#include "core/SettingsPage.h"

class AppModel;
class QWidget;

namespace SettingsPanes {
// A new pane for the tab, with its own fresh state.
QWidget *create(SettingsPage page, AppModel *model);
}
