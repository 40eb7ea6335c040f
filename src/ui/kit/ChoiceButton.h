#pragma once

#include <QPushButton>

// A flat button that is one choice of several (one voice of a language): a screen reader reads it
// as a radio button, checked while it is the chosen one. What marks it chosen on screen is the
// view's to draw.
class ChoiceButton : public QPushButton {
    Q_OBJECT
public:
    explicit ChoiceButton(QWidget *parent = nullptr);

    void setChosen(bool chosen);
    bool isChosen() const;
};
