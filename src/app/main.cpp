#include "app/AppShell.h"
#include "app/shell/SingleInstance.h"
#include "base/AppPaths.h"
#include "core/AppModel.h"
#include "ui/kit/ConsoleUi.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vorlune"));
    QApplication::setApplicationVersion(QStringLiteral(VORLUNE_VERSION));
    ConsoleUi::install();

    // One console per user: a second launch brings the first one's main window forward and leaves.
    SingleInstance instance(AppPaths::support());
    switch (instance.claim()) {
    case SingleInstance::Claim::HandedOver:
        return 0;
    case SingleInstance::Claim::Failed:
        std::fprintf(stderr, "Vorlune: %s\n", qPrintable(instance.errorString()));
        return 1;
    case SingleInstance::Claim::First:
        break;
    }

    AppModel &model = AppModel::shared();
    AppShell shell(model);
    // Also the way back to the window on a desktop without a tray.
    QObject::connect(&instance, &SingleInstance::activationRequested, &shell, &AppShell::showMainWindow);
    shell.showMainWindow();
    QTimer::singleShot(0, &shell, &AppShell::launch);
    return application.exec();
}
