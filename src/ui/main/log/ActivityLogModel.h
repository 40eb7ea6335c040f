#pragma once

#include "engine/LogLine.h"

#include <QAbstractListModel>
#include <QList>

// The engine's log lines as a list, newest first, each in its level's colour: red for "error",
// orange for "warn", secondary otherwise. Lines are inserted and removed as the log moves; the
// list is never reset.
class ActivityLogModel final : public QAbstractListModel {
    Q_OBJECT
public:
    // The colour role's name ("red", "orange", "secondary").
    static constexpr int ColorRoleName = Qt::UserRole + 1;

    explicit ActivityLogModel(QObject *parent = nullptr);

    void setLines(const QList<LogLine> &lines);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<LogLine> m_lines;
};
