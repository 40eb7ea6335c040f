#pragma once

#include <QList>
#include <QWidget>

class QFrame;
class QLabel;
class QVBoxLayout;

// One section of a settings form in the grouped style: an optional header, the rows on an outlined
// panel, and an optional footer in small grey letters.
class FormSection : public QWidget {
    Q_OBJECT
public:
    explicit FormSection(const QString &header, const QString &footer = QString(), QWidget *parent = nullptr);

    // Appends a row to the panel.
    void addRow(QWidget *row, Qt::Alignment alignment = {});
    void addRow(QLayout *row);
    // The panel holds exactly these rows, in this order (a row may come from another section);
    // rows it held before and not listed are hidden, never deleted. An empty panel is hidden.
    void setRows(const QList<QWidget *> &rows);
    // The panel's row widgets, in order.
    QList<QWidget *> rows() const;
    // Replaces the footer; an empty text hides it.
    void setFooter(const QString &text);
    QLabel *footer() const { return m_footer; }

private:
    QFrame *m_panel;
    QVBoxLayout *m_rows;
    QLabel *m_footer;
};
