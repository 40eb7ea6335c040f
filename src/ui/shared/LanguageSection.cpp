/*
 * Keeps one titled grid of language tiles in step with the list handed to showTiles(). Cells are
 * matched by language code: those no longer listed go, new ones are created, and the rest are
 * updated in place, so a tile keeps its focus and pressed state through a refresh. The grid is
 * laid out anew only when the order of codes changes. Clicks are passed on with the code, and the
 * section itself decides nothing.
 */
#include "ui/shared/LanguageSection.h"

#include "ui/kit/CenteredGrid.h"
#include "ui/kit/ColorRole.h"
#include "ui/kit/Typography.h"
#include "ui/kit/WidgetSync.h"
#include "ui/shared/LanguageCell.h"

#include <QLabel>
#include <QVBoxLayout>

LanguageSection::LanguageSection(const QString &title, AppModel::LanguageRole role, bool compact, QWidget *parent)
    : QWidget(parent)
    , m_role(role)
    , m_compact(compact)
    , m_empty(new QLabel(this))
{
    setObjectName(role == AppModel::LanguageRole::Speaker ? QStringLiteral("section:speaker")
                                                          : QStringLiteral("section:target"));
    auto *heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("sectionTitle"));
    heading->setTextFormat(Qt::PlainText);
    Typography::apply(heading, compact ? TextStyle::Callout : TextStyle::Title3, QFont::DemiBold);

    m_empty->setObjectName(QStringLiteral("sectionEmpty"));
    m_empty->setTextFormat(Qt::PlainText);
    m_empty->setWordWrap(true);
    Typography::apply(m_empty, TextStyle::Callout);
    ColorRoles::apply(m_empty, ColorRole::Secondary);
    m_empty->hide();

    auto *tiles = new QWidget(this);
    tiles->setObjectName(QStringLiteral("tiles"));
    m_grid = compact ? new CenteredGrid(92, 6, tiles) : new CenteredGrid(128, 8, tiles);

    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(compact ? 6 : 8);
    stack->addWidget(heading);
    stack->addWidget(m_empty);
    stack->addWidget(tiles);
}

// The codes must be distinct: two tiles with one code would share a single cell, which would show
// the later one.
void LanguageSection::showTiles(const QList<Tile> &tiles, const QString &emptyText)
{
    QStringList order;
    for (const Tile &tile : tiles)
        order.append(tile.language.id());

    for (auto it = m_cells.begin(); it != m_cells.end();) {
        if (order.contains(it.key())) {
            ++it;
            continue;
        }
        // Later, not now: the tile may be the one whose click led here.
        LanguageCell *gone = it.value();
        m_grid->removeWidget(gone);
        gone->hide();
        gone->deleteLater();
        // Out of the map at once, though the object lives on until the event loop deletes it: a
        // code that returns before then gets a fresh cell.
        it = m_cells.erase(it);
    }
    for (const Tile &tile : tiles) {
        const QString code = tile.language.id();
        LanguageCell *cell = m_cells.value(code);
        if (!cell) {
            cell = new LanguageCell(tile.language, m_role, m_compact, m_grid->parentWidget());
            connect(cell, &LanguageCell::clicked, this, [this, code] { Q_EMIT clicked(code); });
            m_cells.insert(code, cell);
        }
        cell->showState(tile.on, tile.state, tile.package);
    }
    if (order != m_order) {
        // All are taken out before any is added back, because adding appends: the grid then
        // follows the new order, not a mix of old and new places.
        for (const QString &code : std::as_const(order))
            m_grid->removeWidget(m_cells.value(code));
        for (const QString &code : std::as_const(order))
            m_grid->addWidget(m_cells.value(code));
        m_order = order;
    }

    WidgetSync::setText(m_empty, tiles.isEmpty() ? emptyText : QString());
    WidgetSync::setVisible(m_empty, tiles.isEmpty());
}
