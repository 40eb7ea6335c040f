/*
 * Covers a window with a translucent child widget, disables the widgets beneath it and embeds the
 * question dialog in the middle. Event filters on the window and the question keep the sheet as
 * large as the window and the question centred. When the question finishes, the sheet closes and
 * is deleted, and its destructor enables the widgets again and then returns the focus.
 */
#include "ui/kit/Sheet.h"

#include <QDialog>
#include <QEvent>
#include <QPainter>
#include <QPushButton>

Sheet *Sheet::open(QWidget *window, QDialog *question)
{
    return new Sheet(window, question);
}

Sheet::Sheet(QWidget *window, QDialog *question)
    : QWidget(window)
    , m_question(question)
    , m_focus(window->focusWidget())
{
    setObjectName(QStringLiteral("sheet"));
    setAttribute(Qt::WA_DeleteOnClose);
    // The rest of the window is out of reach while the question is open: no click or key gets there.
    for (QWidget *child : window->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        // Only widgets disabled here are recorded, so one that was already disabled stays so after
        // the sheet closes.
        if (child != this && child->isEnabled() && !child->isWindow()) {
            child->setEnabled(false);
            m_disabled.append(child);
        }
    }
    question->setWindowModality(Qt::NonModal);
    // Qt::Widget drops the dialog's window flags, so it becomes a plain child, placed within the
    // sheet and deleted with it.
    question->setParent(this, Qt::Widget);
    question->setAutoFillBackground(true);
    connect(question, &QObject::destroyed, this, &QObject::deleteLater);
    connect(question, &QDialog::finished, this, &QWidget::close);
    window->installEventFilter(this);
    question->installEventFilter(this);
    setGeometry(window->rect());
    show();
    raise();
    question->show();
    centre();
    // The keys go to the question: its default button, as in a window of its own.
    QWidget *focus = question;
    for (QPushButton *button : question->findChildren<QPushButton *>()) {
        if (button->isDefault())
            focus = button;
    }
    focus->setFocus(Qt::OtherFocusReason);
}

Sheet::~Sheet()
{
    for (const QPointer<QWidget> &child : std::as_const(m_disabled)) {
        if (child)
            child->setEnabled(true);
    }
    // Comes after the re-enabling, as a disabled widget cannot take the focus.
    if (m_focus)
        m_focus->setFocus(Qt::OtherFocusReason);
}

bool Sheet::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize) {
        if (watched == parentWidget())
            setGeometry(parentWidget()->rect());
        else if (watched == m_question)
            centre();
    }
    return QWidget::eventFilter(watched, event);
}

void Sheet::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QColor shade = palette().color(QPalette::Shadow);
    shade.setAlphaF(0.35);
    painter.fillRect(rect(), shade);
}

void Sheet::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    centre();
}

void Sheet::centre()
{
    if (!m_question)
        return;
    // In an 800 by 600 sheet a 400 by 200 question goes to (200, 200); a larger one is asked to
    // shrink to the sheet's size.
    const QSize size = m_question->size().boundedTo(this->size());
    m_question->setGeometry(QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size));
}
