// What a meeting costs the machine: the real console program, its main window shown, against the
// stand-in engine running a meeting, measured from outside by the CPU ticks the kernel counts for
// it, side by side with minimal_label (a Qt Widgets window whose label changes every second).
//
//   meeting_cpu [--seconds 60] [--rounds 3] [--languages 2,8] [--platforms offscreen,xcb] [--speed 1]
//
// For each platform and each number of target languages, both programs run together; windows of
// --seconds are measured in turn (console, minimal, console, minimal, ...), --rounds of each. The
// xcb platform runs on a private Xvfb display and is left out when Xvfb is not installed. Run it
// --speed runs the stand-in meeting that many times faster (a line every 4 s / speed): a soak of
// the console's memory, which is printed after every round, reaches the transcript's full length
// sooner and sees more lines an hour. Run it on a session bus and keyring of its own, as the tests
// run:
//   tests/support/own-session.sh build/bin/meeting_cpu
// The hub is a closed loopback port: nothing leaves the machine.

#include "ProcessFigures.h"
#include "StandinEngine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <optional>
#include <unistd.h>

namespace {
// The order matters: a run with n languages takes the first n codes, so 2 means fr and es. The
// length of the list is also the upper bound that main puts on a language count.
const QStringList allTargets{"fr", "es", "ru", "pt", "uk", "fa", "vi", "zh"};
// Time the meeting runs before the first memory reading and window, so that the cost of starting
// up stays out of the figures.
constexpr int warmUpSeconds = 10;

// Flushed after each line, because stdout is block-buffered when it goes to a pipe or file and
// progress would otherwise appear late.
void say(const QString &text)
{
    std::printf("%s\n", qPrintable(text));
    std::fflush(stdout);
}

// Creates the parent folders first. QSaveFile writes to a temporary file and puts it in place only
// on commit, so a failed open or a short write returns false and leaves no half-written file at
// the path. A failed mkpath is not checked here; it shows up as a failed open.
bool writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size() && file.commit();
}

QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// A private X display on Xvfb, for as long as the object lives.
class VirtualDisplay {
public:
    // Tries display numbers one after another until a server comes up. Returns false when Xvfb is
    // not found or no number below 200 works; display() is meaningful only after a true result.
    bool start()
    {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (program.isEmpty())
            return false;
        // The process id spreads the starting point over 90 to 139, so that runs side by side
        // rarely begin at the same number: pid 1234 gives 90 + 34 = 124.
        for (int number = 90 + int(getpid() % 50); number < 200; ++number) {
            // An existing socket means that the number is taken, or was left behind by another
            // server; either way the next one is tried.
            if (QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)))
                continue;
            m_display = QStringLiteral(":%1").arg(number);
            m_server.setProgram(program);
            m_server.setArguments({m_display, QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1600x1000x24"),
                                   QStringLiteral("-nolisten"), QStringLiteral("tcp")});
            m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            m_server.start();
            // A started process is not yet a usable display. The socket appears once the server
            // listens, and a client launched before that would fail to connect.
            if (m_server.waitForStarted()
                && waitFor([number] { return QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)); }, 10000))
                return true;
            // The same QProcess is used for the next number, and it cannot be started again until
            // the failed server has ended.
            m_server.kill();
            m_server.waitForFinished();
        }
        return false;
    }
    ~VirtualDisplay()
    {
        // SIGTERM lets the server remove its socket and lock file. If it is still running after 5
        // s, the destructor of m_server kills it.
        if (m_server.state() != QProcess::NotRunning) {
            m_server.terminate();
            m_server.waitForFinished(5000);
        }
    }
    const QString &display() const { return m_display; }

private:
    QProcess m_server;
    QString m_display;
};

// One program measured: started in the given environment, ended with SIGTERM.
class Measured {
public:
    // Only launches the program and does not wait, so two of them can come up side by side;
    // started() tells whether the launch worked.
    Measured(const QString &program, const QProcessEnvironment &environment)
    {
        m_process.setProgram(program);
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The program's own output is dropped so that it does not mix with the printed figures;
        // its error output still reaches the terminal.
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.start();
    }
    ~Measured()
    {
        // Needed before the signal: processId() is 0 for a process that has ended, and kill() with
        // pid 0 would signal this program's whole process group.
        if (m_process.state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(m_process.processId()), SIGTERM);
        // Allows 30 s for an orderly shutdown before SIGKILL. The final wait makes sure the
        // process is gone before the caller goes on to delete its home folder.
        if (!m_process.waitForFinished(30000)) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    bool started() { return m_process.waitForStarted(); }
    qint64 pid() const { return m_process.processId(); }
    bool running() const { return m_process.state() == QProcess::Running; }

    // The share of one core it used over the next `seconds`.
    std::optional<double> share(int seconds) { return shareOfCore(pid(), seconds); }

private:
    QProcess m_process;
};

// Starts from the caller's environment and redirects the home and XDG folders, so that the
// programs read the files prepareHome() wrote and not the user's own.
QProcessEnvironment environmentFor(const QString &home, const QString &platform, const QString &display)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    // Fixes the scale, so that a desktop's scaling setting does not change how many pixels are
    // painted and with it the CPU figures.
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("1"));
    // An empty display means a platform without an X server. DISPLAY is then removed, so the
    // user's own desktop is not reached by way of the inherited value.
    if (!display.isEmpty())
        environment.insert(QStringLiteral("DISPLAY"), display);
    else
        environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return environment;
}

// A congregation whose set-up is done, meeting in English with these targets, every package
// installed, and a hub address nobody answers.
bool prepareHome(const QString &home, const QStringList &targets, double speed)
{
    // Must stay in step with XDG_DATA_HOME in environmentFor(), and with the control folder that
    // measure() reads.
    const QString support = home + QStringLiteral("/.local/share/Vorlune");
    const QJsonArray speakers{QStringLiteral("en")};
    const QJsonArray targetList = QJsonArray::fromStringList(targets);
    const QJsonObject profile{{"church", "Riverside Ward"}, {"speakers", speakers}, {"targets", targetList},
                              {"languages", targetList},    {"setupDone", true},    {"meetingPicked", true},
                              {"languagesPicked", true},    {"approved", true},     {"slug", "riverside"}};
    // Repeats the speakers and targets of the profile, so both files describe the same meeting.
    const QJsonObject overrides{{"meeting", QJsonObject{{"speakers", speakers}, {"targets", targetList}, {"auto_en", false}}}};
    QJsonArray installed{QStringLiteral("speech"), QStringLiteral("en")};
    for (const QString &code : targets)
        installed.append(code);
    // Written in turn; the first failure stops the chain and makes the result false.
    return writeFile(support + QStringLiteral("/profile.json"), json(profile))
        && writeFile(support + QStringLiteral("/data/overrides.darwin.json"), json(overrides))
        && writeFile(support + QStringLiteral("/standin/behaviour.json"),
                     json(QJsonObject{{"installed", installed}, {"speed", speed}}))
        && writeFile(home + QStringLiteral("/.config/Vorlune/Vorlune.conf"),
                     QByteArrayLiteral("[General]\nHubURL=http://127.0.0.1:9\n"));
}

// One combination to measure. The display is empty except for xcb, and main keeps languages
// between 1 and the size of allTargets.
struct Case {
    QString platform;
    QString display;
    int languages = 0;
};

// Results of one case. The two lists hold one value per round, at matching positions. startMemory
// is taken after the warm-up and endMemory after the last window, so their difference is growth
// during the measurement.
struct Figures {
    QList<double> console;
    QList<double> minimal;
    Memory startMemory;
    Memory endMemory;
    Memory minimalMemory;
};

// An empty list gives 0 instead of a division by zero.
double mean(const QList<double> &values)
{
    double sum = 0;
    for (double value : values)
        sum += value;
    return values.isEmpty() ? 0 : sum / double(values.size());
}

QString list(const QList<double> &values)
{
    QStringList texts;
    for (double value : values)
        texts.append(QString::number(value, 'f', 2));
    return texts.join(QStringLiteral(" "));
}

// The readings are in kB and are divided by 1024: 204800 kB prints as 200.0 MB.
QString megabytes(const Memory &memory)
{
    return QStringLiteral("resident %1 MB, private %2 MB")
        .arg(double(memory.residentKb) / 1024, 0, 'f', 1)
        .arg(double(memory.privateKb) / 1024, 0, 'f', 1);
}

// Runs one case from a fresh home folder to its figures. Each failure prints its reason here and
// returns nothing, so the caller only has to count it.
std::optional<Figures> measure(const Case &run, const QString &binaries, int seconds, int rounds, double speed)
{
    // Declared before the two programs, so it is destroyed after them: they have ended by the time
    // the folder is deleted.
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/meeting-cpu-XXXXXX"));
    const QStringList targets = allTargets.mid(0, run.languages);
    if (!home.isValid() || !prepareHome(home.path(), targets, speed)) {
        say(QStringLiteral("cannot prepare a home folder"));
        return std::nullopt;
    }
    const QString control = home.filePath(QStringLiteral(".local/share/Vorlune/standin"));
    const QProcessEnvironment environment = environmentFor(home.path(), run.platform, run.display);
    Measured console(binaries + QStringLiteral("/vorlune"), environment);
    Measured minimal(binaries + QStringLiteral("/minimal_label"), environment);
    if (!console.started() || !minimal.started()) {
        say(QStringLiteral("cannot start the programs"));
        return std::nullopt;
    }

    const QString launches = control + QStringLiteral("/launches.jsonl");
    // The console launches the engine itself. The first record in this file shows that it did, and
    // carries the arguments needed to reach it.
    if (!waitFor([&] { return !StandinEngine::records(launches).isEmpty(); }, 60000)) {
        say(QStringLiteral("the engine was not launched"));
        return std::nullopt;
    }
    // The port is read from the last argument of the launch, so this depends on the order in which
    // the console passes its arguments.
    const QJsonArray argv = StandinEngine::records(launches).constFirst().value("argv").toArray();
    const int port = argv.at(argv.size() - 1).toString().toInt();
    const QString requests = control + QStringLiteral("/requests.jsonl");
    // Reads the request log afresh on each call; the comparison adds 1 for a status request and 0
    // for another path.
    const auto statusPolls = [&] {
        qsizetype polls = 0;
        for (const QJsonObject &request : StandinEngine::records(requests))
            polls += request.value("path").toString() == QLatin1String("api/status");
        return polls;
    };
    // Two requests, not one, show that the console keeps polling and has not merely asked once
    // while starting.
    if (!waitFor([&] { return statusPolls() >= 2; }, 60000)) {
        say(QStringLiteral("the console does not poll the engine"));
        return std::nullopt;
    }
    // The bench starts the meeting by calling the engine directly, so no button in the console has
    // to be pressed.
    const QJsonObject started = StandinEngine::control(port, QStringLiteral("api/start"),
                                                       QJsonObject{{"source", "mic"}, {"device", ""}});
    if (!started.value("ok").toBool()) {
        say(QStringLiteral("the meeting did not start: ") + QString::fromUtf8(json(started)));
        return std::nullopt;
    }
    pause(warmUpSeconds * 1000);

    Figures figures;
    figures.startMemory = memoryOf(console.pid());
    // The windows follow one another while both programs keep running, so a slow change in the
    // machine's load touches both. With the defaults this takes 3 x 2 x 60 = 360 s per case.
    for (int round = 0; round < rounds; ++round) {
        const std::optional<double> ofConsole = console.share(seconds);
        const std::optional<double> ofMinimal = minimal.share(seconds);
        // The console can end during the other program's window, after its own share was read,
        // hence the extra check. A failure here discards the earlier rounds of the case as well.
        if (!ofConsole || !ofMinimal || !console.running()) {
            say(QStringLiteral("a program ended during the measurement"));
            return std::nullopt;
        }
        figures.console.append(*ofConsole);
        figures.minimal.append(*ofMinimal);
        say(QStringLiteral("  round %1: console %2 %, minimal %3 %, load %4; console %5")
                .arg(round + 1)
                .arg(*ofConsole, 0, 'f', 2)
                .arg(*ofMinimal, 0, 'f', 2)
                .arg(loadAverage(), megabytes(memoryOf(console.pid()))));
    }
    // Read while both programs are still alive; they are ended when this function returns.
    figures.endMemory = memoryOf(console.pid());
    figures.minimalMemory = memoryOf(minimal.pid());
    return figures;
}
}

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("CPU and memory of the console during a meeting"));
    parser.addHelpOption();
    const QCommandLineOption seconds(QStringLiteral("seconds"), QStringLiteral("Length of one window."), QStringLiteral("s"),
                                     QStringLiteral("60"));
    const QCommandLineOption rounds(QStringLiteral("rounds"), QStringLiteral("Windows per program."), QStringLiteral("n"),
                                    QStringLiteral("3"));
    const QCommandLineOption languages(QStringLiteral("languages"), QStringLiteral("Target language counts, 1-8."),
                                       QStringLiteral("list"), QStringLiteral("2,8"));
    const QCommandLineOption platforms(QStringLiteral("platforms"), QStringLiteral("Qt platforms (offscreen, xcb)."),
                                       QStringLiteral("list"), QStringLiteral("offscreen,xcb"));
    const QCommandLineOption speed(QStringLiteral("speed"), QStringLiteral("How many times faster the meeting runs."),
                                   QStringLiteral("factor"), QStringLiteral("1"));
    parser.addOptions({seconds, rounds, languages, platforms, speed});
    parser.process(application);

    // Text that is not a number converts to 0, which becomes 1 here, as do negative values.
    const int windowSeconds = qMax(1, parser.value(seconds).toInt());
    const int roundCount = qMax(1, parser.value(rounds).toInt());
    // The console and minimal_label are expected in the same folder as this program.
    const QString binaries = QCoreApplication::applicationDirPath();

    // Lives until main returns, because the cases collected below run on its display long after
    // the loop that starts it.
    VirtualDisplay xvfb;
    QList<Case> cases;
    for (const QString &platform : parser.value(platforms).split(u',', Qt::SkipEmptyParts)) {
        QString display;
        if (platform == u"xcb") {
            if (!xvfb.start()) {
                say(QStringLiteral("xcb left out: Xvfb is not installed or did not start"));
                continue;
            }
            display = xvfb.display();
        }
        // Counts are clamped: 12 becomes 8, and 0 or a word becomes 1. The defaults give four
        // cases, 2 and 8 languages on each of two platforms.
        for (const QString &count : parser.value(languages).split(u',', Qt::SkipEmptyParts))
            cases.append({platform, display, qBound(1, count.toInt(), int(allTargets.size()))});
    }

    say(QStringLiteral("windows of %1 s, %2 rounds; load at start %3").arg(windowSeconds).arg(roundCount).arg(loadAverage()));
    int failures = 0;
    for (const Case &run : std::as_const(cases)) {
        say(QStringLiteral("%1, %2 languages").arg(run.platform).arg(run.languages));
        const std::optional<Figures> figures = measure(run, binaries, windowSeconds, roundCount,
                                                       qBound(0.1, parser.value(speed).toDouble(), 100.0));
        if (!figures) {
            ++failures;
            continue;
        }
        const double console = mean(figures->console);
        const double minimal = mean(figures->minimal);
        // The rounds are printed beside each mean so that an outlier can be seen. The ratio
        // divides the means, 1.50 against 0.25 giving 6.0, and is a dash when the minimal program
        // used no measurable time.
        say(QStringLiteral("  console %1 % of a core (%2), minimal %3 % (%4), ratio %5")
                .arg(console, 0, 'f', 2)
                .arg(list(figures->console))
                .arg(minimal, 0, 'f', 2)
                .arg(list(figures->minimal))
                .arg(minimal > 0 ? QString::number(console / minimal, 'f', 1) : QStringLiteral("-")));
        say(QStringLiteral("  console memory: resident %1 -> %2 MB, private %3 -> %4 MB; minimal resident %5 MB, private %6 MB")
                .arg(double(figures->startMemory.residentKb) / 1024, 0, 'f', 1)
                .arg(double(figures->endMemory.residentKb) / 1024, 0, 'f', 1)
                .arg(double(figures->startMemory.privateKb) / 1024, 0, 'f', 1)
                .arg(double(figures->endMemory.privateKb) / 1024, 0, 'f', 1)
                .arg(double(figures->minimalMemory.residentKb) / 1024, 0, 'f', 1)
                .arg(double(figures->minimalMemory.privateKb) / 1024, 0, 'f', 1));
    }
    say(QStringLiteral("load at end %1").arg(loadAverage()));
    // Fails if any case could not be measured. A platform left out for want of Xvfb adds no case
    // and so does not count as a failure.
    return failures == 0 ? 0 : 1;
}
