/*
 * Runs weston-debug once per read() and turns its text into a list of views, which panel() and
 * windows() then search by description.
 */
#include "WestonScene.h"

#include <QProcess>
#include <QRegularExpression>

bool WestonScene::read()
{
    QProcess debug;
    debug.setProgram(QStringLiteral("weston-debug"));
    debug.setArguments({QStringLiteral("scene-graph")});
    debug.start();
    if (!debug.waitForFinished(60000) || debug.exitStatus() != QProcess::NormalExit || debug.exitCode() != 0)
        return false;
    // "View 0 (role xdg_toplevel, PID 1, surface ID 7, top-level window 'Vorlune' of vorlune, 0x55…):"
    // then, a line later, "position: (0, 32) -> (1030, 833)".
    static const QRegularExpression viewLine(QStringLiteral("^\\s*View \\d+ \\((.*), 0x[0-9a-f]+\\):$"));
    static const QRegularExpression positionLine(
        QStringLiteral("^\\s*position: \\((-?\\d+), (-?\\d+)\\) -> \\((-?\\d+), (-?\\d+)\\)$"));
    // Cleared only after the tool succeeded, so a failed read() keeps the earlier views.
    m_views.clear();
    QString description;
    const QStringList lines = QString::fromUtf8(debug.readAllStandardOutput()).split(u'\n');
    for (const QString &line : lines) {
        if (const QRegularExpressionMatch view = viewLine.match(line); view.hasMatch()) {
            description = view.captured(1);
            continue;
        }
        const QRegularExpressionMatch position = positionLine.match(line);
        if (position.hasMatch() && !description.isEmpty()) {
            const QPoint from(position.captured(1).toInt(), position.captured(2).toInt());
            const QPoint to(position.captured(3).toInt(), position.captured(4).toInt());
            // "(0, 32) -> (1030, 833)" becomes a size of 1030 by 801. The size is computed because
            // QRect's two-point constructor counts the second corner as inside and would come out
            // one larger each way.
            m_views.append({description, QRect(from, QSize(to.x() - from.x(), to.y() - from.y()))});
            // Each heading takes one position; a further one without a new heading is ignored.
            description.clear();
        }
    }
    return true;
}

QRect WestonScene::panel() const
{
    for (const View &view : m_views) {
        if (view.description.contains(QLatin1String("panel for output")))
            return view.rect;
    }
    return {};
}

QList<QRect> WestonScene::windows(const QString &title) const
{
    QList<QRect> found;
    // The closing quote makes the title match to its end: 'Vorlune' does not find 'Vorlune
    // Settings'.
    const QString name = QStringLiteral("top-level window '") + title + u'\'';
    for (const View &view : m_views) {
        if (view.description.contains(name))
            found.append(view.rect);
    }
    return found;
}
