/*
 * Gathers the modules' own registration calls in one place; procedures of a module left out of
 * this list stay unknown to callProcedure, and calling them by name does nothing.
 */
#include "vision/app/program.h"

#include "vision/reports/summaries.h"
#include "vision/roster/roster.h"
#include "vision/screening/checksessions.h"
#include "vision/screening/frmSJ.h"
#include "vision/screening/frmTJGrid.h"
#include "vision/screening/modHealth.h"
#include "vision/screening/modHealthItem.h"
#include "vision/screening/slmodel.h"

namespace vision {

void registerVisionModules() {
    registerHealthItems();
    registerCheckSessions();
    registerSLModel();
    registerHealth();
    registerClassEntry();
    registerReports();
    registerRoster();
    registerWalkIn();
}

}  // namespace vision
