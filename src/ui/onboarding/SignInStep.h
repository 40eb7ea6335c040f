#pragma once

#include <QWidget>

#include <optional>

class ActivitySpinner;
class AppModel;
class ChoiceCard;
class QLabel;
class QLineEdit;
class QPushButton;
class SymbolLabel;
class ViewOperation;

// The welcome step: connects this computer to its congregation with a code, either e-mailed to
// the congregation's addresses or shown as a pairing code on a computer already connected.
// Redeeming the code stores the device token and copies the congregation into the profile
// (AppModel::join); then signedIn() reports the congregation's billing kind to the flow.
class SignInStep final : public QWidget {
    Q_OBJECT
public:
    enum class Way { email, otherMac };

    explicit SignInStep(AppModel *model, QWidget *parent = nullptr);

    std::optional<Way> way() const { return m_way; }
    void choose(Way way);
    // Eight letters or digits typed (the hyphen does not count).
    bool codeComplete() const;

    // Asks the hub to e-mail a code to the address typed; nothing while a request is out.
    void send();
    // Redeems the code typed; nothing while a request is out.
    void signIn();

    QLineEdit *emailField() const { return m_email; }
    QLineEdit *codeField() const { return m_code; }
    QPushButton *sendButton() const { return m_send; }
    QPushButton *signInButton() const { return m_signIn; }
    ChoiceCard *card(Way way) const;
    // The last failure, or "" when there is none.
    QString problem() const;
    // The hub's confirmation of the e-mailed code, or "" before one was asked for.
    QString sent() const;

Q_SIGNALS:
    // Once, after a successful sign-in: true when the congregation pays the AI vendor with its own key.
    void signedIn(bool ownKey);

private:
    void clearProblem();
    void refresh();

    AppModel *m_model;
    // Asking for an e-mailed code, and redeeming a code; both show their failure as the problem.
    ViewOperation *m_sending;
    ViewOperation *m_signingIn;
    std::optional<Way> m_way;
    std::optional<QString> m_sent;

    ChoiceCard *m_emailCard;
    ChoiceCard *m_otherMacCard;
    QWidget *m_emailBlock;
    QLineEdit *m_email;
    QPushButton *m_send;
    ActivitySpinner *m_sendingSpinner;
    SymbolLabel *m_sentLabel;
    QWidget *m_codeBlock;
    QLineEdit *m_code;
    QPushButton *m_signIn;
    ActivitySpinner *m_busySpinner;
    QLabel *m_problemLabel;
};
