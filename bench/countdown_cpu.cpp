// What the settings window costs while it stands open on the Congregation tab: first with no
// pairing code, then with a code counting down once a second. The window runs in this process
// (application model, settings window, stand-in hub); windows of --seconds of this process's
// processor ticks are measured in turn with minimal_label (a Qt Widgets window whose label
// changes every second), --rounds of each.
//
//   tests/support/own-session.sh build/bin/countdown_cpu [--seconds 60] [--rounds 3]
//
// It uses the Qt platform of the environment (offscreen unless QT_QPA_PLATFORM says otherwise;
// xcb under xvfb-run for a real X server).

#include "LinkedToHub.h"
#include "ModelRig.h"
#include "ProcessFigures.h"
#include "StandinHub.h"
#include "TestEnvironment.h"

#include "core/HubAccount.h"
#include "core/SettingsPage.h"
#include "ui/settings/SettingsView.h"
#include "ui/settings/congregation/DevicesSection.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QProcess>
#include <QPushButton>
#include <QStyleFactory>
#include <QTabWidget>

#include <csignal>
#include <cstdio>

namespace {
// Windows of this process and of the minimal program in turn; prints each round and the means.
void measure(const char *what, qint64 minimal, int seconds, int rounds)
{
    double console = 0;
    double yardstick = 0;
    for (int round = 1; round <= rounds; ++round) {
        const double self = shareOfCore(QCoreApplication::applicationPid(), seconds).value_or(-1);
        const double other = shareOfCore(minimal, seconds).value_or(-1);
        std::printf("  %s, round %d: settings %.2f %%, minimal %.2f %%, load %s\n", what, round, self, other,
                    qPrintable(loadAverage()));
        std::fflush(stdout);
        console += self / rounds;
        yardstick += other / rounds;
    }
    std::printf("%s: settings %.2f %% of a core, minimal %.2f %%, ratio %s\n", what, console, yardstick,
                yardstick > 0 ? qPrintable(QString::number(console / yardstick, 'f', 1)) : "-");
    std::fflush(stdout);
}
}

int main(int argc, char **argv)
{
    // The test isolation drops the desktop's display; a run on xcb (under xvfb-run) keeps its own.
    const QByteArray display = qgetenv("DISPLAY");
    TestEnvironment::isolate();
    if (qgetenv("QT_QPA_PLATFORM") == "xcb")
        qputenv("DISPLAY", display);
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QCommandLineParser parser;
    const QCommandLineOption seconds(QStringLiteral("seconds"), QStringLiteral("Length of one window."), QStringLiteral("s"),
                                     QStringLiteral("60"));
    const QCommandLineOption rounds(QStringLiteral("rounds"), QStringLiteral("Windows per program."), QStringLiteral("n"),
                                    QStringLiteral("3"));
    parser.addHelpOption();
    parser.addOptions({seconds, rounds});
    parser.process(app);
    const int windowSeconds = std::max(1, parser.value(seconds).toInt());
    const int roundCount = std::max(1, parser.value(rounds).toInt());

    StandinHub hub;
    if (!ModelRig::busAvailable() || !hub.start()) {
        std::fprintf(stderr, "needs a session bus of its own and the stand-in hub\n");
        return 1;
    }
    if (!linkToHub(hub))
        return 1;
    ModelRig rig;
    SettingsView view(&rig.model());
    view.resize(600, 700);
    view.show();
    view.tabs()->setCurrentIndex(int(view.pages().indexOf(SettingsPage::congregation)));
    const auto section = [&] {
        const QWidget *pane = view.pane(SettingsPage::congregation);
        return pane ? pane->findChild<DevicesSection *>() : nullptr;
    };
    if (!waitFor([&] { return section() && rig.model().hubAccount()->account(); }, 60000)) {
        std::fprintf(stderr, "the Congregation tab did not load the account\n");
        return 1;
    }

    QProcess minimal;
    minimal.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/minimal_label"));
    minimal.setStandardOutputFile(QProcess::nullDevice());
    minimal.start();
    if (!minimal.waitForStarted()) {
        std::fprintf(stderr, "minimal_label did not start\n");
        return 1;
    }
    pause(3000);
    std::printf("windows of %d s, %d rounds, platform %s; load at start %s\n", windowSeconds, roundCount,
                qPrintable(QGuiApplication::platformName()), qPrintable(loadAverage()));
    measure("no code", minimal.processId(), windowSeconds, roundCount);

    section()->findChild<QPushButton *>(QStringLiteral("addDevice"))->click();
    if (!waitFor([&] { return section()->code().has_value(); }, 60000)) {
        std::fprintf(stderr, "no pairing code came\n");
        return 1;
    }
    pause(3000);
    measure("code counting down", minimal.processId(), windowSeconds, roundCount);

    const Memory memory = memoryOf(QCoreApplication::applicationPid());
    std::printf("memory: resident %.1f MB, private %.1f MB\n", double(memory.residentKb) / 1024,
                double(memory.privateKb) / 1024);
    ::kill(pid_t(minimal.processId()), SIGTERM);
    minimal.waitForFinished(10000);
    return 0;
}
