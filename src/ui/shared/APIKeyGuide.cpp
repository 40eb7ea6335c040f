/*
 * Lays out the numbered steps for getting an API key, with a link button below them that opens the
 * key page through the desktop's URL handler. The host named in the first step and the link's
 * target come from the same deployment constant, so they cannot drift apart.
 */
#include "ui/shared/APIKeyGuide.h"

#include "base/Deployment.h"
#include "ui/kit/LinkButton.h"
#include "ui/kit/Typography.h"

#include <QDesktopServices>
#include <QLabel>
#include <QVBoxLayout>

QUrl APIKeyGuide::keysPage()
{
    QUrl page(QString::fromLatin1(Deployment::vendorConsole));
    // Scheme and path are overwritten while the host stays: a constant ending in /home still leads
    // to /settings/keys.
    page.setScheme(QStringLiteral("https"));
    page.setPath(QStringLiteral("/settings/keys"));
    return page;
}

APIKeyGuide::APIKeyGuide(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("apiKeyGuide"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    // The constant has to include a scheme, because QUrl parses a bare host name as a path and
    // host() would then be empty.
    const QString host = QUrl(QString::fromLatin1(Deployment::vendorConsole)).host();
    const QStringList steps{
        QStringLiteral("1. Sign in at ") + host + QStringLiteral(" (or create an account)."),
        QStringLiteral("2. Billing: add a payment method and buy some credit. $10–25 is plenty to start."),
        QStringLiteral("3. Limits: set a monthly spend limit. $25 a month covers a few Sundays for most congregations."),
        QStringLiteral("4. API keys: Create Key, name it \"Vorlune\", and copy it."),
        QStringLiteral("5. Paste it below."),
    };
    for (const QString &step : steps) {
        auto *line = new QLabel(step, this);
        line->setObjectName(QStringLiteral("guideStep"));
        line->setTextFormat(Qt::PlainText);
        line->setWordWrap(true);
        Typography::apply(line, TextStyle::Callout);
        column->addWidget(line);
    }
    auto *link = new LinkButton(QStringLiteral("Open the Anthropic console"), TextStyle::Callout, this);
    link->setObjectName(QStringLiteral("consoleLink"));
    connect(link, &LinkButton::clicked, this, [] { QDesktopServices::openUrl(keysPage()); });
    column->addWidget(link, 0, Qt::AlignLeft);
}
