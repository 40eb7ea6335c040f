#pragma once

#include "engine/EngineStatus.h"
#include "ui/kit/ColorRole.h"

#include <QString>
#include <QWidget>

#include <optional>

class AppModel;
class ElidedLabel;
class QLabel;

// The top bar's badge of the way listeners are reached: offline, this Wi-Fi only, not linked to
// the hub, the hub's host once the engine's link is up, or connecting. The tooltip carries the
// link's error or notice. Its owner calls refresh() when the model changes.
class ConnectionBadge final : public QWidget {
    Q_OBJECT
public:
    struct Face {
        QString text;
        QString symbol;
        ColorRole role;
        QString toolTip;
        bool operator==(const Face &) const = default;
    };

    explicit ConnectionBadge(AppModel *model, QWidget *parent = nullptr);

    // The badge for these facts; hubHost is the hub's host name (the website's when it has none).
    static Face face(bool online, bool localSharing, const std::optional<EngineStatus> &status, const QString &hubHost);

    void refresh();
    const Face &shown() const { return m_face; }

private:
    AppModel *m_model;
    QLabel *m_icon;
    ElidedLabel *m_text;
    Face m_face;
};
