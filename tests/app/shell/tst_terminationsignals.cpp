/*
 * Raises real signals in the test process and checks that TerminationSignals reports them as
 * terminationRequested on the main thread. A watcher has to exist before a signal is raised,
 * because the default action of SIGTERM, SIGINT and SIGHUP is to end the process. Handlers belong
 * to the whole process, so the last test checks that a destroyed watcher puts back the ones it
 * found.
 */
#include "TestEnvironment.h"
#include "app/shell/TerminationSignals.h"

#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <thread>

class TestTerminationSignals : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void signalArrivesOnTheMainThread_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::addColumn<bool>("fromOtherThread");
        QTest::newRow("SIGTERM") << SIGTERM << false;
        QTest::newRow("SIGINT") << SIGINT << false;
        QTest::newRow("SIGHUP") << SIGHUP << false;
        QTest::newRow("SIGTERM on another thread") << SIGTERM << true;
    }

    void signalArrivesOnTheMainThread()
    {
        QFETCH(int, signalNumber);
        QFETCH(bool, fromOtherThread);
        TerminationSignals watcher;
        QList<int> received;
        QThread *receivingThread = nullptr;
        connect(&watcher, &TerminationSignals::terminationRequested, this, [&](int number) {
            received << number;
            receivingThread = QThread::currentThread();
        });

        // raise() runs the handler on the thread that calls it.
        if (fromOtherThread)
            std::thread([&] { ::raise(signalNumber); }).join();
        else
            ::raise(signalNumber);

        // The report may need the event loop to arrive, so the check keeps the loop running while
        // it waits.
        QTRY_COMPARE(received, QList<int>{signalNumber});
        QCOMPARE(receivingThread, QThread::currentThread());
        QCOMPARE(QThread::currentThread(), qApp->thread());
    }

    void signalsInQuickSuccessionAllArrive()
    {
        TerminationSignals watcher;
        QSignalSpy spy(&watcher, &TerminationSignals::terminationRequested);
        ::raise(SIGHUP);
        ::raise(SIGTERM);
        QTRY_COMPARE(spy.size(), 2);
        // Two different numbers show the order as well as the count: SIGHUP was raised first and
        // must come out first.
        QCOMPARE(spy.at(0).at(0).toInt(), SIGHUP);
        QCOMPARE(spy.at(1).at(0).toInt(), SIGTERM);
    }

    void previousHandlersComeBack()
    {
        const QList<int> numbers{SIGTERM, SIGINT, SIGHUP};
        auto handlers = [&] {
            QList<void (*)(int)> out;
            for (int number : numbers) {
                // With a null new action, sigaction() only reads the present handler and changes
                // nothing.
                struct sigaction current = {};
                ::sigaction(number, nullptr, &current);
                out << current.sa_handler;
            }
            return out;
        };
        const QList<void (*)(int)> before = handlers();
        {
            TerminationSignals watcher;
            const QList<void (*)(int)> during = handlers();
            // handlers() walks the numbers in a fixed order, so index i means the same signal in
            // both lists.
            for (int i = 0; i < numbers.size(); ++i)
                QVERIFY(during[i] != before[i]);
        }
        QCOMPARE(handlers(), before);
        // And a new watcher can be made once the old one is gone.
        TerminationSignals again;
        QSignalSpy spy(&again, &TerminationSignals::terminationRequested);
        ::raise(SIGINT);
        QTRY_COMPARE(spy.size(), 1);
    }
};

VORLUNE_TEST_MAIN(TestTerminationSignals)
#include "tst_terminationsignals.moc"
