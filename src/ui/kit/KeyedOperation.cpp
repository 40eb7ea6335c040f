/*
 * Makes the view the parent, so the operation is deleted with it.
 */
#include "ui/kit/KeyedOperation.h"

KeyedOperation::KeyedOperation(QObject *view)
    : QObject(view)
{
}
