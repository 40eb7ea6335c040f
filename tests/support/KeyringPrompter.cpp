#include "KeyringPrompter.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>

namespace {
const QString serviceName = QStringLiteral("org.gnome.keyring.SystemPrompter");
const QString objectPath = QStringLiteral("/org/gnome/keyring/Prompter");
const QString secrets = QStringLiteral("org.freedesktop.secrets");
const QString secretsPath = QStringLiteral("/org/freedesktop/secrets");
const QString secretService = QStringLiteral("org.freedesktop.Secret.Service");
// The password own-session.sh unlocks the keyring with when it starts.
const QByteArray keyringPassword = QByteArrayLiteral("vorlune-test");
// A keyring daemon started on demand on a loaded machine can be slow to answer its first call.
constexpr int callTimeout = 60000;

// The reply's arguments, or nothing when the call failed (with a warning).
std::optional<QList<QVariant>> callKeyring(const QString &interface, const QString &method, const QList<QVariant> &arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(secrets, secretsPath, interface, method);
    call.setArguments(arguments);
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, callTimeout);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        qWarning("keyring: %s failed: %s", qPrintable(method), qPrintable(reply.errorMessage()));
        return std::nullopt;
    }
    return reply.arguments();
}

std::optional<QDBusObjectPath> defaultCollection()
{
    const std::optional<QList<QVariant>> reply = callKeyring(secretService, QStringLiteral("ReadAlias"),
                                                             {QStringLiteral("default")});
    if (!reply || reply->isEmpty())
        return std::nullopt;
    return reply->first().value<QDBusObjectPath>();
}
}

KeyringPrompter::KeyringPrompter()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    m_registered = bus.registerObject(objectPath, this, QDBusConnection::ExportAllSlots) && bus.registerService(serviceName);
}

KeyringPrompter::~KeyringPrompter()
{
    dismiss();
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterService(serviceName);
    bus.unregisterObject(objectPath);
}

void KeyringPrompter::BeginPrompting(const QDBusObjectPath &callback)
{
    // Ready is never called back: the prompt is on its way to the operator and stays there.
    m_open.append({message().service(), callback.path()});
}

void KeyringPrompter::StopPrompting(const QDBusObjectPath &callback)
{
    const QString caller = message().service();
    m_open.removeIf([&](const Prompt &prompt) { return prompt.caller == caller && prompt.callback == callback.path(); });
}

void KeyringPrompter::dismiss()
{
    for (const Prompt &prompt : std::as_const(m_open)) {
        QDBusConnection::sessionBus().send(QDBusMessage::createMethodCall(
            prompt.caller, prompt.callback, QStringLiteral("org.gnome.keyring.internal.Prompter.Callback"),
            QStringLiteral("PromptDone")));
    }
    m_open.clear();
}

bool KeyringPrompter::answer()
{
    // Closed on an unlocked keyring, a prompt lets its operation go on.
    const bool unlocked = unlockKeyring();
    dismiss();
    return unlocked;
}

bool KeyringPrompter::lockKeyring()
{
    const std::optional<QDBusObjectPath> collection = defaultCollection();
    return collection
        && callKeyring(secretService, QStringLiteral("Lock"), {QVariant::fromValue(QList<QDBusObjectPath>{*collection})});
}

bool KeyringPrompter::unlockKeyring()
{
    const std::optional<QDBusObjectPath> collection = defaultCollection();
    if (!collection)
        return false;
    // The daemon's own way for its tools: the password itself, in a session that sends it as it is.
    const std::optional<QList<QVariant>> session = callKeyring(
        secretService, QStringLiteral("OpenSession"), {QStringLiteral("plain"), QVariant::fromValue(QDBusVariant(QString()))});
    if (!session || session->size() < 2)
        return false;
    QDBusArgument secret;
    secret.beginStructure();
    secret << session->at(1).value<QDBusObjectPath>() << QByteArray() << keyringPassword << QStringLiteral("text/plain");
    secret.endStructure();
    return callKeyring(QStringLiteral("org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface"),
                       QStringLiteral("UnlockWithMasterPassword"),
                       {QVariant::fromValue(*collection), QVariant::fromValue(secret)})
        .has_value();
}
