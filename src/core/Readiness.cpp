/*
 * Builds the list of readiness rows from one snapshot, with no state of its own. rows() asks a
 * helper for each larger topic and adds the short ones itself, so its order of appends is the
 * order of the result. Each helper returns at the first case that applies, which keeps its topic
 * to one row. The actions are only copied into the rows and not run here. A topic keeps its id
 * while the title changes with the state, except that the last row is either "engine" or "models".
 */
#include "core/Readiness.h"

namespace {
using State = Check::State;
using Permission = MicMonitor::Permission;

Check row(const QString &id, const QString &title, State state, const QString &detail = {},
          std::optional<Check::Action> action = std::nullopt)
{
    return Check{id, title, state, detail, std::move(action)};
}

Check microphone(Permission permission, const Readiness::Actions &actions)
{
    const QString id = QStringLiteral("mic");
    switch (permission) {
    case Permission::Authorized:
        return row(id, QStringLiteral("Microphone allowed"), State::Ok);
    case Permission::NotDetermined:
        return row(id, QStringLiteral("Microphone"), State::Bad, QStringLiteral("Vorlune needs to hear the meeting."),
                   Check::Action{QStringLiteral("Allow"), actions.allowMicrophone});
    case Permission::Denied:
    case Permission::Restricted:
        // Both cases leave the switch for the blocked row: the user has to change the answer in
        // System Settings, while NotDetermined can still bring up the system's question.
        break;
    }
    return row(id, QStringLiteral("Microphone blocked"), State::Bad,
               QStringLiteral("Allow Vorlune in System Settings → Privacy & Security → Microphone."),
               Check::Action{QStringLiteral("Open Settings"), actions.openPrivacySettings});
}

Check network(const Readiness::Inputs &in)
{
    const QString id = QStringLiteral("net");
    // Checked first, since being offline outweighs both the local address and the hub's answer.
    if (!in.online)
        return row(id, QStringLiteral("No internet"), State::Bad, QStringLiteral("Connect to Wi-Fi or Ethernet."));
    if (in.localSharing) {
        // A missing URL counts like one without a host. The loopback address is refused too,
        // because it is reachable from this Mac alone and not from the phones.
        const QString host = in.listenerURL ? in.listenerURL->host() : QString();
        if (!host.isEmpty() && host != QLatin1String("127.0.0.1"))
            return row(id, QStringLiteral("Sharing on this Wi-Fi (") + host + u')', State::Ok);
        return row(id, QStringLiteral("Not on a local network"), State::Bad,
                   QStringLiteral("Local sharing needs this Mac on the same Wi-Fi as the phones."));
    }
    // hubReachable has three states: unset means no answer so far and stays pending, and only a
    // set value is dereferenced below.
    if (!in.hubReachable)
        return row(id, QStringLiteral("Internet connected"), State::Pending);
    if (*in.hubReachable)
        return row(id, QStringLiteral("Internet connected"), State::Ok);
    return row(id, QStringLiteral("Can't reach ") + in.hubHost, State::Bad,
               QStringLiteral("Listeners connect through it. Check the internet connection."));
}

Check translation(const Readiness::Inputs &in, const Readiness::Actions &actions)
{
    const QString id = QStringLiteral("key");
    // Credit applies in two cases: there is neither a status nor a key, or claudeAccess is
    // "credits", whatever the key's state. An unset claudeAccess equals no string, so it does not
    // count.
    const bool onCredit = (!in.hasStatus && in.keyState.kind() == KeyState::Missing)
        || in.claudeAccess == QLatin1String("credits");
    if (onCredit) {
        // An unset hubReachable does not equal false, so this needs a known failure. It is
        // reported here because network() returns from its local-sharing branch without looking at
        // the hub.
        if (in.localSharing && in.hubReachable == false)
            return row(id, QStringLiteral("Translation on credit needs the internet"), State::Bad,
                       QStringLiteral("Phones listen on this Wi-Fi, but the translation goes through ") + in.hubHost
                           + QStringLiteral(", which this Mac can't reach. Check the internet connection."));
        return row(id, QStringLiteral("Translation on Vorlune credit"), State::Ok);
    }
    const Check::Action settings{QStringLiteral("Settings…"), actions.openAISettings};
    switch (in.keyState.kind()) {
    case KeyState::Unknown:
    case KeyState::Checking:
        return row(id, QStringLiteral("Checking the API key…"), State::Pending);
    case KeyState::Ok:
        return row(id, QStringLiteral("API key works"), State::Ok);
    // Reached only when a status exists and claudeAccess is not "credits"; without a status a
    // missing key was taken as credit above.
    case KeyState::Missing:
        return row(id, QStringLiteral("No API key"), State::Bad, QStringLiteral("Add one in Settings → AI."), settings);
    case KeyState::Bad:
        break;
    }
    return row(id, QStringLiteral("API key problem"), State::Bad, in.keyState.message(), settings);
}

// Gives nothing only when the engine runs and answers but none of its packages is relevant.
std::optional<Check> engineOrModels(const Readiness::Inputs &in, const Readiness::Actions &actions)
{
    switch (in.engine.kind()) {
    case Engine::State::Stopped:
    case Engine::State::Starting:
        return row(QStringLiteral("engine"), QStringLiteral("Starting the translation engine…"), State::Pending);
    case Engine::State::Failed:
        return row(QStringLiteral("engine"), QStringLiteral("Translation engine stopped"), State::Bad, in.engine.message(),
                   Check::Action{QStringLiteral("Try again"), actions.restartEngine});
    case Engine::State::Running:
        break;
    }
    // What the engine last said of its packages may no longer hold.
    if (in.engineNotAnswering)
        return row(QStringLiteral("engine"), Engine::notAnsweringText, State::Bad);
    QList<PackageStatus> relevant;
    for (const PackageStatus &package : in.packages) {
        // Packages other than speech and the needed downloads are ignored, so a missing language
        // nobody needs raises no alarm.
        if (package.id == QLatin1String("speech") || in.neededDownloads.contains(package.id))
            relevant.append(package);
    }
    if (relevant.isEmpty())
        return std::nullopt;
    const QString id = QStringLiteral("models");
    QStringList notDownloaded;
    for (const PackageStatus &package : std::as_const(relevant)) {
        // A running download wins even after missing ones were collected: with one package missing
        // and a later one downloading, the row is "Downloading languages…", without the Download
        // button.
        if (package.state == QLatin1String("downloading"))
            return row(id, QStringLiteral("Downloading languages…"), State::Pending);
        if (package.state == QLatin1String("missing") || package.state == QLatin1String("failed"))
            notDownloaded.append(package.name);
    }
    if (!notDownloaded.isEmpty())
        return row(id, QStringLiteral("Languages not downloaded"), State::Bad, notDownloaded.join(QStringLiteral(", ")),
                   Check::Action{QStringLiteral("Download"), actions.downloadLanguages});
    return row(id, QStringLiteral("Languages downloaded"), State::Ok);
}
}

QList<Check> Readiness::rows(const Inputs &in, const Actions &actions)
{
    QList<Check> checks;
    checks.append(microphone(in.permission, actions));

    // The input and level rows appear only with access and outside a meeting. They are
    // independent: a missing input does not suppress the level row.
    if (in.permission == Permission::Authorized && !in.meetingRunning) {
        if (in.missingInput)
            checks.append(row(QStringLiteral("input"), *in.missingInput + QStringLiteral(" is not connected"), State::Bad,
                              QStringLiteral("Connect it, or choose another input under Sound.")));
        if (in.heardSound)
            checks.append(row(QStringLiteral("level"), QStringLiteral("Sound is reaching this Mac"), State::Ok));
        else
            checks.append(row(QStringLiteral("level"), QStringLiteral("No sound yet"), State::Warn,
                              QStringLiteral("Speak near the microphone, or check the sound system's cable.")));
    }

    if (in.onBattery)
        checks.append(row(QStringLiteral("power"), QStringLiteral("On battery"), State::Warn,
                          QStringLiteral("Plug the Mac in and keep the lid open during the meeting.")));
    else
        checks.append(row(QStringLiteral("power"), QStringLiteral("Plugged in"), State::Ok));

    checks.append(network(in));
    checks.append(translation(in, actions));

    // Empty lists before setup is done add no row; afterwards either list being empty is enough.
    if (in.setupDone && (in.speakers.isEmpty() || in.targets.isEmpty()))
        checks.append(row(QStringLiteral("languages"), QStringLiteral("No language chosen"), State::Bad,
                          QStringLiteral("Choose a speaker language and a translation language to start a meeting.")));

    if (std::optional<Check> last = engineOrModels(in, actions))
        checks.append(std::move(*last));
    return checks;
}
