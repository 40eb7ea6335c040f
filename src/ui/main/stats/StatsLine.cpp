/*
 * Lays out a fixed title and a changeable value side by side; setValue() replaces text, colour and
 * tooltip together, so one call leaves nothing of the previous figure's state.
 */
#include "ui/main/stats/StatsLine.h"

#include "ui/kit/ColorRole.h"
#include "ui/kit/Typography.h"
#include "ui/kit/WidgetSync.h"

#include <QHBoxLayout>
#include <QLabel>

StatsLine::StatsLine(const QString &title, QWidget *parent)
    : QWidget(parent)
    , m_title(new QLabel(title, this))
    , m_value(new QLabel(this))
{
    setObjectName(QStringLiteral("statsLine:") + title);
    m_title->setObjectName(QStringLiteral("title"));
    m_value->setObjectName(QStringLiteral("value"));
    for (QLabel *label : {m_title, m_value}) {
        // Both texts are shown literally, so a value containing markup characters is not
        // interpreted.
        label->setTextFormat(Qt::PlainText);
        Typography::apply(label, TextStyle::Callout);
    }
    ColorRoles::apply(m_title, ColorRole::Secondary);
    ColorRoles::apply(m_value, ColorRole::Primary);
    m_value->setWordWrap(true);
    m_value->setAlignment(Qt::AlignRight | Qt::AlignTop);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // The value takes the room left beside the title, at least 8 px away, and keeps to its trailing edge.
    m_title->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    m_value->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    row->addWidget(m_title, 0, Qt::AlignTop);
    row->addWidget(m_value, 1);
}

void StatsLine::setValue(const QString &value, bool warn, const QString &help)
{
    WidgetSync::setText(m_value, value);
    // Kept apart from the colour so that warns() can answer without reading the label's styling.
    m_warn = warn;
    // The ordinary colour is put back explicitly, or a row that once warned would stay orange.
    ColorRoles::apply(m_value, warn ? ColorRole::Orange : ColorRole::Primary);
    WidgetSync::setToolTip(this, help);
}

QString StatsLine::title() const
{
    return m_title->text();
}

QString StatsLine::value() const
{
    return m_value->text();
}
