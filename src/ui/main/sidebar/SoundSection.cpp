/*
 * Shows the engine's sound settings as two pickers and a gain slider, and passes the operator's
 * picks back through the model. What is on screen flows one way: refresh() reads the settings and
 * fills the controls, while inputPicked() and channelPicked() merely start an operation whose busy
 * state brings refresh() back. Until settings exist, refresh() stops after showing the spinner,
 * because the methods that fill the pickers dereference them unchecked. The lists last shown
 * (m_inputEntries, m_channels) are kept so that a picker is rebuilt just when its contents differ.
 */
#include "ui/main/sidebar/SoundSection.h"

#include "base/Format.h"
#include "base/InputLimits.h"
#include "core/AppModel.h"
#include "ui/kit/ActivitySpinner.h"
#include "ui/kit/QueuedRefresh.h"
#include "ui/kit/SettingSlider.h"
#include "ui/kit/ViewOperation.h"
#include "ui/kit/WheelGuard.h"
#include "ui/kit/WidgetSync.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// The device a named input is, when the engine lists it.
const EngineSettings::Device *device(const EngineSettings &settings, const QString &name)
{
    // An empty name stands for the Mac default; it matches no device, so the channel picker stays
    // hidden for it.
    if (name.isEmpty())
        return nullptr;
    for (const EngineSettings::Device &each : settings.devices) {
        if (each.name == name)
            return &each;
    }
    return nullptr;
}

// "Gain", from 0.5 to 4.0 in steps of 0.1, with its value as "1.5×".
SettingSlider *gainSlider(AppModel *model, QWidget *parent)
{
    const PublishedEngine *engine = model->engine();
    auto *slider = new SettingSlider(
        QStringLiteral("Gain"), {0.5, 4.0, 0.1}, [](double gain) { return Format::fixed(gain, 1) + QStringLiteral("×"); },
        [engine] { return engine->settings() ? engine->settings()->settings.audio.input_gain : 1.0; },
        [model](double gain) { return model->setInputGain(gain); }, parent);
    slider->setObjectName(QStringLiteral("gainSlider"));
    slider->setReadoutWidth(38);
    return slider;
}
}

SoundSection::SoundSection(AppModel *model, QWidget *parent)
    : SectionCard(QStringLiteral("Sound"), parent)
    , m_model(model)
    , m_refresh(QueuedRefresh::whileShown([this] { refresh(); }, this))
    , m_spinner(new ActivitySpinner(14, this))
    , m_controls(new QWidget(this))
    , m_inputLabel(new QLabel(QStringLiteral("Input"), m_controls))
    , m_input(new QComboBox(m_controls))
    , m_channelLabel(new QLabel(QStringLiteral("Channel"), m_controls))
    , m_channel(new QComboBox(m_controls))
    , m_inputChange(new ViewOperation(this))
    , m_channelChange(new ViewOperation(this))
{
    setObjectName(QStringLiteral("soundSection"));
    m_spinner->setObjectName(QStringLiteral("soundSpinner"));
    m_input->setObjectName(QStringLiteral("inputPicker"));
    m_channel->setObjectName(QStringLiteral("channelPicker"));
    m_inputLabel->setBuddy(m_input);
    m_channelLabel->setBuddy(m_channel);
    // Sizing by a minimum of 8 characters keeps a long device name from widening the card; the
    // column's stretch gives the picker the remaining room.
    m_input->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_input->setMinimumContentsLength(8);
    m_input->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_channel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto *grid = new QGridLayout(m_controls);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(8);
    grid->addWidget(m_inputLabel, 0, 0);
    grid->addWidget(m_input, 0, 1);
    grid->addWidget(m_channelLabel, 1, 0);
    grid->addWidget(m_channel, 1, 1);
    grid->setColumnStretch(1, 1);
    m_channelLabel->hide();
    m_channel->hide();
    m_controls->hide();

    addWidget(m_spinner);
    addWidget(m_controls);

    WheelGuard::apply(m_input);
    WheelGuard::apply(m_channel);
    // activated is emitted for the operator's choice, not for setCurrentIndex(), so showing the
    // engine's value does not send it back as a request.
    connect(m_input, &QComboBox::activated, this, &SoundSection::inputPicked);
    connect(m_channel, &QComboBox::activated, this, &SoundSection::channelPicked);
    // Once the engine has answered (and its settings are reloaded), each picker shows what the
    // engine kept: the pick, or the earlier choice when the engine refused it.
    connect(m_inputChange, &ViewOperation::busyChanged, this, &SoundSection::refresh);
    connect(m_channelChange, &ViewOperation::busyChanged, this, &SoundSection::refresh);
    connect(model->engine(), &PublishedEngine::settingsChanged, m_refresh, &QueuedRefresh::schedule);
    connect(model->engine(), &PublishedEngine::statusChanged, this, [this] {
        if (m_model->meetingRunning() != m_meetingShown)
            m_refresh->schedule();
    });
    refresh();
}

// Builds the rows in picker order. With devices A (the default) and B, they are 0 "Mac default
// (A)", 1 the separator, 2 A and 3 B; a missing input X takes row 1 and moves the later rows down
// by one. The first row's value is empty, so an empty input_device selects it.
QList<SoundSection::Entry> SoundSection::inputEntries() const
{
    const EngineSettings &settings = *m_model->engine()->settings();
    QString fallback = QStringLiteral("none");
    for (const EngineSettings::Device &each : settings.devices) {
        if (each.is_default == true) {
            fallback = each.name;
            break;
        }
    }
    // Labels are cut to a readable length; the values stay whole, as the engine names them.
    QList<Entry> entries{{QStringLiteral("Mac default (") + InputLimits::readable(fallback) + u')', QString()}};
    // Without this row a missing device would match no entry and the picker would go blank.
    if (const std::optional<QString> missing = m_model->missingInput())
        entries.append({InputLimits::readable(*missing) + QStringLiteral(" (not connected)"), *missing});
    entries.append({QString(), QString(), true});
    for (const EngineSettings::Device &each : settings.devices)
        entries.append({InputLimits::readable(each.name), each.name});
    return entries;
}

void SoundSection::showInput()
{
    const QList<Entry> entries = inputEntries();
    const QSignalBlocker blocker(m_input);
    if (entries != m_inputEntries) {
        m_input->clear();
        for (const Entry &entry : entries) {
            // A separator takes up an index in the combo box too, so picker rows and entries share
            // one numbering, which inputPicked() relies on.
            if (entry.separator)
                m_input->insertSeparator(m_input->count());
            else
                m_input->addItem(entry.label, entry.value);
        }
        m_inputEntries = entries;
    }
    const QString chosen = m_model->engine()->settings()->settings.audio.input_device;
    int index = -1;
    for (int i = 0; i < entries.size() && index < 0; ++i) {
        if (!entries.at(i).separator && entries.at(i).value == chosen)
            index = i;
    }
    // No matching entry gives -1, a blank picker. While a pick awaits its answer the index is left
    // alone, or the old setting would replace the pick on screen.
    if (!m_inputChange->busy() && m_input->currentIndex() != index)
        m_input->setCurrentIndex(index);
}

void SoundSection::showChannel()
{
    const EngineSettings &settings = *m_model->engine()->settings();
    const EngineSettings::Device *chosen = device(settings, settings.settings.audio.input_device);
    // A single channel leaves nothing to choose and counts as 0, as does the Mac default or an
    // unlisted device; larger counts are cut to InputLimits::inputChannels.
    const qint64 channels = chosen && chosen->channels >= 2 ? std::min(chosen->channels, InputLimits::inputChannels) : 0;
    WidgetSync::setVisible(m_channelLabel, channels > 0);
    WidgetSync::setVisible(m_channel, channels > 0);
    const QSignalBlocker blocker(m_channel);
    // m_channels starts at -1, which no count equals, so the first pass comes through here even
    // for 0.
    if (channels != m_channels) {
        m_channel->clear();
        if (channels > 0) {
            m_channel->addItem(QStringLiteral("Mix all"), 0);
            for (qint64 n = 1; n <= channels; ++n)
                m_channel->addItem(QString::number(n), n);
        }
        m_channels = channels;
    }
    const qint64 selected = settings.settings.audio.input_channel;
    // Row 0 is "Mix all" and row n is channel n, so the setting is itself the index: with 4
    // channels, 3 selects row 3, while 6 is out of range and leaves the picker blank.
    const int index = selected >= 0 && selected <= channels ? int(selected) : -1;
    if (!m_channelChange->busy() && m_channel->currentIndex() != index)
        m_channel->setCurrentIndex(index);
}

void SoundSection::refresh()
{
    const std::optional<EngineSettings> &settings = m_model->engine()->settings();
    WidgetSync::setVisible(m_spinner, !settings);
    WidgetSync::setVisible(m_controls, settings.has_value());
    if (!settings)
        return;

    showInput();
    showChannel();
    const bool meeting = m_model->meetingRunning();
    m_meetingShown = meeting;
    const bool inputEnabled = !meeting && !m_inputChange->busy();
    if (m_input->isEnabled() != inputEnabled)
        m_input->setEnabled(inputEnabled);
    const bool channelEnabled = !meeting && !m_channelChange->busy();
    if (m_channel->isEnabled() != channelEnabled)
        m_channel->setEnabled(channelEnabled);

    // Made on the first pass that has settings, so the slider can start from the engine's gain and
    // not from the 1.0 fallback. Later passes just sync it.
    if (!m_gain) {
        m_gain = gainSlider(m_model, m_controls);
        // The widest of the three titles sets the width for all of them, so they form one column.
        const int labelWidth = std::max({m_inputLabel->sizeHint().width(), m_channelLabel->sizeHint().width(),
                                         QFontMetrics(font()).horizontalAdvance(QStringLiteral("Gain"))});
        m_inputLabel->setFixedWidth(labelWidth);
        m_channelLabel->setFixedWidth(labelWidth);
        m_gain->setTitleWidth(labelWidth);
        static_cast<QGridLayout *>(m_controls->layout())->addWidget(m_gain, 2, 0, 1, 2);
    } else {
        m_gain->sync();
    }
}

void SoundSection::inputPicked(int index)
{
    if (index < 0 || index >= m_inputEntries.size() || m_inputEntries.at(index).separator)
        return;
    // The name is copied into the operation, so a refill of m_inputEntries before the engine
    // answers does not change what was asked for.
    m_inputChange->start([model = m_model, name = m_inputEntries.at(index).value] { return model->chooseInput(name); });
}

void SoundSection::channelPicked(int index)
{
    if (index < 0)
        return;
    m_channelChange->start(
        [model = m_model, channel = m_channel->itemData(index).toLongLong()] { return model->setInputChannel(channel); });
}
