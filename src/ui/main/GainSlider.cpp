#include "ui/main/GainSlider.h"

#include "core/AppModel.h"
#include "engine/EngineRequests.h"
#include "ui/kit/Format.h"
#include "ui/kit/WidgetSync.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>
#include <cmath>

namespace {
// The slider counts tenths.
const int lowest = 5;
const int highest = 40;

int position(double value)
{
    return std::clamp(int(std::lround(value * 10)), lowest, highest);
}
}

QString GainSlider::valueText(double value)
{
    return Format::fixed(value, 1) + QStringLiteral("×");
}

GainSlider::GainSlider(AppModel *model, double gain, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_gain(gain)
    , m_value(gain)
    , m_label(new QLabel(QStringLiteral("Gain"), this))
    , m_slider(new QSlider(Qt::Horizontal, this))
    , m_valueLabel(new QLabel(this))
{
    setObjectName(QStringLiteral("gainSlider"));
    m_slider->setObjectName(QStringLiteral("slider"));
    m_valueLabel->setObjectName(QStringLiteral("value"));
    m_slider->setRange(lowest, highest);
    m_slider->setSingleStep(1);
    m_slider->setPageStep(5);
    m_slider->setAccessibleName(QStringLiteral("Gain"));
    m_valueLabel->setFixedWidth(38);
    m_valueLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_label);
    row->addWidget(m_slider, 1);
    row->addWidget(m_valueLabel);

    showValue(gain);
    // Only the operator's moves count: programmatic updates are made under a signal blocker.
    connect(m_slider, &QSlider::valueChanged, this, &GainSlider::moved);
    connect(m_slider, &QSlider::sliderReleased, this, &GainSlider::post);
}

void GainSlider::setLabelWidth(int width)
{
    m_label->setFixedWidth(width);
}

void GainSlider::setGain(double gain)
{
    if (gain == m_gain)
        return;
    m_gain = gain;
    // A drag in progress keeps its place; letting go posts it and brings back what the engine kept.
    if (!m_slider->isSliderDown())
        showValue(gain);
}

void GainSlider::showValue(double value)
{
    m_value = value;
    if (m_slider->value() != position(value)) {
        const QSignalBlocker blocker(m_slider);
        m_slider->setValue(position(value));
    }
    WidgetSync::setText(m_valueLabel, valueText(value));
}

void GainSlider::moved(int position)
{
    m_value = position / 10.0;
    WidgetSync::setText(m_valueLabel, valueText(m_value));
    // A drag posts when it ends; a key or wheel step is a whole change of its own.
    if (!m_slider->isSliderDown())
        post();
}

void GainSlider::post()
{
    send(m_value, ++m_posts);
}

QCoro::Task<> GainSlider::send(double value, int post)
{
    const QPointer<GainSlider> self(this);
    co_await m_model->engine()->set(EngineRequests::inputGain(value));
    if (!self || post != m_posts || m_slider->isSliderDown())
        co_return;
    // The engine's settings were reloaded: show the gain it kept, also when it refused this one.
    if (const std::optional<EngineSettings> &settings = m_model->engine()->settings()) {
        m_gain = settings->settings.audio.input_gain;
        showValue(m_gain);
    }
}
