#include "common/values.h"

namespace common {

int toInt(const QVariant& value) { return value.toString().toInt(); }

}  // namespace common
