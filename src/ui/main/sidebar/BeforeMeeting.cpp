#include "ui/main/sidebar/BeforeMeeting.h"

#include "core/AppModel.h"
#include "ui/kit/ColorRole.h"
#include "ui/kit/QueuedRefresh.h"
#include "ui/kit/Typography.h"
#include "ui/kit/WidgetSync.h"
#include "ui/shared/CheckRow.h"

#include <QLabel>
#include <QSet>
#include <QVBoxLayout>

BeforeMeeting::BeforeMeeting(AppModel *model, QWidget *parent)
    : SectionCard(QStringLiteral("Before the meeting"), parent)
    , m_model(model)
    , m_refresh(QueuedRefresh::whileShown([this] { refresh(); }, this))
    , m_list(new QVBoxLayout)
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
    m_battery->hide();
    addWidget(m_battery);

    connect(model, &AppModel::changed, m_refresh, &QueuedRefresh::schedule);
    refresh();
}

void BeforeMeeting::refresh()
{
    const QList<Check> checks = m_model->checks();
    QSet<QString> listed;
    for (const Check &check : checks)
        listed.insert(check.id);
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        if (listed.contains(it.key())) {
            ++it;
            continue;
        }
        // Later, not now: the row's own button may have led here.
        m_list->removeWidget(it.value());
        it.value()->hide();
        it.value()->deleteLater();
        it = m_rows.erase(it);
    }
    for (int i = 0; i < checks.size(); ++i) {
        const Check &check = checks.at(i);
        CheckRow *row = m_rows.value(check.id);
        if (row) {
            row->setCheck(check);
        } else {
            row = new CheckRow(check, this);
            m_rows.insert(check.id, row);
        }
        if (m_list->indexOf(row) != i) {
            m_list->removeWidget(row);
            m_list->insertWidget(i, row);
        }
    }
    WidgetSync::setVisible(m_battery, m_model->onBattery());
}
