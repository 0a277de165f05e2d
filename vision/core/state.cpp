/*
 * Creates the program's state on first use and gives the database layer a pointer to that same
 * object; a reset replaces it but carries the registered procedures over.
 */
#include "vision/core/state.h"

#include <memory>

namespace vision {

namespace {
std::unique_ptr<VisionState> g_state;
}

VisionState& state() {
    if (!g_state) {
        g_state = std::make_unique<VisionState>();
        common::setDbState(g_state.get());
    }
    return *g_state;
}

void resetState() {
    auto fresh = std::make_unique<VisionState>();
    if (g_state)
        fresh->procedures = g_state->procedures;
    // Destroys the old state: references from earlier state() calls end here, and the database
    // layer's pointer must be renewed.
    g_state = std::move(fresh);
    common::setDbState(g_state.get());
}

bool callProcedure(const QString& name, const QVariantList& args, QString* result) {
    const Procedure* found = state().procedures.find(name);
    if (!found)
        return false;
    // A copy: the procedure may register others while it runs.
    const Procedure p = *found;
    const QString page = p(args);
    if (result)
        *result = page;
    return true;
}

}  // namespace vision
