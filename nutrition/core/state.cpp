/*
 * Makes the program-wide state on first use, gives it to the shared code as its database state,
 * and swaps it for a fresh one on reset.
 */
#include "nutrition/core/state.h"

#include "nutrition/core/frmSJ.h"

#include <memory>

namespace nutrition {

namespace {
std::unique_ptr<AppState> g_state;
}

AppState::AppState() : random(std::random_device{}()) {}

AppState::~AppState() {
    delete mainWindow.data();
    closeRecordsets();
    localConnection.close();
    dbConnection.close();
}

AppState& state() {
    if (!g_state) {
        g_state = std::make_unique<AppState>();
        common::setDbState(g_state.get());
    }
    return *g_state;
}

void resetState() {
    auto fresh = std::make_unique<AppState>();
    if (g_state) {
        fresh->reportActions = g_state->reportActions;
        fresh->mainWindowAttachments = g_state->mainWindowAttachments;
        fresh->guidanceReport = g_state->guidanceReport;
    }
    common::setDbState(fresh.get());
    // The old state is destroyed only here, after the shared code has been given the new one.
    g_state = std::move(fresh);
}

}  // namespace nutrition
