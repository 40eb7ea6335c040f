/*
 * Shows a package's state as one of four faces that sit side by side in a row, with the other
 * three hidden. setPackage picks the face, updates the text or the bar that it needs, and switches
 * the visibility last. The constructor builds all the faces and calls setPackage once without a
 * package, so a new badge starts on the size face. Texts, bar value and visibility are written
 * only where they differ, so repeating a status changes nothing.
 */
#include "ui/shared/PackageBadge.h"

#include "base/Format.h"
#include "ui/kit/ColorRole.h"
#include "ui/kit/SymbolLabel.h"
#include "ui/kit/TextLine.h"
#include "ui/kit/Typography.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>

#include <algorithm>
#include <cmath>

namespace {
const int barSteps = 1000;

void setText(QLabel *label, const QString &text)
{
    if (label->text() != text)
        label->setText(text);
}
}

PackageBadge::PackageBadge(QWidget *parent)
    : QWidget(parent)
    , m_size(textLine(this, QStringLiteral("size"), TextStyle::Callout, ColorRole::Secondary, LineWrap::OneLine))
    , m_downloading(new QWidget(this))
    , m_bar(new QProgressBar(m_downloading))
    , m_downloadSize(
          textLine(m_downloading, QStringLiteral("downloadSize"), TextStyle::Callout, ColorRole::Secondary, LineWrap::OneLine))
    , m_ready(new SymbolLabel(QStringLiteral("checkmark.circle.fill"), QStringLiteral("Ready"), ColorRole::Green,
                              TextStyle::Body, this))
    , m_failed(new SymbolLabel(QStringLiteral("exclamationmark.triangle.fill"), QStringLiteral("Download failed"),
                               ColorRole::Orange, TextStyle::Body, this))
{
    m_downloading->setObjectName(QStringLiteral("downloading"));
    m_ready->setObjectName(QStringLiteral("ready"));
    m_failed->setObjectName(QStringLiteral("failed"));
    m_bar->setRange(0, barSteps);
    m_bar->setTextVisible(false);
    m_bar->setFixedSize(70, 6);

    auto *downloadingRow = new QHBoxLayout(m_downloading);
    downloadingRow->setContentsMargins(0, 0, 0, 0);
    downloadingRow->setSpacing(6);
    downloadingRow->addWidget(m_bar, 0, Qt::AlignVCenter);
    downloadingRow->addWidget(m_downloadSize);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (QWidget *face :
         {static_cast<QWidget *>(m_size), m_downloading, static_cast<QWidget *>(m_ready), static_cast<QWidget *>(m_failed)})
        row->addWidget(face, 0, Qt::AlignVCenter);
    setPackage(std::nullopt, 0);
}

double PackageBadge::progress(const PackageStatus &package)
{
    // Sizes below 1 MB count as 1, so a size of 0 does not divide by zero: 243 of 486 gives 0.5,
    // and 500 of 486 is capped at 1.
    return std::min(package.done_mb / std::max(package.size_mb, 1.0), 1.0);
}

void PackageBadge::setPackage(const std::optional<PackageStatus> &package, double sizeMB)
{
    QWidget *face = m_size;
    if (!package) {
        setText(m_size, Format::size(sizeMB));
    } else if (package->state == PackageState::Ready) {
        face = m_ready;
    } else if (package->state == PackageState::Downloading) {
        face = m_downloading;
        // progress() has no lower bound, so a negative count is raised to 0 here; a share of 0.5
        // becomes step 500.
        const int value = int(std::lround(std::max(progress(*package), 0.0) * barSteps));
        if (m_bar->value() != value)
            m_bar->setValue(value);
        setText(m_downloadSize, Format::size(package->size_mb));
    } else if (package->state == PackageState::Failed) {
        face = m_failed;
    } else {
        setText(m_size, Format::size(package->size_mb));
    }
    // isHidden() is asked rather than isVisible(): while the parent is not shown yet, no face is
    // visible, and the unwanted ones would be skipped here and then appear together with the
    // parent.
    for (QWidget *each :
         {static_cast<QWidget *>(m_size), m_downloading, static_cast<QWidget *>(m_ready), static_cast<QWidget *>(m_failed)}) {
        if (each->isHidden() == (each == face))
            each->setVisible(each == face);
    }
}
