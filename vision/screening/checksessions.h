#pragma once

// The screening sessions of the local file (checkBodyMainTab) as the program
// names them: by their index in checkSessions, newest first.
namespace vision {

// Rebuilds checkSessions and hasCheckSessions from the sessions that are not
// teachers' checks, newest date first (sessions of one date in the order of
// their ids). A failure (the table missing) throws to the caller and leaves
// both as they were.
void loadCheckSessions();

// Registers loadCheckSessions for the screening page window.
void registerCheckSessions();

}  // namespace vision
