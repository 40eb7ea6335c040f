/*
 * Checks the launch-at-login entry end to end: the text LoginItem produces, the file it writes and
 * removes, and how it reads a file the desktop has altered. The free functions reach the same file
 * without going through LoginItem, and parseExec undoes the Exec escaping on its own, so a mistake
 * in LoginItem cannot hide behind itself. The tests share one autostart folder on disk, which init
 * clears before each of them. Warnings count as results too: some tests forbid them, others demand
 * one.
 */
#include "TestEnvironment.h"

#include "system/LoginItem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Relies on XDG_CONFIG_HOME being set; there is no fallback to a folder in the user's home.
QString autostartFolder()
{
    return qEnvironmentVariable("XDG_CONFIG_HOME") + u"/autostart"_s;
}

// A file that cannot be opened gives an empty string, the same as an empty file.
QString readEntry()
{
    QFile file(autostartFolder() + u"/vorlune.desktop"_s);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Makes the folder first, because init has removed it. The text is flushed when the local QFile
// goes out of scope, so LoginItem sees all of it once this returns.
void writeEntry(const QString &text)
{
    QDir().mkpath(autostartFolder());
    QFile file(autostartFolder() + u"/vorlune.desktop"_s);
    // QVERIFY returns from this helper only: the test is marked as failed, but its caller carries
    // on.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
}

// Gives the first Exec value raw, with its escapes still in place. Without such a line the result
// is empty, which parseExec turns into an empty list, not into nothing.
QString execValue(const QString &entry)
{
    for (const QString &line : entry.split(u'\n')) {
        if (line.startsWith(u"Exec="))
            return line.mid(5);
    }
    return QString();
}

// Reads an Exec value back the way a desktop reads it: string escapes first, then
// the command line's quoting, then "%%". Nothing when the value breaks a rule or
// holds a field code.
std::optional<QStringList> parseExec(const QString &value)
{
    // First pass, string escapes. A dollar sign in a path stands in the file as \\$, becomes \$
    // here and $ in the quoting pass below.
    QString unescaped;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] != u'\\') {
            unescaped.append(value[i]);
            continue;
        }
        // Steps onto the character after the backslash; a backslash at the very end escapes
        // nothing and breaks the rule.
        if (++i == value.size())
            return std::nullopt;
        switch (value[i].unicode()) {
        case 's':
            unescaped.append(u' ');
            break;
        case 'n':
            unescaped.append(u'\n');
            break;
        case 't':
            unescaped.append(u'\t');
            break;
        case 'r':
            unescaped.append(u'\r');
            break;
        case '\\':
            unescaped.append(u'\\');
            break;
        // This also catches quoting whose backslash was not doubled: \$ in the file is no string
        // escape.
        default:
            return std::nullopt;
        }
    }

    // Characters that may not stand bare outside quotes. Space and the double quote are in the
    // list but have their own branches before it is consulted.
    const QString reserved = u" \t\n\"'\\><~|&;$*?#()`"_s;
    QStringList arguments;
    QString argument;
    bool quoted = false;
    // Kept apart from the text so that "" counts as an empty argument while a run of spaces adds
    // none.
    bool inArgument = false;
    for (qsizetype i = 0; i < unescaped.size(); ++i) {
        const QChar c = unescaped[i];
        if (quoted) {
            if (c == u'"') {
                // inArgument stays set, so text right after the closing quote still belongs to the
                // same argument.
                quoted = false;
            } else if (c == u'\\') {
                // Inside quotes a backslash may stand only before a double quote, a backquote, a
                // dollar sign or another backslash.
                if (++i == unescaped.size() || !u"\"`$\\"_s.contains(unescaped[i]))
                    return std::nullopt;
                argument.append(unescaped[i]);
            } else {
                argument.append(c);
            }
        } else if (c == u' ') {
            if (inArgument)
                arguments.append(argument);
            argument.clear();
            inArgument = false;
        } else if (c == u'"') {
            quoted = true;
            inArgument = true;
        } else if (reserved.contains(c)) {
            return std::nullopt;
        } else {
            argument.append(c);
            inArgument = true;
        }
    }
    if (quoted)
        return std::nullopt;
    // The last argument has no space after it to end it.
    if (inArgument)
        arguments.append(argument);

    // Percent signs come last, within each finished argument: "100%%" becomes "100%", while "%f"
    // or a lone "%" at the end yields nothing.
    for (QString &each : arguments) {
        QString plain;
        for (qsizetype i = 0; i < each.size(); ++i) {
            if (each[i] == u'%') {
                if (++i == each.size() || each[i] != u'%')
                    return std::nullopt;
            }
            plain.append(each[i]);
        }
        each = plain;
    }
    return arguments;
}

}

class LoginItemTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // The two calls cover what a test may leave behind: a plain file in the folder's place, or
        // a real folder with anything inside, even a folder named like the entry.
        QFile::remove(autostartFolder());
        QDir(autostartFolder()).removeRecursively();
    }

    void entryForAPathWithSpacesAndPercent()
    {
        QCOMPARE(LoginItem::desktopEntry(u"/opt/My Apps/100% Vorlune/vorlune"_s),
                 u"[Desktop Entry]\n"
                 "Type=Application\n"
                 "Name=Vorlune\n"
                 "Exec=\"/opt/My Apps/100%% Vorlune/vorlune\"\n"_s);
    }

    // The exec column is the text as it stands in the file, so the C++ escaping comes on top of
    // the entry's own.
    void noPathChangesTheCommand_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("exec");

        QTest::newRow("plain") << u"/usr/bin/vorlune"_s << u"\"/usr/bin/vorlune\""_s;
        QTest::newRow("field code") << u"/opt/%f/%U/vorlune"_s << u"\"/opt/%%f/%%U/vorlune\""_s;
        QTest::newRow("double quote") << u"/opt/a\"b/vorlune"_s << u"\"/opt/a\\\\\"b/vorlune\""_s;
        QTest::newRow("dollar") << u"/opt/$HOME/vorlune"_s << u"\"/opt/\\\\$HOME/vorlune\""_s;
        QTest::newRow("backquote") << u"/opt/`id`/vorlune"_s << u"\"/opt/\\\\`id\\\\`/vorlune\""_s;
        // One backslash in the path is four in the file: quoting doubles it, then the string
        // escape doubles both.
        QTest::newRow("backslash") << u"/opt/a\\b/vorlune"_s << u"\"/opt/a\\\\\\\\b/vorlune\""_s;
        // A line break needs the string escape alone, since quotes hold it as it is.
        QTest::newRow("new line") << u"/opt/a\nb/vorlune"_s << u"\"/opt/a\\nb/vorlune\""_s;
        QTest::newRow("tab") << u"/opt/a\tb/vorlune"_s << u"\"/opt/a\\tb/vorlune\""_s;
        QTest::newRow("shell characters") << u"/opt/x; rm -rf ~ & y|z>(w)*?#'q'/vorlune"_s
                                          << u"\"/opt/x; rm -rf ~ & y|z>(w)*?#'q'/vorlune\""_s;
        QTest::newRow("non-ASCII") << u"/home/zoë/Прилож/vorlune"_s << u"\"/home/zoë/Прилож/vorlune\""_s;
    }

    void noPathChangesTheCommand()
    {
        QFETCH(QString, program);
        QFETCH(QString, exec);
        const QString entry = LoginItem::desktopEntry(program);
        QCOMPARE(execValue(entry), exec);
        // The value stays on its one line and reads back as exactly one argument: the path.
        QCOMPARE(entry.count(u'\n'), 4);
        // The four line breaks counted above are the group header, Type, Name and Exec; an
        // unescaped one in the path would make five.
        QCOMPARE(parseExec(execValue(entry)), std::optional<QStringList>(QStringList{program}));
    }

    void setWritesAndRemovesTheAutostartEntry()
    {
        // Turns any warning into a failure, so an error that LoginItem merely logs cannot pass
        // unnoticed here.
        QTest::failOnWarning(QRegularExpression(u".*"_s));
        QCOMPARE(LoginItem::entryPath(), autostartFolder() + u"/vorlune.desktop"_s);
        QVERIFY(!LoginItem::isOn());

        LoginItem::set(true);
        const QString entry = readEntry();
        QCOMPARE(entry, LoginItem::desktopEntry(QCoreApplication::applicationFilePath()));
        QCOMPARE(parseExec(execValue(entry)), std::optional<QStringList>(QStringList{QCoreApplication::applicationFilePath()}));
        QVERIFY(LoginItem::isOn());

        LoginItem::set(true);
        QVERIFY(LoginItem::isOn());
        // Turning it on twice leaves one file. Hidden files are listed too, so a leftover with a
        // leading dot would show.
        QCOMPARE(QDir(autostartFolder()).entryList(QDir::Files | QDir::Hidden), QStringList{u"vorlune.desktop"_s});

        LoginItem::set(false);
        QVERIFY(!QFile::exists(LoginItem::entryPath()));
        QVERIFY(!LoginItem::isOn());
        // Turning off what is already off must stay silent as well, given the rule on warnings
        // above.
        LoginItem::set(false);
        QVERIFY(!LoginItem::isOn());
    }

    // The file exists but reads as off, so set(true) has to change its content and not stop at
    // finding it there.
    void turnsOnAgainAnEntryTheDesktopSwitchedOff()
    {
        writeEntry(u"[Desktop Entry]\nType=Application\nName=Vorlune\nExec=vorlune\nHidden=true\n"_s);
        QVERIFY(!LoginItem::isOn());
        LoginItem::set(true);
        QVERIFY(LoginItem::isOn());
    }

    void entrySwitchedOffByTheDesktop_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("on");
        const QString head = u"[Desktop Entry]\nType=Application\nName=Vorlune\nExec=\"/usr/bin/vorlune\"\n"_s;
        QTest::newRow("ours") << head << true;
        QTest::newRow("hidden") << head + u"Hidden=true\n"_s << false;
        QTest::newRow("hidden, spaced") << head + u"Hidden = true\n"_s << false;
        QTest::newRow("not hidden") << head + u"Hidden=false\n"_s << true;
        QTest::newRow("disabled by GNOME") << head + u"X-GNOME-Autostart-enabled=false\n"_s << false;
        QTest::newRow("enabled by GNOME") << head + u"X-GNOME-Autostart-enabled=true\n"_s << true;
        // Only keys of the [Desktop Entry] group count; the same key after another group's header
        // leaves the entry on.
        QTest::newRow("key of another group") << head + u"[Desktop Action x]\nHidden=true\n"_s << true;
    }

    // The Exec line in these rows names another program than the running test, so isOn does not
    // depend on the command.
    void entrySwitchedOffByTheDesktop()
    {
        QFETCH(QString, entry);
        QFETCH(bool, on);
        writeEntry(entry);
        QCOMPARE(LoginItem::isOn(), on);
    }

    void failureIsOnlyLogged()
    {
        // A file where the autostart folder should be: the entry cannot be written.
        QDir().mkpath(qEnvironmentVariable("XDG_CONFIG_HOME"));
        QFile blocker(autostartFolder());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();

        // Has to come before the call. It also makes the warning compulsory: the test fails if no
        // matching message arrives.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^launch at login: .+"_s));
        LoginItem::set(true);
        QVERIFY(!LoginItem::isOn());
    }

    void entryThatCannotBeRemovedIsLogged()
    {
        // A non-empty folder in the entry's place cannot be removed as a file.
        QVERIFY(QDir().mkpath(LoginItem::entryPath()));
        QFile inside(LoginItem::entryPath() + u"/keep"_s);
        QVERIFY(inside.open(QIODevice::WriteOnly));
        inside.close();

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^launch at login: .+"_s));
        LoginItem::set(false);
        // The file inside must survive, so turning off may not delete a folder with its contents.
        QVERIFY(QFile::exists(inside.fileName()));
    }
};

VORLUNE_TEST_MAIN(LoginItemTest)
#include "tst_loginitem.moc"
