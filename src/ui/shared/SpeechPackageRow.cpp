/*
 * Lays out a name, a note and a badge in one row and keeps the badge on the status of the package
 * "speech". The constructors that take a model end in the one that takes only a layout, which
 * builds the widgets without a package. The model's status is then set at once, and again through
 * a queued refresh when the engine reports changed packages. A row made without a model changes
 * only through setPackage.
 */
#include "ui/shared/SpeechPackageRow.h"

#include "core/AppModel.h"
#include "ui/kit/ColorRole.h"
#include "ui/kit/QueuedRefresh.h"
#include "ui/kit/Typography.h"
#include "ui/shared/PackageBadge.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
// The package's size when the engine has not reported it yet.
const double speechSizeMB = 486;
}

SpeechPackageRow::SpeechPackageRow(QWidget *parent, Layout layout)
    : QWidget(parent)
    , m_badge(new PackageBadge(this))
{
    auto *name = new QLabel(QStringLiteral("Speech recognition"), this);
    name->setObjectName(QStringLiteral("speechName"));
    auto *note = new QLabel(this);
    note->setObjectName(QStringLiteral("speechNote"));
    m_badge->setObjectName(QStringLiteral("speechBadge"));

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    if (layout == Stacked) {
        note->setText(QStringLiteral("Needed for every language"));
        Typography::apply(note, TextStyle::Caption);
        ColorRoles::apply(note, ColorRole::Secondary);
        auto *names = new QVBoxLayout;
        names->setSpacing(2);
        names->addWidget(name);
        names->addWidget(note);
        row->addLayout(names);
    } else {
        ColorRoles::apply(name, ColorRole::Secondary);
        note->setText(QStringLiteral("needed for every language"));
        Typography::apply(note, TextStyle::Callout);
        ColorRoles::apply(note, ColorRole::Tertiary);
        row->addWidget(name, 0, Qt::AlignVCenter);
        row->addWidget(note, 0, Qt::AlignVCenter);
    }
    // The stretch takes the spare width, which keeps the badge at the far end of the row in both
    // layouts.
    row->addStretch(1);
    row->addWidget(m_badge, 0, Qt::AlignVCenter);
    setPackage(std::nullopt);
}

SpeechPackageRow::SpeechPackageRow(AppModel *model, QWidget *parent)
    : SpeechPackageRow(model, Inline, parent)
{
}

SpeechPackageRow::SpeechPackageRow(AppModel *model, Layout layout, QWidget *parent)
    : SpeechPackageRow(parent, layout)
{
    // The lambda holds bare pointers to the row and the model, so both must still exist whenever
    // the refresh runs.
    auto *refresh = new QueuedRefresh([this, model] { setPackage(model->package(QStringLiteral("speech"))); }, this);
    connect(model->engine(), &PublishedEngine::packagesChanged, refresh, &QueuedRefresh::schedule);
    // The signal tells only of later changes, so the present status is read once here.
    setPackage(model->package(QStringLiteral("speech")));
}

void SpeechPackageRow::setPackage(const std::optional<PackageStatus> &package)
{
    // The fixed size counts only while there is no package; a listed one brings its own.
    m_badge->setPackage(package, speechSizeMB);
}
