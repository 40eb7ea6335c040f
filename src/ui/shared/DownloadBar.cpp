/*
 * Draws the strip that reports package downloads as one line of text above one progress bar.
 * setDownloads() derives the whole display from the list it is given, so a caller passes the
 * complete list each time rather than a change to it. Running downloads take precedence: a failure
 * stays unmentioned until nothing downloads any more, and then the text, amount and bar give way
 * to the failure text and its button. The button only emits retryRequested(); starting the
 * downloads again is left to the receiver.
 */
#include "ui/shared/DownloadBar.h"

#include "base/Format.h"
#include "ui/kit/ColorRole.h"
#include "ui/kit/SymbolLabel.h"
#include "ui/kit/Typography.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {
const int barSteps = 1000;

QList<PackageStatus> active(const QList<PackageStatus> &downloads)
{
    QList<PackageStatus> list;
    for (const PackageStatus &package : downloads) {
        if (package.state == PackageState::Downloading)
            list.append(package);
    }
    return list;
}

void setText(QLabel *label, const QString &text)
{
    if (label->text() != text)
        label->setText(text);
}

// Compares with isHidden(), the widget's own flag, because isVisible() is also false while just a
// parent is off screen.
template <typename W>
void setShown(W *widget, bool on)
{
    if (widget->isHidden() == on)
        widget->setVisible(on);
}
}

QString DownloadBar::downloadingText(const QList<PackageStatus> &downloads)
{
    QStringList names;
    for (const PackageStatus &package : active(downloads))
        names.append(package.name.toLower());
    return names.isEmpty() ? QString() : QStringLiteral("Downloading ") + names.join(QStringLiteral(" and "));
}

// Names the whole list without looking at any state, so it is right only for a list in which
// nothing downloads. setDownloads() calls it in that case alone.
QString DownloadBar::failedText(const QList<PackageStatus> &downloads)
{
    QStringList names;
    for (const PackageStatus &package : downloads)
        names.append(package.name);
    return QStringLiteral("Download failed: ") + names.join(QStringLiteral(", "));
}

DownloadBar::DownloadBar(QWidget *parent)
    : QWidget(parent)
    , m_downloading(new QLabel(this))
    , m_amount(new QLabel(this))
    , m_bar(new QProgressBar(this))
    , m_failed(new SymbolLabel(QStringLiteral("exclamationmark.triangle.fill"), QString(), ColorRole::Orange,
                               TextStyle::Callout, this))
    , m_retry(new QPushButton(QStringLiteral("Try again"), this))
{
    setObjectName(QStringLiteral("downloadBar"));
    m_downloading->setObjectName(QStringLiteral("downloading"));
    m_amount->setObjectName(QStringLiteral("amount"));
    m_failed->setObjectName(QStringLiteral("failed"));
    m_retry->setObjectName(QStringLiteral("retry"));
    m_downloading->setTextFormat(Qt::PlainText);
    m_amount->setTextFormat(Qt::PlainText);
    Typography::apply(m_downloading, TextStyle::Callout);
    Typography::apply(m_amount, TextStyle::Callout);
    ColorRoles::apply(m_amount, ColorRole::Secondary);
    Typography::apply(m_retry, TextStyle::Callout);
    m_failed->setWordWrap(true);
    m_bar->setRange(0, barSteps);
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(6);
    connect(m_retry, &QPushButton::clicked, this, &DownloadBar::retryRequested);

    auto *line = new QHBoxLayout;
    line->setSpacing(8);
    line->addWidget(m_downloading);
    line->addWidget(m_failed, 1);
    line->addStretch();
    line->addWidget(m_amount);
    line->addWidget(m_retry);

    auto *stack = new QVBoxLayout(this);
    // One more pixel below for the divider line.
    stack->setContentsMargins(16, 8, 16, 9);
    stack->setSpacing(4);
    stack->addLayout(line);
    stack->addWidget(m_bar);
    setDownloads({});
}

void DownloadBar::setDownloads(const QList<PackageStatus> &downloads)
{
    // An empty list hides the strip and stops there; the labels keep their old texts until a later
    // list rewrites them.
    setShown(this, !downloads.isEmpty());
    if (downloads.isEmpty())
        return;
    const QList<PackageStatus> downloading = active(downloads);
    const bool failedOnly = downloading.isEmpty();
    setShown(m_downloading, !failedOnly);
    setShown(m_amount, !failedOnly);
    setShown(m_bar, !failedOnly);
    setShown(m_failed, failedOnly);
    setShown(m_retry, failedOnly);
    if (failedOnly) {
        m_failed->setText(failedText(downloads));
        return;
    }
    // Only the running downloads are summed, since the size of a failed package would keep the bar
    // from ever filling.
    double done = 0;
    double total = 0;
    for (const PackageStatus &package : downloading) {
        done += package.done_mb;
        total += package.size_mb;
    }
    setText(m_downloading, downloadingText(downloads));
    setText(m_amount, Format::size(done) + QStringLiteral(" of ") + Format::size(total));
    // Packages weigh in by size: 30 of 100 MB and 50 of 60 MB make 80 / 160 = 0.5, so the bar
    // stands at 500. A total of 0 gives 0 instead of a division by zero, and the clamp holds the
    // bar at 1000 if more is done than the total says.
    const int value = total > 0 ? int(std::lround(std::clamp(done / total, 0.0, 1.0) * barSteps)) : 0;
    if (m_bar->value() != value)
        m_bar->setValue(value);
}

void DownloadBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The background goes first, as the translucent divider has to blend over it.
    painter.fillRect(rect(), palette().color(QPalette::AlternateBase));
    QColor divider = palette().color(QPalette::WindowText);
    divider.setAlphaF(0.15f);
    painter.fillRect(QRect(0, height() - 1, width(), 1), divider);
}
