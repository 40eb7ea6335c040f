#pragma once

#include <QIcon>
#include <QWidget>

class ElidedLabel;
class QLabel;
class QPushButton;
class QToolButton;

// One address of the congregation: the address (selectable, ended with "…" when the row is too
// narrow for it), the "Main" badge, and for the others "Make main" and a remove button.
class EmailRow final : public QWidget {
    Q_OBJECT
public:
    // `removeIcon` is shared by the rows of one list.
    EmailRow(const QString &address, const QIcon &removeIcon, QWidget *parent);

    void present(bool main, bool enabled);

Q_SIGNALS:
    void makeMainClicked();
    void removeClicked();

private:
    QLabel *badge();

    QLabel *m_badge = nullptr;
    QPushButton *m_makeMain;
    QToolButton *m_remove;
};
