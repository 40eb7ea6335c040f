#pragma once

#include <QWidget>

class QLabel;
class QLayout;
class QVBoxLayout;

// A titled card of the main window's left column: the title upper-cased in small secondary
// letters, then the content, 10 px apart. It draws no frame or background of its own.
class SectionCard : public QWidget {
    Q_OBJECT
public:
    explicit SectionCard(const QString &title, QWidget *parent = nullptr);

    QString title() const;
    // Appends to the card's content, below what is already there.
    void addWidget(QWidget *widget);
    void addLayout(QLayout *layout);

private:
    QVBoxLayout *m_stack;
    QLabel *m_title;
};
