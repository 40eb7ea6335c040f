/*
 * Builds the welcome page and drives it from two optional values, the chosen way and the hub's
 * last confirmation. Choosing a way, typing and the busy changes of the two requests all lead to
 * refresh(), which derives what is visible and enabled, so handlers set their state first. By
 * e-mail the path is choose(), send(), then signIn(); a code from another Mac skips send(). Both
 * requests report failure in one shared label, emptied when a new attempt starts or the way
 * changes.
 */
#include "ui/onboarding/SignInStep.h"

#include "base/AppPaths.h"
#include "base/Deployment.h"
#include "core/AppModel.h"
#include "core/HubAccount.h"
#include "core/OnboardingFlow.h"
#include "hub/SignInCode.h"
#include "ui/kit/ActivitySpinner.h"
#include "ui/kit/ColorRole.h"
#include "ui/kit/DefaultButton.h"
#include "ui/kit/LinkButton.h"
#include "ui/kit/Symbol.h"
#include "ui/kit/SymbolLabel.h"
#include "ui/kit/ViewOperation.h"
#include "ui/kit/WidgetSync.h"
#include "ui/onboarding/ChoiceCard.h"
#include "ui/onboarding/StepTitle.h"

#include <QDesktopServices>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QString website()
{
    return QString::fromLatin1(Deployment::websiteDomain);
}
}

// Members are initialised in the header's order, not this list's, so m_emailBlock and m_codeBlock
// must stay declared before the fields and buttons that take them as parent. That parentage lets
// refresh() show or hide a whole block with one call.
SignInStep::SignInStep(AppModel *model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_sending(new ViewOperation(this))
    , m_signingIn(new ViewOperation(this))
    , m_emailCard(new ChoiceCard(QStringLiteral("envelope.circle.fill"), QStringLiteral("Sign in with your email"),
                                 QStringLiteral("Use an e-mail address of your congregation. We send a code to every "
                                                "address of the congregation."),
                                 this))
    , m_otherMacCard(new ChoiceCard(QStringLiteral("link.circle.fill"), QStringLiteral("Use a code from another Mac"),
                                    QStringLiteral("On a Mac already signed in, open Vorlune → Settings → "
                                                   "Congregation → Add device."),
                                    this))
    , m_emailBlock(new QWidget(this))
    , m_email(new QLineEdit(m_emailBlock))
    , m_send(new QPushButton(m_emailBlock))
    , m_sendingSpinner(new ActivitySpinner(14, m_emailBlock))
    , m_sentLabel(new SymbolLabel(QStringLiteral("envelope"), QString(), ColorRole::Secondary, TextStyle::Body, m_emailBlock))
    , m_codeBlock(new QWidget(this))
    , m_code(new QLineEdit(m_codeBlock))
    , m_signIn(new QPushButton(QStringLiteral("Sign in"), m_codeBlock))
    , m_busySpinner(new ActivitySpinner(14, m_codeBlock))
    , m_problemLabel(new QLabel(this))
{
    setObjectName(QStringLiteral("signInStep"));
    m_emailCard->setObjectName(QStringLiteral("emailCard"));
    m_otherMacCard->setObjectName(QStringLiteral("otherMacCard"));

    // The e-mail way: address, "Send code", then the hub's confirmation.
    m_email->setObjectName(QStringLiteral("email"));
    m_email->setPlaceholderText(QStringLiteral("clerk@yourchurch.org"));
    m_email->setAccessibleName(QStringLiteral("E-mail address"));
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    m_send->setObjectName(QStringLiteral("send"));
    m_sentLabel->setObjectName(QStringLiteral("sent"));
    m_sentLabel->setWordWrap(true);
    auto *emailRow = new QHBoxLayout;
    emailRow->addWidget(m_email, 1);
    emailRow->addWidget(m_send);
    emailRow->addWidget(m_sendingSpinner);
    auto *emailColumn = new QVBoxLayout(m_emailBlock);
    emailColumn->setContentsMargins(0, 0, 0, 0);
    emailColumn->setSpacing(16);
    emailColumn->addLayout(emailRow);
    emailColumn->addWidget(m_sentLabel);

    // The code block, shared by both ways.
    auto *note = new QLabel(QStringLiteral("Enter the code. Codes work once, for 15 minutes."), m_codeBlock);
    note->setTextFormat(Qt::PlainText);
    Typography::apply(note, TextStyle::Callout);
    ColorRoles::apply(note, ColorRole::Secondary);
    m_code->setObjectName(QStringLiteral("code"));
    m_code->setPlaceholderText(QStringLiteral("XXXX-XXXX"));
    m_code->setAccessibleName(QStringLiteral("Code"));
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(Typography::pixelSize(TextStyle::Title));
    m_code->setFont(mono);
    m_code->setMaximumWidth(260);
    m_signIn->setObjectName(QStringLiteral("signIn"));
    m_signIn->setDefault(true);
    auto *codeRow = new QHBoxLayout;
    codeRow->addWidget(m_code, 1);
    codeRow->addWidget(m_signIn);
    codeRow->addWidget(m_busySpinner);
    codeRow->addStretch(0);
    auto *codeColumn = new QVBoxLayout(m_codeBlock);
    codeColumn->setContentsMargins(0, 0, 0, 0);
    codeColumn->setSpacing(8);
    codeColumn->addWidget(note);
    codeColumn->addLayout(codeRow);

    m_problemLabel->setObjectName(QStringLiteral("problem"));
    m_problemLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Both operations get the same error label and the same two buttons, and either one turning
    // busy or idle runs refresh(), since the spinners and enabled states depend on both.
    for (ViewOperation *operation : {m_sending, m_signingIn}) {
        operation->setErrorLabel(m_problemLabel);
        operation->addControl(m_send);
        operation->addControl(m_signIn);
        connect(operation, &ViewOperation::busyChanged, this, &SignInStep::refresh);
    }

    auto *start = new LinkButton(QStringLiteral("New church? Get started on ") + website(), TextStyle::Body, this);
    start->setObjectName(QStringLiteral("start"));
    auto *startIcon = new QLabel(this);
    startIcon->setPixmap(Symbol::pixmap(QStringLiteral("arrow.up.right.square"), ColorRole::Accent, 14, devicePixelRatioF()));
    auto *startRow = new QHBoxLayout;
    startRow->setContentsMargins(0, 4, 0, 0);
    startRow->addWidget(startIcon);
    startRow->addWidget(start);
    startRow->addStretch(1);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(new StepTitle(QStringLiteral("Welcome to Vorlune"),
                                    QStringLiteral("This Mac listens to your meeting and translates it live. Members "
                                                   "hear the translation and read captions on their own phones, "
                                                   "through ")
                                        + website() + u'.',
                                    this));
    column->addWidget(m_emailCard);
    column->addWidget(m_otherMacCard);
    column->addWidget(m_emailBlock);
    column->addWidget(m_codeBlock);
    column->addWidget(m_problemLabel);
    column->addLayout(startRow);

    DefaultButton::set(this, m_signIn);
    connect(m_emailCard, &ChoiceCard::clicked, this, [this] { choose(Way::email); });
    connect(m_otherMacCard, &ChoiceCard::clicked, this, [this] { choose(Way::otherMac); });
    connect(m_email, &QLineEdit::textChanged, this, &SignInStep::refresh);
    // returnPressed comes whether or not the send button is enabled, so send() checks the address
    // and the busy state itself; signIn() does likewise for Return in the code field.
    connect(m_email, &QLineEdit::returnPressed, this, [this] { send(); });
    connect(m_send, &QPushButton::clicked, this, [this] { send(); });
    // Reformats the code as it is typed. setText() emits textChanged again, so this handler runs
    // nested; the comparison ends that once the text equals its formatted form.
    connect(m_code, &QLineEdit::textChanged, this, [this](const QString &text) {
        const QString formatted = Hub::pairingFormat(text);
        if (formatted != text) {
            // Worked out from the old text and cursor before setText(), which moves the cursor to
            // the end; without it an edit in the middle would throw the cursor behind the last
            // character.
            const int cursor = Hub::pairingCursor(text, m_code->cursorPosition());
            m_code->setText(formatted);
            m_code->setCursorPosition(cursor);
        }
        refresh();
    });
    connect(m_code, &QLineEdit::returnPressed, this, [this] { signIn(); });
    connect(m_signIn, &QPushButton::clicked, this, [this] { signIn(); });
    connect(start, &LinkButton::clicked, this, [] { QDesktopServices::openUrl(AppPaths::hubPage(QStringLiteral("start"))); });
    // Needs every widget above to exist. With no way chosen it hides both blocks, and it gives
    // m_send, built without text, its first title.
    refresh();
}

// Switches the way and starts it afresh, except that m_sent survives: going back to e-mail after a
// confirmation shows the code field again without another request.
void SignInStep::choose(Way way)
{
    if (m_way == way)
        return;
    // Set before clear(), whose textChanged runs refresh() at once and must see the new way.
    m_way = way;
    m_code->clear();
    clearProblem();
    refresh();
    // The way's first field takes the keys at once.
    (way == Way::email ? m_email : m_code)->setFocus(Qt::OtherFocusReason);
}

bool SignInStep::codeComplete() const
{
    // Counts characters rather than measuring length: "ABCD-1234" has nine characters but counts
    // 8, so it is complete, while "ABCD-123" counts 7.
    int kept = 0;
    for (const QChar c : m_code->text()) {
        if (c.isLetterOrNumber())
            ++kept;
    }
    return kept == 8;
}

ChoiceCard *SignInStep::card(Way way) const
{
    return way == Way::email ? m_emailCard : m_otherMacCard;
}

QString SignInStep::problem() const
{
    // isHidden() tells whether the label itself was hidden, not whether it is on screen, so a
    // problem is still reported while the page or its window isn't shown.
    return m_problemLabel->isHidden() ? QString() : m_problemLabel->text();
}

QString SignInStep::sent() const
{
    return m_sent.value_or(QString());
}

void SignInStep::send()
{
    const QString address = OnboardingFlow::trimmedAddress(m_email->text());
    // Repeated Return would send duplicate codes and use up the hourly limit.
    if (!OnboardingFlow::isEmail(address) || m_sending->busy())
        return;
    clearProblem();
    // The trimmed address is copied into the closure, so editing the field while the request is
    // out doesn't alter what was asked.
    m_sending->start([account = m_model->hubAccount(), address] { return account->emailCode(address); },
                     [this](const QString &confirmation) {
                         // Reached only with an answer, so a failed repeat leaves the earlier
                         // confirmation, and with it the code field, in place.
                         m_sent = confirmation;
                         refresh();
                     });
}

void SignInStep::signIn()
{
    if (!codeComplete() || m_signingIn->busy())
        return;
    clearProblem();
    // An unset way would map to otherMac too, but the code field stays hidden until a way is
    // chosen.
    const HubAccount::CodeWay way = m_way == Way::email ? HubAccount::CodeWay::email : HubAccount::CodeWay::otherMac;
    m_signingIn->start([model = m_model, code = m_code->text(), way] { return model->signIn(code, way); },
                       [this](Hub::BillingMode billing) {
                           // The code is spent, so it is emptied before listeners hear of the
                           // sign-in; this also disables the button through refresh().
                           m_code->clear();
                           Q_EMIT signedIn(billing == Hub::BillingMode::ownKey);
                       });
}

// Both are reset because the shared label may hold either one's failure: a failed send must not
// stay in view while a code is being redeemed.
void SignInStep::clearProblem()
{
    m_sending->showError(std::nullopt);
    m_signingIn->showError(std::nullopt);
}

void SignInStep::refresh()
{
    m_emailCard->setChosen(m_way == Way::email);
    m_otherMacCard->setChosen(m_way == Way::otherMac);
    WidgetSync::setVisible(m_emailBlock, m_way == Way::email);
    WidgetSync::setVisible(m_sentLabel, m_sent.has_value());
    m_sentLabel->setText(m_sent.value_or(QString()));
    // Another Mac's code can be typed at once. By e-mail the block waits for a confirmation:
    // hidden while m_sent is empty, shown once it is set.
    WidgetSync::setVisible(m_codeBlock, m_way == Way::otherMac || (m_way == Way::email && m_sent));
    const QString sendTitle = m_sent ? QStringLiteral("Send again") : QStringLiteral("Send code");
    if (m_send->text() != sendTitle)
        m_send->setText(sendTitle);
    m_send->setEnabled(OnboardingFlow::isEmail(m_email->text()) && !m_sending->busy() && !m_signingIn->busy());
    WidgetSync::setVisible(m_sendingSpinner, m_sending->busy());
    m_signIn->setEnabled(codeComplete() && !m_signingIn->busy());
    WidgetSync::setVisible(m_busySpinner, m_signingIn->busy());
}
