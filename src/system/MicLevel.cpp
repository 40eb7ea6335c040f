/*
 * Stores the displayed level and signals only when it changes.
 */
#include "system/MicLevel.h"

void MicLevel::setDb(float db)
{
    if (db == m_db)
        return;
    m_db = db;
    Q_EMIT dbChanged(db);
}
