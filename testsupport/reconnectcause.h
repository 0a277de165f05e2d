#pragma once
// Why the program cannot connect again once its connection to the database
// server is lost, as the tests bring it about, and what the error window
// says of it.
#include "common/errors.h"
#include "testsupport/errorwindow.h"
#include "testsupport/responder.h"

#include <QString>
#include <functional>

#include <gtest/gtest.h>

namespace testsupport {

// A cause the test brings about and mends, and how the new connection
// fails for it: no server answers (NoServer), or the server answers and
// refuses, saying its SQLSTATE, number and words.
struct ReconnectCause {
    const char* what;
    std::function<void()> cause, mend;
    common::ConnectionGone gone;
    const char* state;
    long number;
    const char* words;
};

// Runs action twice with the cause in place (the first time finds the
// connection gone, the second tries a new one first): each time the error
// window says where (line 1) and why the connection could not be made again,
// with the statement last run.
inline void expectEachTimeTold(ScriptedResponder& r, const ReconnectCause& k, const QString& where,
                               const QString& lastSql, const std::function<void()>& action) {
    for (int time = 0; time < 2; ++time) {
        SCOPED_TRACE(time);
        const ErrorWindowSeen seen = errorWindowOf(r, action);
        if (k.gone == common::ConnectionGone::NoServer)
            expectConnectionGone(seen, where, time == 1, lastSql);
        else
            expectConnectionRefused(seen, where, k.gone, k.state, k.number, k.words, lastSql);
    }
}

}  // namespace testsupport
