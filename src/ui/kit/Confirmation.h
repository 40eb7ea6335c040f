#pragma once

#include <QMessageBox>

// The question asked before an action that cannot be taken back or that costs money: a title, a
// message, the action's button and Cancel. It opens window-modal through open() and is deleted
// when closed. Return and Escape never perform the action (Cancel is the default and the escape
// button, and the action's button does not take Return when focused); a destructive action's
// button reads in red. The box shows the desktop theme's warning icon for a destructive action,
// or no icon, and is at least as wide as its title.
class Confirmation : public QMessageBox {
    Q_OBJECT
public:
    enum class Kind { Destructive, Accept };

    Confirmation(const QString &title, const QString &message, const QString &action, Kind kind, QWidget *parent);

    // Replaces "Cancel" with words of the question's own ("Keep Translating").
    void setCancelText(const QString &text);

    QPushButton *actionButton() const { return m_action; }
    QPushButton *cancelButton() const { return m_cancel; }

Q_SIGNALS:
    // The operator pressed the action's button.
    void confirmed();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QPushButton *m_action;
    QPushButton *m_cancel;
};
