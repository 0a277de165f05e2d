#pragma once
#include <QString>
#include <QVariant>

namespace common {

// Placeholder until the value helpers land; see values.cpp.
int toInt(const QVariant& value);

}  // namespace common
