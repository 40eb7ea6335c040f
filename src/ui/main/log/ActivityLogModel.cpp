/*
 * Turns each new list of log lines into row removals and insertions, matching lines by id, so a
 * view keeps its selection and scroll position. setLines removes what left before it inserts what
 * is new, because the insertion step counts on every held line also being in the given list.
 * data() answers from the stored lines alone.
 */
#include "ui/main/log/ActivityLogModel.h"

#include "ui/kit/ColorRole.h"
#include "ui/kit/WidgetSync.h"

#include <QBrush>
#include <QSet>

namespace {
ColorRole levelRole(LogLevel level)
{
    switch (level) {
    case LogLevel::Error:
        return ColorRole::Red;
    case LogLevel::Warning:
        return ColorRole::Orange;
    case LogLevel::Other:
        break;
    }
    return ColorRole::Secondary;
}
}

ActivityLogModel::ActivityLogModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void ActivityLogModel::setLines(const QList<LogLine> &lines)
{
    QSet<QUuid> wanted;
    wanted.reserve(lines.size());
    for (const LogLine &line : lines)
        wanted.insert(line.id);

    // Lines that left (the oldest, past the cap, or all of them when the log starts over).
    for (int end = int(m_lines.size()) - 1; end >= 0;) {
        // The walk goes from the bottom up, so a removal leaves the indexes still to be visited
        // valid.
        if (wanted.contains(m_lines[end].id)) {
            --end;
            continue;
        }
        int first = end;
        while (first > 0 && !wanted.contains(m_lines[first - 1].id))
            --first;
        // Neighbouring lines leave as one run. With A B C D held and only A and B wanted, end is 3
        // and first is 2, so rows 2 to 3 go in one step and the walk goes on at 1.
        beginRemoveRows({}, first, end);
        m_lines.remove(first, end - first + 1);
        endRemoveRows();
        end = first - 1;
    }

    // New lines arrive at the top; the lines held keep their order.
    QSet<QUuid> held;
    held.reserve(m_lines.size());
    for (const LogLine &line : std::as_const(m_lines))
        held.insert(line.id);
    // Rows before i already match the given list, so i serves as the index in both. With B C held
    // and N M B C given, rows 0 to 1 are inserted and i moves to 2.
    for (int i = 0; i < lines.size();) {
        if (held.contains(lines[i].id)) {
            ++i;
            continue;
        }
        int end = i;
        while (end + 1 < lines.size() && !held.contains(lines[end + 1].id))
            ++end;
        beginInsertRows({}, i, end);
        // Blank lines make the room and are filled before endInsertRows, so views that react to it
        // read the finished rows.
        m_lines.insert(i, end - i + 1, LogLine());
        std::copy(lines.begin() + i, lines.begin() + end + 1, m_lines.begin() + i);
        endInsertRows();
        i = end + 1;
    }
}

int ActivityLogModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a row of this flat list and has no children.
    return parent.isValid() ? 0 : int(m_lines.size());
}

QVariant ActivityLogModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_lines.size())
        return {};
    const LogLine &line = m_lines[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        return line.text;
    case Qt::ToolTipRole:
        return plainToolTip(line.text);
    case Qt::ForegroundRole:
        return QBrush(ColorRoles::color(levelRole(line.level)));
    case ColorRoleName:
        return ColorRoles::name(levelRole(line.level));
    default:
        return {};
    }
}
