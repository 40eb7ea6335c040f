/*
 * Checks the one-line summary of version, build, system, engine state and meeting that
 * SupportFacts::line makes. The table drives the overload that takes every fact as an argument, so
 * its results don't depend on the machine. The last test covers the short overload, which fills in
 * the version, build and system by itself.
 */
#include "TestEnvironment.h"
#include "core/SupportFacts.h"

#include <QSysInfo>
#include <QtTest>

// Lets a table column hold the state: addColumn and QFETCH go through Qt's meta-type system.
Q_DECLARE_METATYPE(PublishedEngine::State)

class TestSupportFacts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void line_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("build");
        QTest::addColumn<PublishedEngine::State>("engine");
        QTest::addColumn<bool>("meetingRuns");
        QTest::addColumn<QString>("expected");
        const QString system = "Debian GNU/Linux 12 (bookworm)";
        QTest::newRow("stopped") << "1.4.2"
                                 << "87" << PublishedEngine::State::stopped() << false
                                 << "Vorlune 1.4.2 (87), Debian GNU/Linux 12 (bookworm), engine stopped";
        QTest::newRow("starting") << "1.4.2"
                                  << "87" << PublishedEngine::State::starting() << false
                                  << "Vorlune 1.4.2 (87), Debian GNU/Linux 12 (bookworm), engine starting";
        // The meeting part is added only when a meeting runs; the other rows end with the engine's
        // state.
        QTest::newRow("running with a meeting")
            << "1.4.2"
            << "87" << PublishedEngine::State::running() << true
            << "Vorlune 1.4.2 (87), Debian GNU/Linux 12 (bookworm), engine running, meeting running";
        // The reason given to failed() does not appear in the line.
        QTest::newRow("failed") << "1.4.2"
                                << "87" << PublishedEngine::State::failed("The engine exited 6 times.") << false
                                << "Vorlune 1.4.2 (87), Debian GNU/Linux 12 (bookworm), engine failed to start";
        QTest::newRow("no version or build") << ""
                                             << "" << PublishedEngine::State::running() << false
                                             << "Vorlune ? (?), Debian GNU/Linux 12 (bookworm), engine running";
        // A null build, where the row above has empty text; both become "?".
        QTest::newRow("no build") << "1.4.2" << QString() << PublishedEngine::State::stopped() << false
                                  << "Vorlune 1.4.2 (?), Debian GNU/Linux 12 (bookworm), engine stopped";
    }

    void line()
    {
        QFETCH(QString, version);
        QFETCH(QString, build);
        QFETCH(PublishedEngine::State, engine);
        QFETCH(bool, meetingRuns);
        QFETCH(QString, expected);
        QCOMPARE(SupportFacts::line(version, build, "Debian GNU/Linux 12 (bookworm)", engine, meetingRuns), expected);
    }

    void thisBuild()
    {
        // The macros are string literals, joined with their neighbours at compile time. The system
        // name is asked from Qt at run time, so the expected text fits whatever machine runs the
        // test.
        QCOMPARE(SupportFacts::line(PublishedEngine::State::starting(), false),
                 QStringLiteral("Vorlune " VORLUNE_VERSION " (" VORLUNE_BUILD "), ") + QSysInfo::prettyProductName()
                     + ", engine starting");
    }
};

VORLUNE_TEST_MAIN(TestSupportFacts)
#include "tst_supportfacts.moc"
