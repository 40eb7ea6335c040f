#pragma once

#include "core/Check.h"

#include <QWidget>

class ActivitySpinner;
class QLabel;
class QPushButton;

// One readiness row: the state's icon (a spinner while pending), the title, the detail below it
// when there is one, and the row's fix as a button when it offers one. Named "checkRow:<id>".
class CheckRow : public QWidget {
    Q_OBJECT
public:
    explicit CheckRow(const Check &check, QWidget *parent = nullptr);
    // The row of a check not known yet: pending, without a title, until setCheck().
    explicit CheckRow(const QString &id, QWidget *parent = nullptr);

    // Shows another state of the same row; only what changed is rewritten, so a running
    // spinner keeps turning and a pressed button keeps its place.
    void setCheck(const Check &check);

    QString id() const { return m_id; }
    Check::State state() const { return m_state; }

    // The symbol shown for a state; none for pending, which shows a spinner.
    static QString symbol(Check::State state);

private:
    void showState(Check::State state);

    QString m_id;
    Check::State m_state;
    std::function<void()> m_run;
    QLabel *m_icon;
    ActivitySpinner *m_spinner;
    QLabel *m_title;
    QLabel *m_detail;
    QPushButton *m_button;
};
