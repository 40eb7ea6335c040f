#pragma once

#include "ui/kit/SectionCard.h"

#include <QUrl>

#include <optional>

class AppModel;
class LinkButton;
class QLabel;
class QPushButton;
class QRCodeView;
class QueuedRefresh;

// The listeners card, "Listeners": how members' phones reach the meeting (publicly through the
// congregation's page, or only on this Wi-Fi), and the way in: the listener link as a QR code,
// the link itself with a copy button, a printable sign and a test sentence every listening
// phone hears. "Copied" stays until the link changes.
class ListenersSection : public SectionCard {
    Q_OBJECT
public:
    explicit ListenersSection(AppModel *model, QWidget *parent = nullptr);

    void refresh();
    bool copied() const { return m_copied; }

    // The link as shown: every "https://", then every "http://", taken out.
    static QString shownLink(const QUrl &url);

private:
    void choose(bool local);
    void showSharing();
    void copy();

    AppModel *m_model;
    QueuedRefresh *m_refresh;
    QWidget *m_sharing;
    QPushButton *m_public;
    QPushButton *m_local;
    QLabel *m_explanation;
    QLabel *m_waiting;
    QWidget *m_access;
    QRCodeView *m_code;
    LinkButton *m_link;
    QPushButton *m_copy;
    std::optional<QUrl> m_url;
    bool m_copied = false;
};
