/*
 * Lays out a fixed name and note at the left and a package badge at the right. Given a model, the
 * row reads the "speech" package at construction and again in a queued refresh after the engine's
 * packagesChanged signals. Both paths end in setPackage(), which hands the badge the status or
 * none.
 */
#include "ui/kit/SpeechPackageRow.h"

#include "core/AppModel.h"
#include "ui/kit/ColorRole.h"
#include "ui/kit/PackageBadge.h"
#include "ui/kit/QueuedRefresh.h"
#include "ui/kit/Typography.h"

#include <QHBoxLayout>
#include <QLabel>

namespace {
// The package's size when the engine has not reported it yet.
const double speechSizeMB = 486;
}

SpeechPackageRow::SpeechPackageRow(QWidget *parent)
    : QWidget(parent)
    , m_badge(new PackageBadge(this))
{
    auto *name = new QLabel(QStringLiteral("Speech recognition"), this);
    ColorRoles::apply(name, ColorRole::Secondary);
    auto *note = new QLabel(QStringLiteral("needed for every language"), this);
    Typography::apply(note, TextStyle::Callout);
    ColorRoles::apply(note, ColorRole::Tertiary);
    m_badge->setObjectName(QStringLiteral("speechBadge"));

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(name, 0, Qt::AlignVCenter);
    row->addWidget(note, 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addWidget(m_badge, 0, Qt::AlignVCenter);
    setPackage(std::nullopt);
}

SpeechPackageRow::SpeechPackageRow(AppModel *model, QWidget *parent)
    : SpeechPackageRow(parent)
{
    // The row owns the refresh, so a queued call is dropped when the row goes; the model is
    // captured as a plain pointer and must outlive the row.
    auto *refresh = new QueuedRefresh([this, model] { setPackage(model->package(QStringLiteral("speech"))); }, this);
    connect(model->engine(), &Engine::packagesChanged, refresh, &QueuedRefresh::schedule);
    // Read straight away, since the refresh waits for a signal.
    setPackage(model->package(QStringLiteral("speech")));
}

void SpeechPackageRow::setPackage(const std::optional<PackageStatus> &package)
{
    m_badge->setPackage(package, speechSizeMB);
}
