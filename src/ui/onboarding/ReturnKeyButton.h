#pragma once

#include <QObject>
#include <QPointer>

class QAbstractButton;
class QWidget;

// Makes a button the default action (Return, Enter) of the widgets inside `scope`: Return clicks
// it while it is shown and enabled. A text field's Return stays the field's own: a field that
// handles Return itself never also presses the button.
class ReturnKeyButton final : public QObject {
    Q_OBJECT
public:
    ReturnKeyButton(QWidget *scope, QAbstractButton *button);

    void setButton(QAbstractButton *button);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QAbstractButton> m_button;
};
