#pragma once

#include "ui/kit/Confirmation.h"

#include <QPointer>
#include <QPushButton>

#include <optional>

class AppModel;
class ViewOperation;

// "Start meeting" (green) before a meeting and "Stop meeting" (red) during one. Start is possible
// only when nothing in the readiness list blocks it and no start is under way, and tells why not
// in its tooltip; Stop asks first. Its owner calls refresh() when the model changes.
class StartButton final : public QPushButton {
    Q_OBJECT
public:
    explicit StartButton(AppModel *model, QWidget *parent = nullptr);

    void refresh();

    // A start request is under way.
    bool busy() const;
    // The stop confirmation is shown.
    Confirmation *stopConfirmation() const { return m_confirmStop; }

private:
    void press();
    void confirmStop();

    AppModel *m_model;
    ViewOperation *m_start;
    QPointer<Confirmation> m_confirmStop;
    std::optional<bool> m_runningFace;
};
