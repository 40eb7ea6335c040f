#pragma once

#include "hub/AccountRecords.h"

#include <QWidget>

class ElidedLabel;
class QLabel;
class QPixmap;
class QPushButton;

// One connected computer: its name (with "This Mac" for this one), the detail line, and for the
// others "Revoke…". The name and the detail are ended with "…" when the row is too narrow.
class DeviceRow final : public QWidget {
    Q_OBJECT
public:
    // `icon` is shared by the rows of one list.
    DeviceRow(qint64 id, const QPixmap &icon, QWidget *parent);

    void present(const Hub::Device &device, const QString &detail, bool busy);

Q_SIGNALS:
    // "Revoke…" was pressed for the computer as the row last showed it.
    void revokeClicked(const Hub::Device &device);

private:
    ElidedLabel *m_name;
    QLabel *m_thisMac;
    ElidedLabel *m_detail;
    QPushButton *m_revoke;
    Hub::Device m_device;
};
