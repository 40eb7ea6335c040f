/*
 * Shows one of two stacked pages: a waiting text until the engine has settings, then the form with
 * the test button, the speed sliders and the volume. Sliders read from the engine's settings and
 * write through the model, so the widget keeps no speed or volume itself. Engine and profile
 * signals lead to refresh by way of the queued refresh, and refresh alone picks the page, matches
 * the speed sliders to the profile's targets and syncs them.
 */
#include "ui/settings/speaking/VoiceSettings.h"

#include "base/Format.h"
#include "core/AppModel.h"
#include "core/OutputLanguage.h"
#include "ui/kit/FormSection.h"
#include "ui/kit/QueuedRefresh.h"
#include "ui/kit/SettingSlider.h"
#include "ui/kit/SettingsForm.h"
#include "ui/kit/TextLine.h"

#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>

#include <cmath>

namespace {
// Speeds are factors of the voice's own pace: speedText shows 0.7 as 70% and 1.6 as 160%.
const SettingSlider::Scale speedScale{0.7, 1.6, 0.05};
const SettingSlider::Scale volumeScale{0.1, 1.0, 0.05};

// Searches the whole catalogue by id; an unknown code gives an empty string, so the slider's title
// then starts with the space.
QString flagOf(const QString &code)
{
    for (const OutputLanguage &language : OutputLanguage::all()) {
        if (language.id() == code)
            return language.flag();
    }
    return QString();
}

// A language's reading speed in the engine's settings; 1.0 when absent.
double currentSpeed(AppModel *model, const QString &code)
{
    const std::optional<EngineSettings> &settings = model->engine()->settings();
    const std::optional<EngineSettings::Settings::Voice> voice = settings ? settings->settings.voiceOf(code) : std::nullopt;
    // Missing settings, a language without a voice entry and an entry without a speed all end at
    // 1.0, shown as 100%.
    return voice ? voice->speed.value_or(1.0) : 1.0;
}

double currentVolume(AppModel *model)
{
    const std::optional<EngineSettings> &settings = model->engine()->settings();
    // Full volume stands in while the engine has no settings.
    return settings ? settings->settings.tts.volume : 1.0;
}
}

QString VoiceSettings::speedText(double speed)
{
    // Rounding matters because the product can fall just short of a whole number: 1.15 * 100 is
    // slightly below 115 in binary, and cutting it off would show 114%.
    return QString::number(std::lround(speed * 100)) + QLatin1Char('%');
}

QString VoiceSettings::volumeText(double volume)
{
    return Format::fixed(volume * 100, 0) + QLatin1Char('%');
}

// The slider callbacks and the click handler hold the bare model pointer, so the model must
// outlive this widget.
VoiceSettings::VoiceSettings(AppModel *model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_refresh(QueuedRefresh::whileShown([this] { refresh(); }, this))
    , m_stack(new QStackedLayout(this))
    , m_starting(new SettingsForm(this))
    , m_form(new SettingsForm(this))
    , m_test(new QPushButton(QStringLiteral("Play a test sentence"), this))
    , m_speeds(new FormSection(QStringLiteral("Speed"), QString(), this))
    , m_volume(new SettingSlider(
          QStringLiteral("Every language"), volumeScale, &VoiceSettings::volumeText, [model] { return currentVolume(model); },
          [model](double volume) { return model->setVolume(volume); }, this))
    , m_speedSliders([this](const QString &code) { return makeSpeedSlider(code); })
{
    setObjectName(QStringLiteral("voiceSettings"));
    m_volume->keepRefusedValues();

    auto *startingText = textLine(this, QStringLiteral("starting"), TextStyle::Body, ColorRole::Secondary);
    startingText->setText(QStringLiteral("The translation engine is starting…"));
    auto *startingSection = new FormSection(QString(), QString(), this);
    startingSection->addRow(startingText);
    m_starting->add(startingSection);

    m_test->setObjectName(QStringLiteral("testSentence"));
    m_test->setToolTip(QStringLiteral("Listening phones hear a short sentence. Start the meeting first."));
    auto *test = new FormSection(QStringLiteral("Test"), QString(), this);
    test->addRow(m_test, Qt::AlignLeft);
    m_speeds->setObjectName(QStringLiteral("speeds"));
    m_speeds->setFooter(QStringLiteral("How fast each translation language of the meeting is read aloud. 100% is the "
                                       "voice's own pace. Voices also speed up by themselves when they fall behind "
                                       "the speaker."));
    m_volume->setObjectName(QStringLiteral("volume"));
    auto *volume = new FormSection(QStringLiteral("Volume"), QString(), this);
    volume->addRow(m_volume);
    m_form->add(test);
    m_form->add(m_speeds);
    m_form->add(volume);

    m_stack->addWidget(m_starting);
    m_stack->addWidget(m_form);

    // Nothing is shown of the answer: the listening phones either hear it or not.
    connect(m_test, &QPushButton::clicked, this, [model] { model->playTestSentence(); });
    // Settings changes bring new values or the first settings at all, and profile changes bring
    // other target languages; each of them goes through the same refresh.
    connect(model->engine(), &PublishedEngine::settingsChanged, m_refresh, &QueuedRefresh::schedule);
    connect(model->engine(), &PublishedEngine::statusChanged, m_refresh, &QueuedRefresh::schedule);
    connect(model, &AppModel::profileChanged, m_refresh, &QueuedRefresh::schedule);
    // Called directly so that a page is chosen and filled at once, without waiting for a first
    // signal.
    refresh();
}

SettingSlider *VoiceSettings::makeSpeedSlider(const QString &code)
{
    // The local copy lets the callbacks capture the model instead of this widget. The code is
    // captured by value because the callbacks outlive this call and its reference parameter.
    AppModel *model = m_model;
    auto *slider = new SettingSlider(
        flagOf(code) + QLatin1Char(' ') + OutputLanguage::name(code), speedScale, &VoiceSettings::speedText,
        [model, code] { return currentSpeed(model, code); },
        [model, code](double speed) { return model->setSpeed(code, speed); }, this);
    slider->setObjectName(QStringLiteral("speed:") + code);
    slider->keepRefusedValues();
    return slider;
}

void VoiceSettings::refresh()
{
    // Without settings there are no values to show, so the form is left as it was and only the
    // waiting page is raised. This can also happen after the form has been on show.
    if (!m_model->engine()->settings()) {
        m_stack->setCurrentWidget(m_starting);
        return;
    }
    m_test->setEnabled(m_model->meetingRunning());

    // Sliders are kept by language code: one being dragged is never rebuilt.
    QList<QWidget *> rows;
    // If the targets go from de, fr to de, es, the de slider stays and only es needs
    // makeSpeedSlider. The rows follow the order that reconcile returns.
    for (SettingSlider *slider : m_speedSliders.reconcile(m_model->profile().targets)) {
        slider->sync();
        rows.append(slider);
    }
    m_speeds->setRows(rows);
    m_volume->sync();
    // Raised last, so the form comes up with its rows and values already current.
    m_stack->setCurrentWidget(m_form);
}
