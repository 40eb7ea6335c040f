#include "ui/kit/FormSection.h"

#include "ui/kit/SectionHeader.h"
#include "ui/kit/TextLine.h"
#include "ui/kit/WidgetSync.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {
// The panel's one-pixel outline, drawn as whole pixels inside its rectangle. The style strokes it
// on the rectangle's edge, half outside; at a fractional scale (1.5x) a panel that starts half-way
// into a device pixel is clipped to the next whole one, which drops that outer half and with it
// the top line.
class SectionPanel final : public QFrame {
public:
    explicit SectionPanel(QWidget *parent)
        : QFrame(parent)
    {
        setContentsMargins(1, 1, 1, 1);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QColor line = palette().color(QPalette::Mid);
        const int w = width();
        const int h = height();
        painter.fillRect(0, 0, w, 1, line);
        painter.fillRect(0, h - 1, w, 1, line);
        painter.fillRect(0, 1, 1, h - 2, line);
        painter.fillRect(w - 1, 1, 1, h - 2, line);
    }
};
}

FormSection::FormSection(const QString &header, const QString &footer, QWidget *parent)
    : QWidget(parent)
    , m_panel(new SectionPanel(this))
    , m_rows(new QVBoxLayout(m_panel))
{
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(6);
    if (!header.isEmpty())
        stack->addWidget(SectionHeader::form(this, header));
    m_panel->setObjectName(QStringLiteral("sectionPanel"));
    m_rows->setContentsMargins(12, 10, 12, 10);
    m_rows->setSpacing(8);
    stack->addWidget(m_panel);
    m_footer = textLine(this, QStringLiteral("sectionFooter"), TextStyle::Caption, ColorRole::Secondary);
    stack->addWidget(m_footer);
    setFooter(footer);
}

void FormSection::setFooter(const QString &text)
{
    WidgetSync::setText(m_footer, text);
    WidgetSync::setVisible(m_footer, !text.isEmpty());
}

void FormSection::addRow(QWidget *row, Qt::Alignment alignment)
{
    m_rows->addWidget(row, 0, alignment);
}

void FormSection::addRow(QLayout *row)
{
    m_rows->addLayout(row);
}

QList<QWidget *> FormSection::rows() const
{
    QList<QWidget *> shown;
    for (int i = 0; i < m_rows->count(); ++i) {
        if (QWidget *row = m_rows->itemAt(i)->widget())
            shown.append(row);
    }
    return shown;
}

void FormSection::setRows(const QList<QWidget *> &rows)
{
    if (this->rows() == rows)
        return;
    // Each row shown would lay the whole form out again at once: the panel is laid out once, at
    // the next turn, with all of them.
    m_rows->setEnabled(false);
    // A row shown for the first time starts as wide as the rows are, so that what it holds
    // (shortened or wrapped texts) is laid out once, at its width.
    const int rowWidth = m_rows->contentsRect().width();
    for (QWidget *row : rows) {
        if (row->isHidden() && rowWidth > 0)
            row->resize(rowWidth, row->sizeHint().height());
    }
    WidgetSync::setWidgets(m_rows, rows);
    m_rows->setEnabled(true);
    m_rows->invalidate();
    m_panel->setVisible(!rows.isEmpty());
}
