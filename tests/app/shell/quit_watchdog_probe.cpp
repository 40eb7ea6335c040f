// A console stand-in for the quit watchdog tests. Arguments: the engine pid file, the grace
// period in milliseconds, and a mode:
//   "stuck":  starts a child "engine" (python, ignoring SIGTERM when the fourth argument is
//             "ignore-term"), writes its pid into the pid file, and then blocks its main thread;
//   "stuck-not-ours": blocks its main thread without starting anything (the test writes the pid file);
//   "orderly": on a termination signal reports the quit finished, then keeps running its event
//             loop for twice the grace period and exits with 0.
// It prints "ready <child pid or 0>" once set up.
#include "app/shell/TerminationSignals.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTextStream>
#include <QTimer>

#include <chrono>
#include <thread>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const QString pidFile = arguments.value(1);
    const std::chrono::milliseconds grace(arguments.value(2).toInt());
    const QString mode = arguments.value(3);
    QTextStream out(stdout);

    TerminationSignals termination;
    termination.watchQuit(pidFile, grace);

    if (mode == QLatin1String("orderly")) {
        QObject::connect(&termination, &TerminationSignals::terminationRequested, [&] {
            termination.quitFinished();
            QTimer::singleShot(2 * grace, &app, [] { QCoreApplication::exit(0); });
        });
        out << "ready 0" << Qt::endl;
        return app.exec();
    }

    qint64 child = 0;
    if (mode == QLatin1String("stuck")) {
        QProcess engine;
        const QString script = arguments.value(4) == QLatin1String("ignore-term")
            ? QStringLiteral(
                "import signal, time\nsignal.signal(signal.SIGTERM, signal.SIG_IGN)\nprint('up', flush=True)\ntime.sleep(600)")
            : QStringLiteral("import time\nprint('up', flush=True)\ntime.sleep(600)");
        engine.start(QStringLiteral("python3"), {QStringLiteral("-c"), script});
        if (!engine.waitForStarted() || !engine.waitForReadyRead(30000))
            return 2;
        child = engine.processId();
        QFile file(pidFile);
        if (!file.open(QIODevice::WriteOnly))
            return 2;
        file.write(QByteArray::number(child));
        file.close();
        // The main thread is stuck from here on, with the child still running.
        out << "ready " << child << Qt::endl;
        for (;;)
            std::this_thread::sleep_for(std::chrono::hours(1));
    }
    out << "ready 0" << Qt::endl;
    for (;;)
        std::this_thread::sleep_for(std::chrono::hours(1));
}
