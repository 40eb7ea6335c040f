#pragma once

#include <QLayout>
#include <QList>

// A flow grid of equal-width cells: as many columns as fit cells of at least minWidth, every
// row (the last, shorter one too) centred. A cell never gets narrower than minWidth: in a
// narrower space the single column overflows both edges equally.
class CenteredGrid : public QLayout {
    Q_OBJECT
public:
    struct Columns {
        int count;
        double cell;
    };

    CenteredGrid(double minWidth, double spacing, QWidget *parent = nullptr);
    ~CenteredGrid() override;

    double minWidth() const { return m_minWidth; }
    double cellSpacing() const { return m_spacing; }

    // Columns and cell width for a width; a width that is not finite counts as the natural one.
    Columns columns(double width) const;
    // The rows' heights for that many columns of that cell width: each row's tallest item.
    QList<int> rowHeights(int columns, double cell) const;
    // The width the grid asks for: three cells of minWidth.
    double naturalWidth() const;

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    QList<QLayoutItem *> shownItems() const;
    int contentHeight(double width) const;
    static void place(QLayoutItem *item, const QRect &cell);

    double m_minWidth;
    double m_spacing;
    QList<QLayoutItem *> m_items;
};
