#pragma once

#include <QWidget>

class QLabel;

// One statistics row: the title in the secondary colour, then, pushed to the trailing edge,
// the value (orange when it warns), whose wrapped lines align to the trailing edge. The whole
// row carries the tooltip. Named "statsLine:<title>".
class StatsLine : public QWidget {
    Q_OBJECT
public:
    explicit StatsLine(const QString &title, QWidget *parent = nullptr);

    void setValue(const QString &value, bool warn, const QString &help);

    QString title() const;
    QString value() const;
    bool warns() const { return m_warn; }

private:
    QLabel *m_title;
    QLabel *m_value;
    bool m_warn = false;
};
