#include "ui/kit/SettingSlider.h"

#include "ui/kit/WheelGuard.h"
#include "ui/kit/WidgetSync.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>
#include <cmath>

namespace {
// A class of its own, so that a screen reader is told the row's value (ConsoleAccessibility).
class StepSlider final : public QSlider {
    Q_OBJECT
public:
    using QSlider::QSlider;
};
}

SettingSlider::SettingSlider(const QString &title, Scale scale, Format format, Read stored, Commit commit, QWidget *parent)
    : QWidget(parent)
    , m_scale(scale)
    , m_format(std::move(format))
    , m_stored(std::move(stored))
    , m_commit(std::move(commit))
    , m_value(m_stored())
    , m_storedShown(m_value)
    , m_title(new QLabel(title, this))
    , m_slider(new StepSlider(Qt::Horizontal, this))
    , m_readout(new QLabel(this))
{
    m_title->setObjectName(QStringLiteral("title"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setMinimumWidth(130);
    // QSlider counts whole steps.
    m_slider->setObjectName(QStringLiteral("slider"));
    m_slider->setRange(0, int(std::lround((scale.highest - scale.lowest) / scale.step)));
    m_slider->setSingleStep(1);
    m_slider->setPageStep(2);
    m_slider->setAccessibleName(title);
    WheelGuard::apply(m_slider);
    m_readout->setObjectName(QStringLiteral("readout"));
    m_readout->setTextFormat(Qt::PlainText);
    m_readout->setFixedWidth(60);
    m_readout->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_title);
    row->addWidget(m_slider, 1, Qt::AlignVCenter);
    row->addWidget(m_readout, 0, Qt::AlignVCenter);

    show(m_value);
    // Only the operator's moves count: the row's own updates are made under a signal blocker.
    connect(m_slider, &QSlider::valueChanged, this, &SettingSlider::moved);
    connect(m_slider, &QSlider::sliderPressed, this, [this] { m_pressedAt = m_slider->value(); });
    connect(m_slider, &QSlider::sliderReleased, this, &SettingSlider::released);
}

QString SettingSlider::readout() const
{
    return m_readout->text();
}

void SettingSlider::setTitleWidth(int width)
{
    m_title->setFixedWidth(width);
}

void SettingSlider::setReadoutWidth(int width)
{
    m_readout->setFixedWidth(width);
}

int SettingSlider::position(double value) const
{
    return std::clamp(int(std::lround((value - m_scale.lowest) / m_scale.step)), m_slider->minimum(), m_slider->maximum());
}

void SettingSlider::sync()
{
    showStored(false);
}

void SettingSlider::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        showStored(true);
}

void SettingSlider::showStored(bool evenUnchanged)
{
    if (m_slider->isSliderDown() || m_writes > 0)
        return;
    const double stored = m_stored();
    if (stored == m_storedShown && !evenUnchanged)
        return;
    m_storedShown = stored;
    show(stored);
}

void SettingSlider::show(double value)
{
    m_value = value;
    if (m_slider->value() != position(value)) {
        const QSignalBlocker blocker(m_slider);
        m_slider->setValue(position(value));
    }
    WidgetSync::setText(m_readout, m_format(value));
}

void SettingSlider::moved(int position)
{
    // Kept to the scale's step: 0.7 + 4 × 0.05 is 0.9, not 0.9000000000000001.
    m_value = std::round((m_scale.lowest + position * m_scale.step) * 1e6) / 1e6;
    WidgetSync::setText(m_readout, m_format(m_value));
    // A drag writes when it ends; a key or wheel step is a whole change of its own.
    if (!m_slider->isSliderDown())
        write(m_value);
}

void SettingSlider::released()
{
    if (m_slider->value() != m_pressedAt)
        write(m_value);
}

QCoro::Task<> SettingSlider::write(double value)
{
    const Era::Mark alive = m_alive.mark();
    ++m_writes;
    [[maybe_unused]] const Outcome<> outcome = co_await m_commit(value);
    if (!alive.current())
        co_return;
    --m_writes;
    // The row then shows what was kept; a refused value stays when the row keeps those.
    showStored(!m_keepsRefused);
}

#include "SettingSlider.moc"
