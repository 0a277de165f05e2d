// The round trip of a page click (collect, dispatch, build a 20-row list page,
// write, load, snapshot, bind) against loading the same page file straight
// into the browser, which takes the same snapshot. Target: within 1.2 times
// the plain load.
#include "bench/ratios.h"
#include "clinic/core/frmAllTree.h"
#include "clinic/core/frmWEB.h"
#include "clinic/core/pages.h"
#include "clinic/core/pagewindows.h"
#include "clinic/core/state.h"
#include "common/html.h"
#include "common/pages.h"
#include "platform/browser/browser.h"
#include "testsupport/browserwaiters.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

QString listPage() {
    common::ListRows rows;
    for (int i = 0; i < 20; ++i)
        rows << common::ListRow{common::ListCell::text(QStringLiteral("张喆%1").arg(i)),
                                common::ListCell::text(QStringLiteral("2020-01-%1").arg(i % 28 + 1)),
                                common::ListCell::text(QStringLiteral("男")), common::ListCell::text(QString::number(i))};
    return common::htmlHead(QStringLiteral("列表"), 90, QStringLiteral("#ffffff")) +
           QStringLiteral("<a href='javascript:noAction();' id=go value='action=listHealthBigItemEdit&id=1'>go</a>") +
           common::htmlListTableByAction({}, {QStringLiteral("姓名"), QStringLiteral("生日"), QStringLiteral("性别")},
                                         rows, QStringLiteral("listHealthBigItem"), false, true, true, -1, 0, 1, 20,
                                         0, QString(), QString()) +
           common::htmlTail();
}

// The page window with the list page shown and bound, made once before the
// runs so that no run times its making; null when it did not get there.
clinic::frmWEB* window() {
    static clinic::frmWEB* w = []() -> clinic::frmWEB* {
        auto& st = clinic::state();
        clinic::registerPageWindows();
        st.pageProcedures.add(QStringLiteral("editBigItem"), [](const QVariantList&) { return listPage(); });
        clinic::newFrmWeb(QStringLiteral("jk_sz"), QStringLiteral("bench"), true, QString());
        clinic::frmWEB* win = st.webForms.value(1);
        browsertest::waitIdle(*win->WebEdit);
        st.pageHtml = listPage();
        clinic::showPage(win->WebEdit);
        const bool shown = browsertest::waitUntil([&] {
            return win->WebEdit->snapshot().loaded && win->WebEdit->isIdle() &&
                   win->boundIds().contains(QStringLiteral("go"));
        });
        return shown ? win : nullptr;
    }();
    return w;
}

void BM_PageClickRoundTrip(benchmark::State& state) {
    clinic::frmWEB* w = window();
    if (!w) {
        state.SkipWithError("the page window did not show its list page");
        return;
    }
    for (auto _ : state) {
        int done = 0;
        auto c = QObject::connect(w, &clinic::frmWEB::pageDispatched, [&] { ++done; });
        bool loaded = false;
        auto c2 = QObject::connect(w->WebEdit, &platform::Browser::documentComplete, [&] { loaded = true; });
        browsertest::userClick(*w->WebEdit, QStringLiteral("go"));
        const bool answered = browsertest::waitUntil(
            [&] { return done && loaded && w->WebEdit->isIdle() && !w->boundIds().isEmpty(); });
        QObject::disconnect(c);
        QObject::disconnect(c2);
        if (!answered) {
            state.SkipWithError("a click's page did not come back bound within the wait");
            break;
        }
    }
}

void BM_PlainLoadOfTheSamePage(benchmark::State& state) {
    clinic::frmWEB* w = window();
    if (!w) {
        state.SkipWithError("the page window did not show its list page");
        return;
    }
    const QString file = common::pageFilePath(true);
    // The window binds the loaded page's links as after a click; the load
    // ends when they are bound, as the round trip does, so that no binding
    // runs on into the next load.
    for (auto _ : state)
        if (!browsertest::loadPage(*w->WebEdit, file) || !browsertest::waitIdle(*w->WebEdit)) {
            state.SkipWithError("the page did not load within the wait");
            break;
        }
}

BENCHMARK(BM_PageClickRoundTrip)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_PlainLoadOfTheSamePage)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

}  // namespace

int main(int argc, char** argv) {
    browsertest::prepareEngineEnvironment();
    QTemporaryDir dir;
    qputenv("VANTO_APP_FOLDER", dir.path().toUtf8());
    QApplication app(argc, argv);
    window();
    const int status = bench::runAndReport(argc, argv,
                                           {{"page click round trip / plain load of the page", "BM_PageClickRoundTrip",
                                             "BM_PlainLoadOfTheSamePage", 1.2}});
    clinic::destroyWindows();
    return status;
}
