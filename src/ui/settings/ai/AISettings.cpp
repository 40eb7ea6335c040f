/*
 * Shows the state of the stored API key, takes a new one and offers the choice of translation
 * model. State flows one way: refresh reads the model and the engine and brings the widgets in
 * line with them, called directly or through the queued refresh. Input goes the other way, through
 * save and qualityChosen, which start operations on the model. The busyChanged signals of those
 * operations call refresh again, so the controls follow their start and end.
 */
#include "ui/settings/ai/AISettings.h"

#include "base/Deployment.h"
#include "base/InputLimits.h"
#include "core/AppModel.h"
#include "core/TranslationQuality.h"
#include "ui/kit/ActivitySpinner.h"
#include "ui/kit/ColorRole.h"
#include "ui/kit/FormSection.h"
#include "ui/kit/QueuedRefresh.h"
#include "ui/kit/SettingsForm.h"
#include "ui/kit/SymbolLabel.h"
#include "ui/kit/ViewOperation.h"
#include "ui/kit/WheelGuard.h"
#include "ui/kit/WidgetSync.h"
#include "ui/shared/APIKeyGuide.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

AISettings::AISettings(AppModel *model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_refresh(QueuedRefresh::whileShown([this] { refresh(); }, this))
    , m_checking(new ActivitySpinner(14, this))
    , m_working(new SymbolLabel(QStringLiteral("checkmark.circle.fill"), QStringLiteral("Saved in the Keychain and working."),
                                ColorRole::Green, TextStyle::Body, this))
    , m_stateText(new QLabel(this))
    , m_key(new QLineEdit(this))
    , m_save(new QPushButton(QStringLiteral("Test and save"), this))
    , m_keyError(new QLabel(this))
    , m_guideToggle(new QToolButton(this))
    , m_guide(new APIKeyGuide(this))
    , m_translation(new FormSection(QStringLiteral("Translation"), QString(), this))
    , m_quality(new QComboBox(this))
    , m_saving(new ViewOperation(this))
    , m_qualityChange(new ViewOperation(this))
{
    setObjectName(QStringLiteral("aiSettings"));
    m_checking->setObjectName(QStringLiteral("keyChecking"));
    m_working->setObjectName(QStringLiteral("keyWorking"));
    m_stateText->setObjectName(QStringLiteral("keyState"));
    // Shown literally, since the text can be the message carried by the key state.
    m_stateText->setTextFormat(Qt::PlainText);
    m_stateText->setWordWrap(true);
    m_key->setObjectName(QStringLiteral("keyField"));
    m_key->setEchoMode(QLineEdit::Password);
    // The field accepts one character past the limit, so a pasted key that is too long stays
    // longer than the limit instead of being cut to exactly its length.
    m_key->setMaxLength(InputLimits::apiKeyChars + 1);
    m_key->setPlaceholderText(QStringLiteral("Paste a new key (") + QString::fromLatin1(Deployment::apiKeyPrefix)
                              + QStringLiteral("…)"));
    m_key->setAccessibleName(QStringLiteral("API key"));
    m_save->setObjectName(QStringLiteral("testAndSave"));
    m_keyError->setObjectName(QStringLiteral("keyError"));
    m_saving->addControl(m_save);
    m_saving->setErrorLabel(m_keyError);

    m_guideToggle->setObjectName(QStringLiteral("guideToggle"));
    m_guideToggle->setText(QStringLiteral("How to get a key"));
    m_guideToggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_guideToggle->setArrowType(Qt::RightArrow);
    m_guideToggle->setAutoRaise(true);
    // Closed at first, matching the right arrow set above; the click handler below changes arrow
    // and guide together.
    m_guide->hide();

    auto *keySection = new FormSection(
        QStringLiteral("Anthropic API key"),
        QStringLiteral("Your congregation translates with its own key, and Anthropic bills you directly for what you use."),
        this);
    keySection->setObjectName(QStringLiteral("keySection"));
    auto *stateRow = new QHBoxLayout;
    stateRow->setContentsMargins(0, 0, 0, 0);
    // Alone in the row while the key is checked: kept at its leading edge, not centred.
    stateRow->addWidget(m_checking, 0, Qt::AlignLeading | Qt::AlignVCenter);
    stateRow->addWidget(m_working);
    stateRow->addWidget(m_stateText, 1);
    keySection->addRow(stateRow);
    auto *fieldRow = new QHBoxLayout;
    fieldRow->setContentsMargins(0, 0, 0, 0);
    fieldRow->addWidget(m_key, 1);
    fieldRow->addWidget(m_save);
    keySection->addRow(fieldRow);
    keySection->addRow(m_keyError);
    keySection->addRow(m_guideToggle, Qt::AlignLeft);
    keySection->addRow(m_guide);

    m_translation->setObjectName(QStringLiteral("translationSection"));
    m_quality->setObjectName(QStringLiteral("qualityPicker"));
    auto *qualityRow = new QHBoxLayout;
    qualityRow->setContentsMargins(0, 0, 0, 0);
    auto *qualityLabel = new QLabel(QStringLiteral("Quality"), this);
    qualityLabel->setBuddy(m_quality);
    qualityRow->addWidget(qualityLabel);
    qualityRow->addWidget(m_quality, 1);
    m_translation->addRow(qualityRow);

    auto *form = new SettingsForm(this);
    form->add(keySection);
    form->add(m_translation);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(form);

    connect(m_save, &QPushButton::clicked, this, &AISettings::save);
    // Each edit can change whether the field is empty, and with it whether the save button is
    // enabled.
    connect(m_key, &QLineEdit::textChanged, m_refresh, &QueuedRefresh::schedule);
    // A disclosure, not a toggle: open, it would stay drawn pressed.
    connect(m_guideToggle, &QToolButton::clicked, this, [this] {
        // isHidden reads the guide's own flag and does not depend on whether its parents are on
        // screen.
        const bool open = m_guide->isHidden();
        m_guideToggle->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        m_guide->setVisible(open);
    });
    WheelGuard::apply(m_quality);
    // activated is emitted only for a choice made by the user, so filling the picker in
    // showQuality does not start a model change.
    connect(m_quality, &QComboBox::activated, this, &AISettings::qualityChosen);
    // Connected to refresh itself rather than to the queue, so the controls change within the call
    // that reports the new busy state.
    connect(m_saving, &ViewOperation::busyChanged, this, &AISettings::refresh);
    connect(m_qualityChange, &ViewOperation::busyChanged, this, &AISettings::refresh);
    connect(model, &AppModel::keyStateChanged, m_refresh, &QueuedRefresh::schedule);
    connect(model->engine(), &PublishedEngine::settingsChanged, m_refresh, &QueuedRefresh::schedule);
    connect(model->engine(), &PublishedEngine::statusChanged, m_refresh, &QueuedRefresh::schedule);
    refresh();
}

void AISettings::refresh()
{
    showKeyState();
    const bool meeting = m_model->meetingRunning();
    // Saving needs text in the field, no running meeting and no earlier save still under way. The
    // text is not trimmed, so a single space counts as text.
    const bool canSave = !m_key->text().isEmpty() && !meeting && !m_saving->busy();
    if (m_save->isEnabled() != canSave)
        m_save->setEnabled(canSave);
    showQuality();
}

void AISettings::showKeyState()
{
    const KeyState &state = m_model->keyState();
    // Unknown counts as pending: until there is an answer the spinner shows, not the text for a
    // missing key.
    const bool pending = state.kind() == KeyState::Unknown || state.kind() == KeyState::Checking;
    WidgetSync::setVisible(m_checking, pending);
    WidgetSync::setVisible(m_working, state.kind() == KeyState::Ok);
    const bool missing = state.kind() == KeyState::Missing;
    const bool bad = state.kind() == KeyState::Bad;
    // For each kind tested here one of the row's three widgets is visible: the spinner for Unknown
    // or Checking, the working line for Ok, and this text for Missing or Bad.
    WidgetSync::setVisible(m_stateText, missing || bad);
    if (missing || bad) {
        WidgetSync::setText(m_stateText, missing ? QStringLiteral("No key yet.") : state.message());
        // Set together with the text each time, because one label serves both states and may still
        // have the colour of the other.
        ColorRoles::apply(m_stateText, bad ? ColorRole::Red : ColorRole::Primary);
    }
}

void AISettings::showQuality()
{
    const std::optional<EngineSettings> &settings = m_model->engine()->settings();
    // Without settings there is no stored model to show, so the whole section is hidden and the
    // picker is left as it was.
    WidgetSync::setVisible(m_translation, settings.has_value());
    if (!settings)
        return;
    const QString current = settings->settings.translate.claude_model;
    QList<TranslationQuality::Choice> options = TranslationQuality::choices();
    // A stored model outside the offered choices gets its own entry at the end, so findData below
    // can find it. With A and B offered and C stored, the picker lists A, B, C.
    const bool listed = std::any_of(options.cbegin(), options.cend(), [&](const auto &choice) { return choice.id == current; });
    if (!listed)
        options.append({current, TranslationQuality::name(current)});

    // The picker always shows the engine's stored model; a change the engine refused springs back.
    const QSignalBlocker blocker(m_quality);
    // The entries are rebuilt only when the count, an id or a label differs; clearing them on
    // every refresh would lose the current selection each time.
    bool same = m_quality->count() == options.size();
    for (int i = 0; same && i < options.size(); ++i)
        same = m_quality->itemData(i).toString() == options.at(i).id && m_quality->itemText(i) == options.at(i).label;
    if (!same) {
        m_quality->clear();
        for (const TranslationQuality::Choice &choice : std::as_const(options))
            m_quality->addItem(choice.label, choice.id);
    }
    const int index = m_quality->findData(current);
    // While a change is running the picker is not set back to the stored model, which is still the
    // old one. A refresh after the change has ended does that.
    if (!m_qualityChange->busy() && m_quality->currentIndex() != index)
        m_quality->setCurrentIndex(index);
    const bool enabled = !m_model->meetingRunning() && !m_qualityChange->busy();
    if (m_quality->isEnabled() != enabled)
        m_quality->setEnabled(enabled);
}

// The key is copied into the operation, so typing while it runs does not alter what is being
// saved.
void AISettings::save()
{
    // Checked again although the button is disabled in these cases, because the refresh that
    // disables it may still be queued.
    if (m_key->text().isEmpty() || m_model->meetingRunning())
        return;
    // Stored: the field is emptied; otherwise it keeps the text to correct.
    m_saving->start([model = m_model, key = m_key->text()] { return model->saveKey(key); }, [this] { m_key->clear(); });
}

void AISettings::qualityChosen(int index)
{
    const QString id = m_quality->itemData(index).toString();
    const std::optional<EngineSettings> &settings = m_model->engine()->settings();
    // Choosing the model already in use starts nothing. An index of -1 has given an empty id above
    // and ends here as well.
    if (index < 0 || !settings || id == settings->settings.translate.claude_model)
        return;
    // A refusal is silent: the reloaded settings decide what the picker shows.
    m_qualityChange->start([model = m_model, id] { return model->setTranslationModel(id); });
}
