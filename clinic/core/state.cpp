/*
 * Owns the one AppState, made at the first state() call, and gives its address to the common
 * database code whenever the object changes.
 */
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
    // The registrations of the program's modules outlive a reset.
    auto fresh = std::make_unique<AppState>();
    if (g_state) {
        fresh->procedures = g_state->procedures;
        fresh->pageProcedures = g_state->pageProcedures;
        fresh->pageEngine = g_state->pageEngine;
        fresh->windows = g_state->windows;
    }
    // The old state is destroyed here: references taken from state() earlier are dead afterwards.
    g_state = std::move(fresh);
    common::setDbState(g_state.get());
}

}  // namespace clinic
