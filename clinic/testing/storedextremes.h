#pragma once
// pelmora and pelrico on a database whose catalogue, settings and register
// hold the extremes of their columns' types: the program starts, and every
// window of its registry opens, with at most the error window that names a
// value the program cannot use.
#include "testsupport/extremes.h"

#include <functional>

namespace platform {
class Connection;
}

namespace clinic::testing {

// The tables of the catalogue, the settings and the register.
QStringList catalogueSettingsAndRegisterTables();

// Sets the extreme (testsupport::setExtremes; appParamTab's values take the
// long number), starts the program with start (true when it started), opens
// every registered window but leftOut, and expects each error window shown,
// at the start or at a window, to be the one of stored values the program
// cannot use: without the repair button, naming a value stored. Printed with
// VANTO_WALK_REPORT set.
void expectStartAndWindowsOn(platform::Connection& db, testsupport::Extreme extreme,
                             const std::function<bool()>& start, const QStringList& leftOut = {});

}  // namespace clinic::testing
