#include "platform/base/textcodec.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace platform {

QByteArray toAnsi(const QString& text) {
    QStringEncoder enc("GB18030");
    QByteArray out = enc.encode(text);
    return out;
}

QString fromAnsi(const QByteArray& bytes) {
    QStringDecoder dec("GB18030");
    QString out = dec.decode(bytes);
    return out;
}

}  // namespace platform
