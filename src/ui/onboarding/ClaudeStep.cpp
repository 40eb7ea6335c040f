/*
 * Takes an API key from the operator, hands it to the model to save, and shows how that went.
 * Saving runs through a ViewOperation, while the spinner and the line that the key works follow
 * the model's key state and not the operation's result. Text edits and key state changes go
 * through a queued refresh, and a change of the operation's busy flag refreshes directly. All of
 * them end in the same recomputation of the widgets.
 */
#include "ui/onboarding/ClaudeStep.h"

#include "base/Deployment.h"
#include "base/InputLimits.h"
#include "core/AppModel.h"
#include "ui/kit/ActivitySpinner.h"
#include "ui/kit/QueuedRefresh.h"
#include "ui/kit/SymbolLabel.h"
#include "ui/kit/ViewOperation.h"
#include "ui/kit/WidgetSync.h"
#include "ui/onboarding/StepTitle.h"
#include "ui/shared/APIKeyGuide.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

ClaudeStep::ClaudeStep(AppModel *model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_refresh(new QueuedRefresh([this] { refresh(); }, this))
    , m_key(new QLineEdit(this))
    , m_save(new QPushButton(QStringLiteral("Test and save"), this))
    , m_checking(new ActivitySpinner(14, this))
    , m_works(new SymbolLabel(QStringLiteral("checkmark.circle.fill"), QStringLiteral("The key works."), ColorRole::Green,
                              TextStyle::Body, this))
    , m_error(new QLabel(this))
    , m_saving(new ViewOperation(this))
{
    setObjectName(QStringLiteral("claudeStep"));
    m_key->setObjectName(QStringLiteral("keyField"));
    m_key->setEchoMode(QLineEdit::Password);
    // The field cuts whatever exceeds its maximum. With the plain limit, a pasted key that is too
    // long would be cut to exactly apiKeyChars and look like one of allowed length; the extra
    // character keeps the two apart.
    m_key->setMaxLength(InputLimits::apiKeyChars + 1);
    m_key->setPlaceholderText(QString::fromLatin1(Deployment::apiKeyPrefix) + QStringLiteral("…"));
    m_key->setAccessibleName(QStringLiteral("API key"));
    m_save->setObjectName(QStringLiteral("testAndSave"));
    m_checking->setObjectName(QStringLiteral("keyChecking"));
    m_works->setObjectName(QStringLiteral("keyWorks"));
    m_error->setObjectName(QStringLiteral("keyError"));
    m_saving->addControl(m_save);
    m_saving->setErrorLabel(m_error);

    auto *field = new QHBoxLayout;
    field->setContentsMargins(0, 0, 0, 0);
    field->addWidget(m_key, 1);
    field->addWidget(m_save, 0, Qt::AlignVCenter);
    auto *status = new QHBoxLayout;
    status->setContentsMargins(0, 0, 0, 0);
    status->addWidget(m_checking);
    status->addWidget(m_works);
    status->addStretch(1);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(new StepTitle(
        QStringLiteral("Your translation key"),
        QStringLiteral("Your congregation translates with its own API key, and is billed directly for what it uses. "
                       "The key is kept in this Mac's Keychain."),
        this));
    column->addWidget(new APIKeyGuide(this));
    column->addLayout(field);
    column->addLayout(status);
    column->addWidget(m_error);
    column->addStretch(1);

    connect(m_save, &QPushButton::clicked, this, &ClaudeStep::save);
    // Return saves even when the button would not, so an empty field shows the model's refusal.
    connect(m_key, &QLineEdit::returnPressed, this, &ClaudeStep::save);
    connect(m_key, &QLineEdit::textChanged, m_refresh, &QueuedRefresh::schedule);
    connect(m_saving, &ViewOperation::busyChanged, this, &ClaudeStep::refresh);
    connect(model, &AppModel::keyStateChanged, m_refresh, &QueuedRefresh::schedule);
    // Sets the first visibility and button state; the signals above only report later changes.
    refresh();
}

void ClaudeStep::refresh()
{
    const KeyState::Kind state = m_model->keyState().kind();
    WidgetSync::setVisible(m_checking, state == KeyState::Checking);
    WidgetSync::setVisible(m_works, state == KeyState::Ok);
    // Both the model's state and this page's own operation are asked, so a check that was not
    // started here disables the button as well.
    const bool enabled = !m_key->text().isEmpty() && state != KeyState::Checking && !m_saving->busy();
    if (m_save->isEnabled() != enabled)
        m_save->setEnabled(enabled);
}

// The closure holds its own copy of the key and captures nothing else of the page but the model
// pointer, so typing on after the start does not change the key being saved.
void ClaudeStep::save()
{
    // The field keeps its text after the save, whatever the outcome.
    m_saving->start([model = m_model, key = m_key->text()] { return model->saveKey(key); });
}
