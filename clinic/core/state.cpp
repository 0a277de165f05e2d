#include "clinic/core/state.h"

#include <memory>

namespace clinic {

namespace {
std::unique_ptr<AppState> g_state;
}

AppState& state() {
    if (!g_state) {
        g_state = std::make_unique<AppState>();
        common::setDbState(g_state.get());
    }
    return *g_state;
}

void resetState() {
    common::ProcedureRegistry procs;
    if (g_state)
        procs = g_state->procedures;
    g_state = std::make_unique<AppState>();
    g_state->procedures = procs;
    common::setDbState(g_state.get());
}

}  // namespace clinic
