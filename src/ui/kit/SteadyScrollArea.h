#pragma once

#include <QPointer>
#include <QScrollArea>

// A scroll area that does not move under the operator's hand. Qt hands the focus of a control
// that is disabled or hidden while it has it (a pressed button going busy, a row giving way) to
// the next control, and a scroll area then scrolls that one into view: the pane jumps, and the
// next click lands on whatever came under the pointer. Here the focus stays with the area itself,
// which scrolls nothing and shows a focus ring; the control takes the focus back when it can
// again, and Tab moves on from the control's place. The area is no Tab stop of its own: Tab goes
// to the controls it holds.
class SteadyScrollArea : public QScrollArea {
    Q_OBJECT
public:
    explicit SteadyScrollArea(QWidget *parent = nullptr);

    // The control the area holds the focus for, while it does.
    QWidget *heldFor() const;

protected:
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_heldFor;
};
