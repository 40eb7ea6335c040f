#pragma once

#include <QLabel>

#include <optional>

// The line that tells what went wrong with the hub: the text as it came, wrapped and never cut;
// grey when the hub only lacks the operation ("Available after the next update."), red otherwise.
// Hidden while there is no problem; a new one is scrolled into view inside a scrolling pane.
class ProblemLabel final : public QLabel {
    Q_OBJECT
public:
    explicit ProblemLabel(QWidget *parent = nullptr);

    void setProblem(const std::optional<QString> &problem);
};
