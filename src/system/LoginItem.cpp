#include "system/LoginItem.h"

#include "base/WholeFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>
#include <QStringList>

#include <optional>

namespace {

// One argument of an Exec key, quoted for its command line and then escaped as a
// string value, as the freedesktop Desktop Entry standard orders the two.
QString execArgument(const QString &argument)
{
    QString quoted(QLatin1Char('"'));
    for (const QChar c : argument) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted.append(u'\\');
        else if (c == u'%')
            quoted.append(u'%'); // a literal percent is "%%", never a field code
        quoted.append(c);
    }
    quoted.append(u'"');

    QString value;
    for (const QChar c : quoted) {
        switch (c.unicode()) {
        case '\\':
            value.append(u"\\\\");
            break;
        case '\n':
            value.append(u"\\n");
            break;
        case '\t':
            value.append(u"\\t");
            break;
        case '\r':
            value.append(u"\\r");
            break;
        default:
            value.append(c);
        }
    }
    return value;
}

// The value of a key in the [Desktop Entry] group, or nothing.
std::optional<QString> entryValue(const QString &text, const QString &key)
{
    bool inGroup = false;
    for (const QString &line : text.split(u'\n')) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(u'[')) {
            inGroup = trimmed == u"[Desktop Entry]";
            continue;
        }
        if (!inGroup)
            continue;
        const qsizetype equals = trimmed.indexOf(u'=');
        if (equals > 0 && trimmed.left(equals).trimmed() == key)
            return trimmed.mid(equals + 1).trimmed();
    }
    return std::nullopt;
}

void logFailure(const QString &error)
{
    qWarning().noquote() << QStringLiteral("launch at login: ") + error;
}

void install()
{
    if (const std::optional<QString> failure = WholeFile::write(
            LoginItem::entryPath(), LoginItem::desktopEntry(QCoreApplication::applicationFilePath()).toUtf8()))
        logFailure(*failure);
}

void uninstall()
{
    QFile file(LoginItem::entryPath());
    if (file.exists() && !file.remove())
        logFailure(file.errorString());
}

}

void LoginItem::set(bool on)
{
    if (on)
        install();
    else
        uninstall();
}

bool LoginItem::isOn()
{
    QFile file(entryPath());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QString text = QString::fromUtf8(file.readAll());
    // Desktops switch an entry off in place instead of removing it.
    return entryValue(text, QStringLiteral("Hidden")) != QStringLiteral("true")
        && entryValue(text, QStringLiteral("X-GNOME-Autostart-enabled")) != QStringLiteral("false");
}

QString LoginItem::entryPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/autostart/vorlune.desktop");
}

QString LoginItem::desktopEntry(const QString &program)
{
    return QStringLiteral("[Desktop Entry]\nType=Application\nName=Vorlune\nExec=") + execArgument(program)
        + QStringLiteral("\n");
}
