#include "ui/kit/Confirmation.h"

#include "ui/kit/ColorRole.h"

#include <QIcon>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QStyle>

#include <algorithm>

namespace {
// Room beside a window's title for the buttons and margins the desktop draws around it.
const int titleBarRoom = 140;
}

Confirmation::Confirmation(const QString &title, const QString &message, const QString &action, Kind kind, QWidget *parent)
    : QMessageBox(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::WindowModal);
    setWindowTitle(title);
    setTextFormat(Qt::PlainText);
    setText(message);
    // Qt's own warning picture stands in when the theme has none; the box then shows none.
    const QIcon warning = QIcon::fromTheme(QStringLiteral("dialog-warning"));
    if (kind == Kind::Destructive && !warning.isNull()) {
        const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
        setIconPixmap(warning.pixmap(size, size));
    }

    m_action = addButton(action, kind == Kind::Destructive ? QMessageBox::DestructiveRole : QMessageBox::AcceptRole);
    m_action->setObjectName(QStringLiteral("confirmAction"));
    m_action->setAutoDefault(false);
    if (kind == Kind::Destructive)
        ColorRoles::apply(m_action, ColorRole::Red);
    m_cancel = addButton(QMessageBox::Cancel);
    m_cancel->setObjectName(QStringLiteral("cancel"));
    setDefaultButton(m_cancel);
    setEscapeButton(m_cancel);

    connect(this, &QMessageBox::buttonClicked, this, [this](QAbstractButton *clicked) {
        if (clicked == m_action)
            Q_EMIT confirmed();
    });
}

void Confirmation::setCancelText(const QString &text)
{
    m_cancel->setText(text);
}

void Confirmation::showEvent(QShowEvent *event)
{
    // The box gives itself a fixed size for its texts when shown; it is then widened, if need be,
    // to its title's width, with the height its wrapped texts take at that width.
    QMessageBox::showEvent(event);
    const int titleWidth = QFontMetrics(font()).horizontalAdvance(windowTitle()) + titleBarRoom;
    if (width() < titleWidth && layout())
        setFixedSize(titleWidth, std::max(height(), layout()->totalHeightForWidth(titleWidth)));
}
