/*
 * Keeps a receiver, a method name and an id, and later calls that method by name with the id.
 */
#include "common/clsForward.h"

#include <QMetaObject>

namespace common {

void clsForward::Set_Destination(QObject* oInObject, const QString& sInMethod, const QString& m_tagID) {
    target_ = oInObject;
    method_ = sInMethod;
    tagId_ = m_tagID;
    bound_ = true;
}

void clsForward::My_Default_Method() {
    // The QPointer turns null once the receiver is destroyed, so a late click is dropped.
    if (!bound_ || !target_)
        return;
    // Runs before this returns; the name must match an invokable method taking one QString.
    QMetaObject::invokeMethod(target_, method_.toLatin1().constData(), Qt::DirectConnection,
                              Q_ARG(QString, tagId_));
}

}  // namespace common
