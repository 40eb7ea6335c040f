#pragma once

#include <QWidget>

class QLabel;

// The heading of every first-run step: a large bold title over a wrapping subtitle in the
// secondary colour.
class StepTitle final : public QWidget {
    Q_OBJECT
public:
    StepTitle(const QString &title, const QString &subtitle, QWidget *parent = nullptr);

    QString title() const;
    QString subtitle() const;

private:
    QLabel *m_title;
    QLabel *m_subtitle;
};
