/*
 * Lays out one language as a line of the list: a wide button with flag and name, the badge, the
 * package action and a chevron. The wide button and the chevron both emit opened(), and the
 * receiver decides what opening means. The row does not listen to the engine, so whoever holds it
 * must call refresh() when packages change.
 */
#include "ui/settings/languages/LanguageRow.h"

#include "core/AppModel.h"
#include "ui/kit/Symbol.h"
#include "ui/kit/Typography.h"
#include "ui/settings/languages/LanguageAction.h"
#include "ui/shared/PackageBadge.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

LanguageRow::LanguageRow(AppModel *model, const OutputLanguage &language, std::function<void()> remove, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_language(language)
    , m_badge(new PackageBadge(this))
    , m_action(new LanguageAction(model, language, std::move(remove), this))
{
    setObjectName(QStringLiteral("languageRow:") + language.id());

    // The whole label area opens the page: a flat button holding the flag, the name and the space after them.
    auto *open = new QPushButton(this);
    open->setObjectName(QStringLiteral("open"));
    open->setFlat(true);
    open->setCursor(Qt::PointingHandCursor);
    open->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The button has no text of its own, only labels laid inside it, so assistive tools need the
    // name set here.
    open->setAccessibleName(language.name());
    auto *flag = new QLabel(language.flag(), open);
    flag->setObjectName(QStringLiteral("flag"));
    Typography::apply(flag, TextStyle::Title3);
    auto *name = new QLabel(language.name(), open);
    name->setObjectName(QStringLiteral("name"));
    name->setTextFormat(Qt::PlainText);
    auto *label = new QHBoxLayout(open);
    label->setContentsMargins(0, 0, 0, 0);
    label->addWidget(flag);
    label->addWidget(name);
    label->addStretch(1);
    // Lets the mouse reach the button beneath, so the flag and the name belong to its click area.
    for (QLabel *part : {flag, name})
        part->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto *chevron = new QToolButton(this);
    chevron->setObjectName(QStringLiteral("chevron"));
    chevron->setAutoRaise(true);
    chevron->setIcon(Symbol::icon(QStringLiteral("chevron.right"), ColorRole::Tertiary, 14));
    chevron->setToolTip(QStringLiteral("Choose its voice"));
    chevron->setAccessibleName(QStringLiteral("Choose the voice of ") + language.name());

    m_badge->setObjectName(QStringLiteral("badge"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    // The stretch hands the spare width to the button and keeps the other parts at the right edge.
    row->addWidget(open, 1);
    row->addWidget(m_badge, 0, Qt::AlignVCenter);
    row->addWidget(m_action, 0, Qt::AlignVCenter);
    row->addWidget(chevron, 0, Qt::AlignVCenter);

    connect(open, &QPushButton::clicked, this, &LanguageRow::opened);
    connect(chevron, &QToolButton::clicked, this, &LanguageRow::opened);
    refresh();
}

void LanguageRow::refresh()
{
    // Only the badge needs this: m_action follows packagesChanged itself.
    m_badge->setPackage(m_model->package(m_language.id()), m_language.sizeMB());
}
