/*
 * Fills the card with one CheckRow per readiness check and a power reminder below them.
 * AppModel::changed schedules refresh(), which reads the checks again, has m_rows match rows to
 * ids and then updates the rows, the layout and the reminder.
 */
#include "ui/main/sidebar/BeforeMeeting.h"

#include "core/AppModel.h"
#include "ui/kit/ColorRole.h"
#include "ui/kit/QueuedRefresh.h"
#include "ui/kit/Typography.h"
#include "ui/kit/WidgetSync.h"
#include "ui/shared/CheckRow.h"

#include <QLabel>
#include <QVBoxLayout>

BeforeMeeting::BeforeMeeting(AppModel *model, QWidget *parent)
    : SectionCard(QStringLiteral("Before the meeting"), parent)
    , m_model(model)
    , m_refresh(QueuedRefresh::whileShown([this] { refresh(); }, this))
    , m_list(new QVBoxLayout)
    , m_rows([this](const QString &id) { return new CheckRow(id, this); })
    , m_battery(new QLabel(QStringLiteral("Keep the lid open and the Mac plugged in until the meeting ends."), this))
{
    setObjectName(QStringLiteral("beforeMeeting"));
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(8);
    addLayout(m_list);

    m_battery->setObjectName(QStringLiteral("batteryNote"));
    m_battery->setWordWrap(true);
    Typography::apply(m_battery, TextStyle::Callout);
    ColorRoles::apply(m_battery, ColorRole::Secondary);
    // The note starts hidden; refresh() decides from the battery state whether it shows.
    m_battery->hide();
    addWidget(m_battery);

    connect(model, &AppModel::changed, m_refresh, &QueuedRefresh::schedule);
    refresh();
}

void BeforeMeeting::refresh()
{
    // The checks are read once, so ids and row contents come from the same list.
    const QList<Check> checks = m_model->checks();
    QStringList ids;
    for (const Check &check : checks)
        ids.append(check.id);
    // Row i is paired with check i below, which relies on reconcile returning one row per id in
    // the order given.
    const QList<CheckRow *> rows = m_rows.reconcile(ids);
    for (qsizetype i = 0; i < rows.size(); ++i)
        rows.at(i)->setCheck(checks.at(i));
    WidgetSync::setWidgets(m_list, {rows.cbegin(), rows.cend()});
    WidgetSync::setVisible(m_battery, m_model->onBattery());
}
