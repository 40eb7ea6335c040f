/*
 * Lets the user choose how the meeting is shared and shows the link that goes with it. The
 * engine's settings and status and the profile schedule refresh(), which reads the mode and the
 * listener URL from the model and shows either the waiting text or the code, link and buttons. A
 * click on a segment goes through choose() to the model, and showSharing() then sets the control
 * back to what the model reports. The copy of the URL in m_url serves the click handlers and tells
 * refresh() when the link has changed, which ends the "Copied" state.
 */
#include "ui/main/sidebar/ListenersSection.h"

#include "base/Deployment.h"
#include "core/AppModel.h"
#include "ui/kit/ColorRole.h"
#include "ui/kit/LinkButton.h"
#include "ui/kit/QueuedRefresh.h"
#include "ui/kit/TextLine.h"
#include "ui/kit/Typography.h"
#include "ui/kit/WidgetSync.h"
#include "ui/main/sidebar/QRCodeView.h"

#include <QButtonGroup>
#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The expanding width lets the two segments fill the row between them.
QPushButton *segment(QWidget *parent, const QString &name, const QString &text)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setCheckable(true);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return button;
}

QString websiteDomain()
{
    return QString::fromLatin1(Deployment::websiteDomain);
}
}

// For display only: the QR code, the clipboard and the browser get the whole URL with its scheme.
QString ListenersSection::shownLink(const QUrl &url)
{
    QString text = url.toString(QUrl::FullyEncoded);
    text.remove(QStringLiteral("https://"));
    text.remove(QStringLiteral("http://"));
    return text;
}

// The initialisers depend on the order of the members in the class: m_sharing must come before its
// two segments, and m_access before the code, link and copy button, since they are passed as
// parents.
ListenersSection::ListenersSection(AppModel *model, QWidget *parent)
    : SectionCard(QStringLiteral("Listeners"), parent)
    , m_model(model)
    , m_refresh(QueuedRefresh::whileShown([this] { refresh(); }, this))
    , m_sharing(new QWidget(this))
    , m_public(segment(m_sharing, QStringLiteral("sharingPublic"), websiteDomain()))
    , m_local(segment(m_sharing, QStringLiteral("sharingLocal"), QStringLiteral("This Wi-Fi only")))
    , m_explanation(textLine(this, QStringLiteral("explanation"), TextStyle::Callout, ColorRole::Secondary))
    , m_waiting(textLine(this, QStringLiteral("waiting"), TextStyle::Callout, ColorRole::Secondary))
    , m_access(new QWidget(this))
    , m_code(new QRCodeView(m_access))
    , m_link(new LinkButton(QString(), TextStyle::Callout, m_access))
    , m_copy(new QPushButton(QStringLiteral("Copy link"), m_access))
{
    setObjectName(QStringLiteral("listenersSection"));

    m_sharing->setObjectName(QStringLiteral("sharing"));
    m_sharing->setAccessibleName(QStringLiteral("Sharing"));
    auto *segments = new QHBoxLayout(m_sharing);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(0);
    segments->addWidget(m_public);
    segments->addWidget(m_local);
    // A button group is exclusive by default, so checking one segment unchecks the other.
    auto *group = new QButtonGroup(m_sharing);
    group->addButton(m_public);
    group->addButton(m_local);
    // Connected to clicked, which setChecked() does not emit, so showSharing() can move the
    // selection without calling choose() again.
    connect(m_public, &QPushButton::clicked, this, [this] { choose(false); });
    connect(m_local, &QPushButton::clicked, this, [this] { choose(true); });

    m_code->setObjectName(QStringLiteral("qrCode"));
    QLabel *scan = textLine(m_access, QStringLiteral("membersScan"), TextStyle::Callout, ColorRole::Secondary);
    scan->setText(QStringLiteral("Members scan this, or open:"));
    m_link->setObjectName(QStringLiteral("link"));
    m_link->setMaxLines(2);
    m_copy->setObjectName(QStringLiteral("copyLink"));
    auto *print = new QPushButton(QStringLiteral("Print a sign"), m_access);
    print->setObjectName(QStringLiteral("printSign"));
    auto *test = new QPushButton(QStringLiteral("Play a test sentence"), m_access);
    test->setObjectName(QStringLiteral("testSentence"));
    test->setToolTip(QStringLiteral("Every listening phone hears a short sentence in its language"));

    auto *texts = new QVBoxLayout;
    texts->setSpacing(8);
    texts->addWidget(scan);
    texts->addWidget(m_link);
    texts->addWidget(m_copy, 0, Qt::AlignLeft);
    texts->addStretch(1);
    auto *codeRow = new QHBoxLayout;
    codeRow->setSpacing(12);
    codeRow->addWidget(m_code, 0, Qt::AlignTop);
    codeRow->addLayout(texts, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(print);
    buttons->addWidget(test);
    buttons->addStretch(1);
    auto *access = new QVBoxLayout(m_access);
    access->setContentsMargins(0, 0, 0, 0);
    access->setSpacing(10);
    access->addLayout(codeRow);
    access->addLayout(buttons);

    addWidget(m_sharing);
    addWidget(m_explanation);
    addWidget(m_waiting);
    addWidget(m_access);

    // m_url is read at the time of the click, so the handler follows later changes of the link.
    connect(m_link, &LinkButton::clicked, this, [this] {
        if (m_url)
            QDesktopServices::openUrl(*m_url);
    });
    connect(m_copy, &QPushButton::clicked, this, &ListenersSection::copy);
    connect(print, &QPushButton::clicked, this, [this] { QDesktopServices::openUrl(m_model->signAddress()); });
    connect(test, &QPushButton::clicked, this, [this] {
        // Nothing is shown of the answer: every listening phone either hears it or not.
        m_model->playTestSentence();
    });

    connect(model, &AppModel::profileChanged, m_refresh, &QueuedRefresh::schedule);
    connect(model->engine(), &PublishedEngine::settingsChanged, m_refresh, &QueuedRefresh::schedule);
    connect(model->engine(), &PublishedEngine::statusChanged, m_refresh, &QueuedRefresh::schedule);
    m_url = model->listenerURL();
    refresh();
}

// Asks the model for the other mode; a click on the mode already in force sends nothing. Qt has
// checked the clicked segment by now, so showSharing() is needed to put the check back where the
// model says it belongs.
void ListenersSection::choose(bool local)
{
    if (local != m_model->localSharing())
        m_model->setSharing(local);
    // The control shows the engine's mode; the new one shows once the engine reports it.
    showSharing();
}

// Brings the segments in line with the model: which one is checked, whether they can be used and
// what their tooltip says. Sharing can't be changed during a meeting, so the whole control is then
// disabled and the tooltip tells why.
void ListenersSection::showSharing()
{
    const bool local = m_model->localSharing();
    QPushButton *selected = local ? m_local : m_public;
    // Skipped when the right segment is checked already. The blocker keeps this change from being
    // signalled as if it came from outside.
    if (!selected->isChecked()) {
        const QSignalBlocker blocker(selected);
        selected->setChecked(true);
    }
    const bool meeting = m_model->meetingRunning();
    // Enabled while a meeting runs, or disabled while none does, is the mismatch to put right;
    // otherwise the widget is left alone.
    if (m_sharing->isEnabled() == meeting)
        m_sharing->setEnabled(!meeting);
    // On the segments too: the pointer rests on them.
    const QString tip = meeting ? QStringLiteral("Stop the meeting to change how it is shared") : QString();
    for (QWidget *each : {m_sharing, static_cast<QWidget *>(m_public), static_cast<QWidget *>(m_local)})
        WidgetSync::setToolTip(each, tip);
}

// Puts the full link on the clipboard and marks it as copied. refresh() is called directly so that
// the button changes at once. If the model's link has changed since the last refresh, that call
// clears m_copied again, and the button does not claim that the new link was copied.
void ListenersSection::copy()
{
    if (!m_url)
        return;
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(m_url->toString(QUrl::FullyEncoded));
    m_copied = true;
    refresh();
}

// Works from the model each time, so it may be called at any moment and repeatedly. The sharing
// control and explanation are updated with or without a link; the code and link only when there is
// one.
void ListenersSection::refresh()
{
    showSharing();
    const bool local = m_model->localSharing();
    WidgetSync::setText(
        m_explanation,
        local ? QStringLiteral(
            "Private: only phones on the same Wi-Fi as this Mac, with this meeting's QR code. A new code after every meeting.")
              : QStringLiteral("Public: anyone with the link can listen, from anywhere."));

    const std::optional<QUrl> url = m_model->listenerURL();
    // A link that appears, disappears or differs counts as a change. The same link arriving with
    // another status update leaves "Copied" standing.
    if (url != m_url) {
        m_url = url;
        m_copied = false;
    }
    WidgetSync::setVisible(m_waiting, !url);
    WidgetSync::setVisible(m_access, url.has_value());
    if (!url) {
        WidgetSync::setText(m_waiting,
                            local ? QStringLiteral("Waiting for the translation engine…")
                                  : QStringLiteral("This Mac isn't linked to ") + websiteDomain() + QStringLiteral(" yet."));
        // The code and link keep their old contents here, but m_access, which holds them, is
        // hidden.
        return;
    }
    m_code->setText(url->toString(QUrl::FullyEncoded));
    m_link->setLinkText(shownLink(*url));
    const QString copyText = m_copied ? QStringLiteral("Copied") : QStringLiteral("Copy link");
    if (m_copy->text() != copyText)
        m_copy->setText(copyText);
}
