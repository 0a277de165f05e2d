// One run of the clinic's check-up benchmarks: saving a check-up of 40 items
// against the bare statements it runs, and the list windows at a clinic's
// scale against plain fetch loops of what they show.
#include "bench/ratios.h"
#include "clinic/core/state.h"
#include "platform/ui/application.h"
#include "testsupport/responder.h"

#include <QApplication>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // As the programs run: their locale, fonts, their memory kept between searches.
    platform::ui::Application app(argc, argv);
    // A failing save reports itself in the error window: the scripted
    // responder closes it, and the benchmark stops with the error.
    testsupport::ScriptedResponder responder;
    const int status = bench::runAndReport(
        argc, argv,
        {{"saveCheckUp, 40 items / its bare statements", "BM_SaveCheckUp", "BM_BareStatements", 2},
         {"history, 10,000 check-ups / fetch of their 100,000 rows", "BM_History10k", "BM_CheckRows10k", 3},
         {"history, 30,000 check-ups (6,000 children) / 10,000", "BM_History30k", "BM_History10k", 3.6},
         {"history, 100,000 check-ups (20,000 children) / 10,000", "BM_History100k", "BM_History10k", 12},
         {"follow-up list, 100,000 children / fetch of its rows", "BM_FollowUp", "BM_FollowUpRows", 3},
         {"child list, 100,000 children / fetch of its rows", "BM_ChildList", "BM_ChildListRows", 3}});
    clinic::state().dbConnection.close();
    return status;
}
