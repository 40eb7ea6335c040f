/*
 * Owns up to two self-deleting holds, one per kind, and treats a non-empty list of them as being
 * on.
 */
#include "system/KeepAwake.h"

#include "system/InhibitHold.h"

KeepAwake::KeepAwake(const InhibitServices &services, QObject *parent)
    : QObject(parent)
    , m_services(services)
{
}

KeepAwake::~KeepAwake()
{
    set(false);
}

void KeepAwake::set(bool on)
{
    // One refused hold leaves the list with 1 entry, which still counts as on, so set(true) does
    // not ask again for the missing kind.
    if (on == !m_holds.isEmpty())
        return;
    if (!on) {
        // Each hold outlives this object until it has given back what it got.
        for (InhibitHold *hold : std::as_const(m_holds)) {
            hold->disconnect(this);
            hold->release();
        }
        m_holds.clear();
        return;
    }
    for (InhibitHold::Kind kind : {InhibitHold::Kind::Sleep, InhibitHold::Kind::Display}) {
        auto *hold = new InhibitHold(m_services, kind);
        connect(hold, &InhibitHold::refused, this, [this, hold] { m_holds.removeOne(hold); });
        m_holds.append(hold);
    }
}
