/*
 * Turns the engine's state into a visible or hidden strip. follow() passes the present state and
 * later changes to setFailure(), which sets the text and the visibility; the two buttons only emit
 * signals, and follow() connects those to the model's restart and the engine's log. The hidden
 * flag doubles as the record that there is no failure, so message() reads it before the label.
 */
#include "ui/kit/EngineFailedBanner.h"

#include "core/AppModel.h"
#include "ui/kit/ColorRole.h"
#include "ui/kit/Symbol.h"
#include "ui/kit/Typography.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

EngineFailedBanner::EngineFailedBanner(QWidget *parent)
    : QWidget(parent)
    , m_message(new QLabel(this))
{
    setObjectName(QStringLiteral("engineFailedBanner"));
    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("symbol"));
    icon->setPixmap(Symbol::pixmap(QStringLiteral("exclamationmark.triangle.fill"), ColorRole::Red, 16, devicePixelRatioF()));
    ColorRoles::apply(icon, ColorRole::Red);

    m_message->setObjectName(QStringLiteral("message"));
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    Typography::apply(m_message, TextStyle::Body);

    auto *restart = new QPushButton(QStringLiteral("Restart engine"), this);
    restart->setObjectName(QStringLiteral("restartEngine"));
    auto *showLog = new QPushButton(QStringLiteral("Show log"), this);
    showLog->setObjectName(QStringLiteral("showLog"));
    connect(restart, &QPushButton::clicked, this, &EngineFailedBanner::restartRequested);
    connect(showLog, &QPushButton::clicked, this, &EngineFailedBanner::showLogRequested);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(12);
    row->addWidget(icon, 0, Qt::AlignVCenter);
    // The message takes all the spare width and wraps in it, while the icon and buttons keep their
    // own.
    row->addWidget(m_message, 1);
    row->addWidget(restart, 0, Qt::AlignVCenter);
    row->addWidget(showLog, 0, Qt::AlignVCenter);
    setVisible(false);
}

void EngineFailedBanner::setFailure(const std::optional<QString> &message)
{
    if (message && m_message->text() != *message)
        m_message->setText(*message);
    // Equal values mean a mismatch: hidden (true) with a message (true) must show, shown (false)
    // without one (false) must hide. isHidden() is the banner's own flag, so this also works
    // before its window is on screen.
    if (isHidden() == message.has_value())
        setVisible(message.has_value());
}

// Call it once for a banner: every call adds connections, so after a second one a click would ask
// for two restarts.
void EngineFailedBanner::follow(AppModel *model)
{
    const auto show = [this, model] {
        const Engine::State &state = model->engine()->state();
        setFailure(state.kind() == Engine::State::Failed ? std::optional<QString>(state.message()) : std::nullopt);
    };
    connect(model->engine(), &Engine::stateChanged, this, show);
    connect(this, &EngineFailedBanner::restartRequested, model, &AppModel::restartEngine);
    connect(this, &EngineFailedBanner::showLogRequested, this, [] { Engine::revealLog(); });
    // The signal reports later changes only; a failure that is already there is shown here.
    show();
}

QString EngineFailedBanner::message() const
{
    return isHidden() ? QString() : m_message->text();
}

void EngineFailedBanner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QColor background = ColorRoles::color(ColorRole::Red);
    background.setAlphaF(0.12f);
    painter.fillRect(rect(), background);
}
