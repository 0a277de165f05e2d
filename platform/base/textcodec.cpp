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
    // The decoder keeps a character that the input ends in the middle of for
    // more input and never shows it; a NUL after the end makes it give that
    // character up as a replacement character, and is then cut off again.
    QStringDecoder dec("GB18030");
    QString out = dec.decode(bytes + QByteArray(1, '\0'));
    out.chop(1);
    return out;
}

}  // namespace platform
