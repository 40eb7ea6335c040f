#pragma once

#include <QWidget>

#include <memory>
#include <vector>

class QWidgetItemV2;

// Widgets one under the other, each at its height for the column's width, placed by the column
// itself rather than by a layout. In a box layout a label whose text changes, or a line that shows
// or hides, lays out every box above it up to the window again; here it asks only the column,
// which asks the layouts above for room only when its own height changes. For blocks whose
// texts change with every status. The column's width is its container's to decide.
class SteadyColumn final : public QWidget {
    Q_OBJECT
public:
    explicit SteadyColumn(int spacing, QWidget *parent = nullptr);
    ~SteadyColumn() override;

    // As a box layout's: the column becomes the widget's parent and shows it, unless it was
    // hidden on purpose. Inserting a widget the column holds moves it; a widget deleted or given
    // another parent leaves the column.
    void addWidget(QWidget *widget);
    void insertWidget(int index, QWidget *widget);
    int indexOf(const QWidget *widget) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Also called from a child's destructor, when it is no longer a widget.
    void forget(const QObject *child);
    // Places the widgets; tells the layouts above when the column's height must change.
    void settle();
    void place();

    // Each widget's sizes are kept until the widget says they changed.
    std::vector<std::unique_ptr<QWidgetItemV2>> m_items;
    int m_spacing;
};
