/*
 * Posts the wake-up to the object's own thread, where waiters resume.
 */
#include "brindlecot/model/WakeUp.h"

#include <QMetaObject>

void WakeUp::wakeLater() {
    QMetaObject::invokeMethod(
        this, [this] { wake(); }, Qt::QueuedConnection);
}
