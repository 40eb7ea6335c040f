/*
 * Draws one button with two faces and turns a press into a start or a stop. refresh() reads the
 * model and sets face, enabled state and tooltip; it runs at construction, when the start
 * operation turns busy or idle, and when the owner calls it. A press starts the meeting through
 * m_start, or opens a confirmation whose acceptance launches the stop coroutine.
 */
#include "ui/main/topbar/StartButton.h"

#include "core/AppModel.h"
#include "ui/kit/ColorRole.h"
#include "ui/kit/Symbol.h"
#include "ui/kit/Typography.h"
#include "ui/kit/ViewOperation.h"

#include <QCoro/QCoroTask>

namespace {
// A free coroutine rather than a coroutine lambda: the pointer is a parameter, so it lives in the
// coroutine's frame and outlasts the dialog whose signal started it.
QCoro::Task<> stopMeeting(AppModel *model)
{
    co_await model->stopMeeting();
}
}

StartButton::StartButton(AppModel *model, QWidget *parent)
    : QPushButton(parent)
    , m_model(model)
    , m_start(new ViewOperation(this))
{
    setObjectName(QStringLiteral("startButton"));
    setFont(Typography::font(TextStyle::Title3, QFont::DemiBold));
    setMinimumSize(170, 34);
    setIconSize(QSize(16, 16));
    connect(this, &QPushButton::clicked, this, &StartButton::press);
    connect(m_start, &ViewOperation::busyChanged, this, &StartButton::refresh);
    refresh();
}

void StartButton::refresh()
{
    const bool running = m_model->meetingRunning();
    // The readiness list matters only before a meeting; it is costly to build on every status.
    const std::optional<QString> refusal = running ? std::nullopt : m_model->startRefusal();
    const bool blocked = refusal.has_value();
    // m_runningFace starts empty, which differs from both values, so the first call paints the
    // face. Later calls rebuild text, icon and palette only when the meeting starts or stops.
    if (m_runningFace != running) {
        m_runningFace = running;
        const ColorRole tint = running ? ColorRole::Red : ColorRole::Green;
        setText(running ? QStringLiteral("Stop meeting") : QStringLiteral("Start meeting"));
        setIcon(Symbol::icon(running ? QStringLiteral("stop.fill") : QStringLiteral("play.fill"), ColorRole::White, 16));
        QPalette colours = palette();
        const QColor colour = ColorRoles::color(tint);
        colours.setColor(QPalette::Button, colour);
        colours.setColor(QPalette::ButtonText, Qt::white);
        // Disabled: the tint faded towards the window, so it plainly cannot be pressed.
        const QColor window = colours.color(QPalette::Window);
        // Each channel is 45% tint and 55% window: a tint channel of 0.2 on a window of 1.0 gives
        // 0.09 + 0.55 = 0.64.
        colours.setColor(QPalette::Disabled, QPalette::Button,
                         QColor::fromRgbF(0.45f * colour.redF() + 0.55f * window.redF(),
                                          0.45f * colour.greenF() + 0.55f * window.greenF(),
                                          0.45f * colour.blueF() + 0.55f * window.blueF()));
        colours.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(255, 255, 255, 220));
        setPalette(colours);
        setProperty("colorRole", ColorRoles::name(tint));
    }
    // busyChanged leads back here, so the button locks as a start begins and unlocks once it ends,
    // unless a refusal stands.
    const bool enabled = !m_start->busy() && !blocked;
    if (isEnabled() != enabled)
        setEnabled(enabled);
    const QString tip = refusal.value_or(QString());
    if (toolTip() != tip)
        setToolTip(tip);
}

void StartButton::press()
{
    if (m_model->meetingRunning()) {
        confirmStop();
        return;
    }
    // The engine's refusal is the model's message, shown in the sidebar.
    m_start->start([model = m_model]() -> QCoro::Task<std::optional<Problem>> {
        co_await model->startMeeting();
        co_return std::nullopt;
    });
}

bool StartButton::busy() const
{
    return m_start->busy();
}

void StartButton::confirmStop()
{
    // m_confirmStop is a QPointer and turns null once the dialog is destroyed, so at most one
    // confirmation exists at a time.
    if (m_confirmStop)
        return;
    auto *dialog = new Confirmation(QStringLiteral("Vorlune"), QStringLiteral("Stop translating for every listener?"),
                                    QStringLiteral("Stop meeting"), Confirmation::Kind::Destructive, window());
    dialog->setObjectName(QStringLiteral("stopConfirmation"));
    dialog->actionButton()->setObjectName(QStringLiteral("stopMeeting"));
    connect(dialog, &Confirmation::confirmed, dialog, [model = m_model] { stopMeeting(model); });
    m_confirmStop = dialog;
    dialog->open();
}
