#pragma once
#include <QString>

class QAbstractButton;

namespace testsupport {
class ScriptedResponder;
}

namespace clinic::testing {

// The child picker that opener opens, answered as a nurse answers it: the
// card number searched and its row chosen.
void pickChild(testsupport::ScriptedResponder& responder, const QString& cardNo, QAbstractButton* opener);

}  // namespace clinic::testing
