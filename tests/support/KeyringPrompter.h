#pragma once

// The desktop's prompter as the test's private keyring sees it (org.gnome.keyring.SystemPrompter
// on the session bus), run inside the test program, with the means to lock and unlock that
// keyring. Asked to unlock a locked keyring, the keyring daemon asks the prompter for a prompt;
// this one takes the request and shows nothing, so the prompt stays unanswered and every
// Keychain operation waiting on it keeps waiting, as while an operator leaves the desktop's
// unlock dialog open, until dismiss() closes it as the dialog's Cancel would (the operation then
// fails) or answer() unlocks the keyring as the operator's password would (the operation goes on).
// It answers only while the test's event loop turns.

#include <QDBusContext>
#include <QDBusObjectPath>
#include <QList>
#include <QObject>
#include <QString>

class KeyringPrompter : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.keyring.internal.Prompter")

public:
    // Takes the prompter's name on the session bus; registered() tells whether it could. Gone, it
    // leaves no prompt open, and a keyring without a prompter fails what needs unlocking at once.
    KeyringPrompter();
    ~KeyringPrompter() override;
    bool registered() const { return m_registered; }

    // Prompts asked for and not yet closed.
    qsizetype open() const { return m_open.size(); }
    // Closes every open prompt unanswered.
    void dismiss();
    // Unlocks the keyring and closes every open prompt; false when the keyring refused.
    bool answer();

    // Locks the keyring's default collection, or unlocks it with the password own-session.sh
    // gave it (no prompt either way); false when the keyring refused.
    static bool lockKeyring();
    static bool unlockKeyring();

public Q_SLOTS:
    void BeginPrompting(const QDBusObjectPath &callback);
    void StopPrompting(const QDBusObjectPath &callback);

private:
    struct Prompt {
        QString caller;
        QString callback;
    };
    QList<Prompt> m_open;
    bool m_registered = false;
};
