#pragma once

#include <QAbstractButton>

class QLabel;

// A large choice as a card: a symbol, a title over a wrapping subtitle, and a trailing check mark
// once chosen (a chevron before). The whole rounded card takes the clicks.
class ChoiceCard final : public QAbstractButton {
    Q_OBJECT
public:
    ChoiceCard(const QString &symbol, const QString &title, const QString &subtitle, QWidget *parent = nullptr);

    void setChosen(bool chosen);
    bool chosen() const { return m_chosen; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_trailing;
    bool m_chosen = false;
};
