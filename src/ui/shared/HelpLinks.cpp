/*
 * Builds a row of text links, each opening its target through the desktop or the file manager. The
 * targets are worked out at the click, not when the row is built. The notices link goes through
 * the static showNotices(), which needs no HelpLinks object.
 */
#include "ui/shared/HelpLinks.h"

#include "base/AppPaths.h"
#include "base/Deployment.h"
#include "base/FileManager.h"
#include "ui/kit/LinkButton.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>

namespace {
LinkButton *link(const QString &title, QWidget *parent)
{
    auto *button = new LinkButton(title, TextStyle::Callout, parent);
    button->setMaxLines(1);
    return button;
}

// The path is captured by value, because the reference is gone by the time of the click. The
// connection has no context object and ends with the button that sends the signal.
LinkButton *pageLink(const QString &title, const QString &path, QWidget *parent)
{
    LinkButton *button = link(title, parent);
    QObject::connect(button, &LinkButton::clicked, [path] { QDesktopServices::openUrl(AppPaths::website(path)); });
    return button;
}
}

HelpLinks::HelpLinks(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("helpLinks"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    row->addWidget(pageLink(QStringLiteral("Privacy"), QStringLiteral("/privacy"), this));
    row->addWidget(pageLink(QStringLiteral("Terms"), QStringLiteral("/terms"), this));
    row->addWidget(pageLink(QStringLiteral("Voice credits"), QStringLiteral("/credits"), this));
    LinkButton *notices = link(QStringLiteral("Open-source notices"), this);
    notices->setToolTip(QStringLiteral("The open-source parts of the app, their licences, and where to get their source code"));
    connect(notices, &LinkButton::clicked, this, [] { showNotices(); });
    row->addWidget(notices);
    LinkButton *support = link(QStringLiteral("Contact support"), this);
    connect(support, &LinkButton::clicked, this,
            [] { QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:") + QString::fromLatin1(Deployment::supportEmail))); });
    row->addWidget(support);
}

void HelpLinks::showNotices()
{
    showNotices(AppPaths::resources());
}

void HelpLinks::showNotices(const QString &resources)
{
    // An empty folder must stay an empty path: with the suffix added it would become
    // "/engine/THIRD_PARTY_NOTICES.md", a place at the root of the disk. Both an empty path and a
    // missing file lead to the web page.
    const QString notices = resources.isEmpty() ? QString() : resources + QStringLiteral("/engine/THIRD_PARTY_NOTICES.md");
    if (!notices.isEmpty() && QFileInfo::exists(notices))
        FileManager::showItem(notices);
    else
        QDesktopServices::openUrl(AppPaths::website(QStringLiteral("/source")));
}
