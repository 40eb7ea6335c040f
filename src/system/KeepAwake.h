#pragma once

#include "system/InhibitServices.h"

#include <QList>
#include <QObject>

class InhibitHold;

// Keeps the system and the screen from idling into sleep while a meeting is
// translated: two inhibitions, "Vorlune is translating a meeting", through
// the desktop portal where present, else logind and the screen saver.
class KeepAwake : public QObject {
    Q_OBJECT

public:
    explicit KeepAwake(const InhibitServices &services = {}, QObject *parent = nullptr);
    // Gives back whatever is still held.
    ~KeepAwake() override;

    // Holds (true) or gives back (false) the two inhibitions; does nothing
    // when already in that state. An inhibition no service grants is skipped;
    // when neither is granted the next set(true) asks again.
    void set(bool on);

private:
    InhibitServices m_services;
    QList<InhibitHold *> m_holds;
};
