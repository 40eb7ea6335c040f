/*
 * Adds up the packages now downloading and shows the sum as one bar and one amount text. The
 * engine's packagesChanged schedules a refresh, which gets its numbers from the static progress
 * function and only fills the widgets from the answer. The line about voices and the help links
 * stay in place whether or not anything downloads.
 */
#include "ui/onboarding/OnboardingFooter.h"

#include "base/Format.h"
#include "core/AppModel.h"
#include "ui/kit/QueuedRefresh.h"
#include "ui/kit/SymbolLabel.h"
#include "ui/kit/Typography.h"
#include "ui/kit/WidgetSync.h"
#include "ui/shared/HelpLinks.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {
// The bar takes whole numbers, so a fraction is scaled by this: 0.5 becomes 500, and one step is a
// tenth of a percent.
constexpr int barSteps = 1000;
}

OnboardingFooter::OnboardingFooter(AppModel *model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_refresh(new QueuedRefresh([this] { refresh(); }, this))
    , m_bar(new QProgressBar(this))
    , m_amount(new QLabel(this))
{
    setObjectName(QStringLiteral("onboardingFooter"));
    auto *label = new SymbolLabel(QStringLiteral("arrow.down.circle"),
                                  QStringLiteral("Voices download while you finish setting up"), ColorRole::Secondary,
                                  TextStyle::Callout, this);
    m_bar->setObjectName(QStringLiteral("progress"));
    m_bar->setRange(0, barSteps);
    m_bar->setTextVisible(false);
    m_bar->setFixedWidth(80);
    m_amount->setObjectName(QStringLiteral("amount"));
    m_amount->setTextFormat(Qt::PlainText);
    // The normal font, as the download strip shows its amount: its figures take one width each.
    Typography::apply(m_amount, TextStyle::Callout);
    ColorRoles::apply(m_amount, ColorRole::Secondary);

    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    row->addStretch(1);
    row->addWidget(label);
    row->addWidget(m_bar, 0, Qt::AlignVCenter);
    row->addWidget(m_amount);
    row->addStretch(1);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addLayout(row);
    column->addWidget(new HelpLinks(this), 0, Qt::AlignHCenter);

    connect(m_model->engine(), &PublishedEngine::packagesChanged, m_refresh, &QueuedRefresh::schedule);
    refresh();
}

// With 100 of 300 MB and 190 of 200 MB downloading, the fraction is 290 / 500 = 0.58. Once the
// second package leaves the Downloading state it drops out of both sums, and the fraction falls
// back to 100 / 300, about 0.33.
std::optional<OnboardingFooter::Progress> OnboardingFooter::progress(const QList<PackageStatus> &packages)
{
    double done = 0;
    double total = 0;
    bool any = false;
    for (const PackageStatus &package : packages) {
        if (package.state != PackageState::Downloading)
            continue;
        any = true;
        done += package.done_mb;
        total += package.size_mb;
    }
    if (!any)
        return std::nullopt;
    // A total of zero gives 0 instead of a division by zero, and a done amount above the total is
    // capped at 1; the text below keeps the uncapped amounts.
    const double fraction = total > 0 ? std::min(done / total, 1.0) : 0.0;
    return Progress{fraction, Format::size(done) + QStringLiteral(" of ") + Format::size(total)};
}

void OnboardingFooter::refresh()
{
    const std::optional<Progress> shown = progress(m_model->engine()->packages());
    WidgetSync::setVisible(m_bar, shown.has_value());
    WidgetSync::setVisible(m_amount, shown.has_value());
    if (!shown)
        return;
    m_bar->setValue(int(std::lround(shown->fraction * barSteps)));
    WidgetSync::setText(m_amount, shown->text);
}
