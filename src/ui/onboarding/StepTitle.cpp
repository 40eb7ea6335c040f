/*
 * Stacks two word-wrapping labels and reads the texts back from them, so the labels are the only
 * place the texts are kept.
 */
#include "ui/onboarding/StepTitle.h"

#include "ui/kit/ColorRole.h"
#include "ui/kit/Typography.h"

#include <QLabel>
#include <QVBoxLayout>

StepTitle::StepTitle(const QString &title, const QString &subtitle, QWidget *parent)
    : QWidget(parent)
    , m_title(new QLabel(title, this))
    , m_subtitle(new QLabel(subtitle, this))
{
    setObjectName(QStringLiteral("stepTitle"));
    m_title->setObjectName(QStringLiteral("title"));
    // Plain text keeps Qt from taking characters such as "<" in a title for markup.
    m_title->setTextFormat(Qt::PlainText);
    m_title->setWordWrap(true);
    Typography::apply(m_title, TextStyle::LargeTitle, QFont::Bold);
    m_subtitle->setObjectName(QStringLiteral("subtitle"));
    m_subtitle->setTextFormat(Qt::PlainText);
    m_subtitle->setWordWrap(true);
    Typography::apply(m_subtitle, TextStyle::Body);
    ColorRoles::apply(m_subtitle, ColorRole::Secondary);

    auto *column = new QVBoxLayout(this);
    // The 8 pixels below add to the parent layout's spacing: in a column spaced by 16, the next
    // widget starts 24 below the subtitle.
    column->setContentsMargins(0, 0, 0, 8);
    column->setSpacing(6);
    column->addWidget(m_title);
    column->addWidget(m_subtitle);
}

QString StepTitle::title() const
{
    return m_title->text();
}

QString StepTitle::subtitle() const
{
    return m_subtitle->text();
}
