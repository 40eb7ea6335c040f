/*
 * Keeps the table in step with the lists it is given by small row and column changes instead of
 * resets. setLines() settles the columns first, then the header delays, then the lines, since the
 * delays are indexed by target and the cells are built for the current targets. Cells get a
 * revision number when they are built or change, which tells a cache of layouts what is stale.
 * Row, column and cell changes are announced through the matching begin/end calls or dataChanged,
 * so persistent indexes stay on their lines.
 */
#include "ui/main/transcript/TranscriptModel.h"

#include "base/Format.h"
#include "core/OutputLanguage.h"
#include "ui/main/transcript/ChunkRow.h"

#include <QSet>

#include <cmath>

namespace {
// An unknown code gives an empty string, so the header then starts with the space that header()
// puts after the flag.
QString flag(const QString &code)
{
    for (const OutputLanguage &language : OutputLanguage::all()) {
        if (language.id() == code)
            return language.flag();
    }
    return QString();
}
}

TranscriptModel::TranscriptModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

bool TranscriptModel::setLines(const QList<Chunk> &chunks, const QStringList &targets, const QMap<QString, double> &behind)
{
    showTargets(targets);
    showBehind(behind);
    // This tests identity, not content: m_lines holds a share of the last list, so changing the
    // caller's list detaches it and the test fails. An equal list built separately is therefore
    // compared line by line, and true is returned even if nothing differs.
    if (chunks.isSharedWith(m_lines))
        return false;
    m_lines = chunks;
    showChunks(chunks);
    return true;
}

QList<quint64> TranscriptModel::newRevisions(qsizetype count)
{
    QList<quint64> revisions(count);
    // One counter serves the whole table and is never set back. A line that leaves and returns, or
    // a column replaced by another language, thus cannot match a layout cached under the same seq
    // and column.
    for (quint64 &revision : revisions)
        revision = ++m_revisions;
    return revisions;
}

void TranscriptModel::showTargets(const QStringList &targets)
{
    if (targets == m_targets)
        return;
    // A change of targets takes out all language columns and inserts the new ones; column 0 stays
    // throughout. The stored heights are dropped because a row's height depends on the cells it
    // has.
    if (!m_targets.isEmpty()) {
        beginRemoveColumns({}, 1, int(m_targets.size()));
        m_targets.clear();
        m_lags.clear();
        for (Row &held : m_rows) {
            held.cells.resize(1);
            held.revisions.resize(1);
            held.height = RowHeight();
        }
        endRemoveColumns();
    }
    if (targets.isEmpty())
        return;
    beginInsertColumns({}, 1, int(targets.size()));
    m_targets = targets;
    m_lags = QStringList(QList<QString>(targets.size()));
    for (Row &held : m_rows) {
        held.cells = ChunkRow::cells(held.chunk, m_targets);
        held.revisions = newRevisions(held.cells.size());
        held.height = RowHeight();
    }
    endInsertColumns();
}

void TranscriptModel::showBehind(const QMap<QString, double> &behind)
{
    for (int i = 0; i < m_targets.size(); ++i) {
        const auto seconds = behind.constFind(m_targets[i]);
        // Whole seconds, halves away from zero.
        const QString lag = seconds == behind.constEnd()
            ? QString()
            : Format::fixed(std::round(*seconds) + 0.0, 0) + QStringLiteral(" s behind");
        if (lag != m_lags[i]) {
            m_lags[i] = lag;
            Q_EMIT lagChanged(i + 1);
        }
    }
}

TranscriptModel::Row TranscriptModel::row(const Chunk &chunk)
{
    QList<TranscriptCell> cells = ChunkRow::cells(chunk, m_targets);
    QList<quint64> revisions = newRevisions(cells.size());
    return Row{chunk, std::move(cells), std::move(revisions), RowHeight()};
}

void TranscriptModel::showCells(int row, QList<TranscriptCell> &&cells)
{
    Row &held = m_rows[row];
    int first = -1;
    int last = -1;
    // The new cells must match the held ones in number. If columns 1 and 3 change, the signal
    // covers 1 to 3, but column 2 keeps its revision and hence its layout.
    for (int column = 0; column < cells.size(); ++column) {
        if (cells[column] == held.cells[column])
            continue;
        held.cells[column] = std::move(cells[column]);
        held.revisions[column] = ++m_revisions;
        if (first < 0)
            first = column;
        last = column;
    }
    if (first < 0)
        return;
    // Measured again from its cells, of which only the changed ones are laid out anew; until then
    // it keeps its height, so that a row in view is resized at most once.
    held.height.exact = false;
    Q_EMIT dataChanged(index(row, first), index(row, last));
}

void TranscriptModel::showChunks(const QList<Chunk> &given)
{
    // One row per line: should a number come twice, its first (newest) place counts.
    QSet<qint64> wanted;
    wanted.reserve(given.size());
    // These point into the given list, which must stay unchanged until the end of this function.
    QList<const Chunk *> chunks;
    chunks.reserve(given.size());
    for (const Chunk &chunk : given) {
        if (!wanted.contains(chunk.seq)) {
            wanted.insert(chunk.seq);
            chunks << &chunk;
        }
    }

    // Lines that left, from the bottom up, a run of neighbours at a time.
    for (int end = int(m_rows.size()) - 1; end >= 0;) {
        if (wanted.contains(m_rows[end].chunk.seq)) {
            --end;
            continue;
        }
        int first = end;
        while (first > 0 && !wanted.contains(m_rows[first - 1].chunk.seq))
            --first;
        beginRemoveRows({}, first, end);
        m_rows.remove(first, end - first + 1);
        endRemoveRows();
        end = first - 1;
    }

    QSet<qint64> held;
    held.reserve(m_rows.size());
    for (const Row &existing : std::as_const(m_rows))
        held.insert(existing.chunk.seq);

    // At each pass the rows above i already match the wanted lines. Since unwanted rows are gone,
    // the table ends with just the wanted lines in their order.
    for (int i = 0; i < chunks.size();) {
        const Chunk &chunk = *chunks[i];
        if (i < m_rows.size() && m_rows[i].chunk.seq == chunk.seq) {
            Row &existing = m_rows[i];
            if (!(existing.chunk == chunk)) {
                existing.chunk = chunk;
                showCells(i, ChunkRow::cells(chunk, m_targets));
            }
            ++i;
            continue;
        }
        if (held.contains(chunk.seq)) {
            // A held line moved up: bring it here, keeping its row (and what is selected in it).
            const int from = rowOf(chunk.seq);
            beginMoveRows({}, from, from, {}, i);
            m_rows.move(from, i);
            endMoveRows();
            continue; // compared on the next pass
        }
        // Neighbouring new lines go in as one insertion: 12 and 11 arriving above 10 make a single
        // insert of rows 0 to 1.
        int end = i;
        while (end + 1 < chunks.size() && !held.contains(chunks[end + 1]->seq))
            ++end;
        beginInsertRows({}, i, end);
        QList<Row> added;
        added.reserve(end - i + 1);
        for (int k = i; k <= end; ++k)
            added << row(*chunks[k]);
        m_rows.insert(i, added.size(), Row());
        std::move(added.begin(), added.end(), m_rows.begin() + i);
        endInsertRows();
        i = end + 1;
    }
}

int TranscriptModel::rowOf(qint64 seq) const
{
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].chunk.seq == seq)
            return i;
    }
    return -1;
}

int TranscriptModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TranscriptModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_targets.size()) + 1;
}

QVariant TranscriptModel::data(const QModelIndex &index, int role) const
{
    // Column numbers run up to and including the target count, as column 0 is the heard text.
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() > m_targets.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return cell(index.row(), index.column()).body.text;
    case SeqRole:
        return m_rows[index.row()].chunk.seq;
    default:
        return {};
    }
}

TranscriptModel::Header TranscriptModel::header(int column) const
{
    if (column == 0)
        return {QStringLiteral("Original"), QStringLiteral("as spoken"), QString()};
    const QString &code = m_targets[column - 1];
    return {flag(code) + QLatin1Char(' ') + OutputLanguage::name(code), OutputLanguage::native(code), m_lags[column - 1]};
}

QVariant TranscriptModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section > m_targets.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return header(section).title;
    case DetailRole:
        return header(section).detail;
    case LagRole:
        return header(section).lag;
    default:
        return {};
    }
}

Qt::ItemFlags TranscriptModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // "Editable" only opens a read-only text field in which part of the text can be selected.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}
