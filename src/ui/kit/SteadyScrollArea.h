#pragma once

#include <QScrollArea>

// A scroll area that does not move under the operator's hand. Qt hands the focus of a control
// that is disabled or hidden while it has it (a pressed button going busy, a row giving way) to
// the next control, and a scroll area then scrolls that one into view: the pane jumps, and the
// next click lands on whatever came under the pointer. Here the focus stays with the area itself,
// which scrolls nothing; Tab still moves on from there.
class SteadyScrollArea : public QScrollArea {
    Q_OBJECT
public:
    explicit SteadyScrollArea(QWidget *parent = nullptr);

protected:
    bool focusNextPrevChild(bool next) override;
};
