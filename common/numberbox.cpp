#include "common/numberbox.h"

#include "platform/ui/ui.h"

#include <QLineEdit>

namespace common {

TypedNumber readNumberBox(QLineEdit* box, const QString& name, NumberKind kind, const QString& after) {
    TypedNumber n = readTypedNumber(box->text(), kind);
    if (n.refusal) {
        platform::ui::message(name + *n.refusal + after);
        box->setFocus();
        box->selectAll();
        return n;
    }
    if (box->text() != n.text)
        box->setText(n.text);
    return n;
}

}  // namespace common
