#pragma once

#include "core/AppModel.h"
#include "core/OutputLanguage.h"
#include "engine/PackageStatus.h"

#include <QList>
#include <QMap>
#include <QWidget>

#include <optional>

class CenteredGrid;
class LanguageCell;
class QLabel;

// One side of the language selector: its title, a line saying why it is empty, and a centred
// grid of language tiles. Tiles are kept by language code, so a refresh moves and updates them
// in place. Named "section:<speaker|target>".
class LanguageSection : public QWidget {
    Q_OBJECT
public:
    struct Tile {
        OutputLanguage language;
        bool on = false;
        std::optional<PackageState> state; // as AppModel::packageState() gives it
        std::optional<PackageStatus> package;
    };

    LanguageSection(const QString &title, AppModel::LanguageRole role, bool compact, QWidget *parent = nullptr);

    // The tiles in this order; `emptyText` is shown when there are none.
    void showTiles(const QList<Tile> &tiles, const QString &emptyText);
    // The tile of a code, or null when it is not shown.
    LanguageCell *cell(const QString &code) const { return m_cells.value(code); }
    QStringList codes() const { return m_order; }

Q_SIGNALS:
    void clicked(const QString &code);

private:
    AppModel::LanguageRole m_role;
    bool m_compact;
    QLabel *m_empty;
    CenteredGrid *m_grid;
    QMap<QString, LanguageCell *> m_cells;
    QStringList m_order;
};
