#pragma once

#include "core/Problem.h"

#include <QLabel>

#include <optional>

// The line that tells what went wrong with the hub: the text as it came, wrapped and never cut;
// grey for a notice (the hub only lacks the operation), red for a failure.
// Hidden while there is no problem; a new one is scrolled into view inside a scrolling pane.
class ProblemLabel final : public QLabel {
    Q_OBJECT
public:
    explicit ProblemLabel(QWidget *parent = nullptr);

    void setProblem(const std::optional<Problem> &problem);
};
