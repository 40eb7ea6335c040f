#pragma once

#include <QObject>

// The microphone preview's displayed level in dBFS (−80 when silent or
// stopped). Kept apart from MicMonitor so that only the level meters repaint
// when the level moves.
class MicLevel : public QObject {
    Q_OBJECT
    Q_PROPERTY(float db READ db NOTIFY dbChanged)

public:
    using QObject::QObject;

    float db() const { return m_db; }

Q_SIGNALS:
    void dbChanged(float db);

private:
    friend class MicMonitor;
    void setDb(float db);

    float m_db = -80.0f;
};
