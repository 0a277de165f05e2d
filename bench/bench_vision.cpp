// vistrel's benchmarks, in one run, each against what it cannot do better
// than: loading the class cache of a kindergarten of 2,000 children in 60
// classes against the bare statements it runs (the class query and each
// class's child query, read to the end; target: within 1.5 times), and a
// page click in a page window against a plain load of the page it shows
// (within 1.3 times).
#include "bench/ratios.h"
#include "common/connect.h"
#include "common/html.h"
#include "common/pages.h"
#include "platform/browser/browser.h"
#include "testsupport/browserwaiters.h"
#include "vision/core/frmWEB.h"
#include "vision/core/pages.h"
#include "vision/core/pagewindows.h"
#include "platform/db/recordset.h"
#include "testsupport/responder.h"
#include "testsupport/testdatabase.h"
#include "vision/core/classcache.h"
#include "vision/core/state.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>


namespace {

const char* const kClassQuery =
    "select id,sClassID,dCreateTime,dLeaveTime,iSequence,iStartClass,sTeacher,iXN from classTab where iXN=0 "
    "order by dCreateTime desc,iSequence asc";

// The local file with the kindergarten, made once.
void prepareLocalFile(const QString& path) {
    platform::Connection c;
    c.open("DRIVER={SQLite3};Database=" + path);
    testsupport::runSqlScript(c, QStringLiteral(VANTO_SOURCE_ROOT) + "/db/vistrel/schema.sql");
    platform::Transaction tx(c);
    const int year = QDate::currentDate().year();
    int child = 0;
    for (int k = 0; k < 60; ++k) {
        const int entered = year - k % 4;
        c.execute("INSERT INTO classTab (sClassID, dCreateTime, dLeaveTime, iSequence, iStartClass, sTeacher, iXN) "
                  "VALUES (?, ?, ?, ?, ?, ?, 0)",
                  {QString("C%1").arg(k), QString("%1-09-01").arg(entered), QString("%1-07-15").arg(entered + 3),
                   k / 4 + 1, 1, QStringLiteral("老师%1").arg(k)});
        const int children = k < 20 ? 34 : 33;  // 20 × 34 + 40 × 33 = 2,000
        for (int n = 0; n < children; ++n, ++child)
            c.execute("INSERT INTO studentTab (sStudentID, sName, dBirthday, iSex, iC_id, sHomeAddr, sHomeTel, "
                      "sFather, sFatherPhone, sMonth, sMotherPhone, dInsertDate) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)",
                      {QString("%1").arg(child, 4, 10, QChar('0')), QStringLiteral("儿童%1").arg(child),
                       QString("%1-%2-15").arg(entered - 3).arg(n % 12 + 1), n % 2, k + 1,
                       QStringLiteral("沐城市滨江路%1号").arg(child), "0591-8000" + QString::number(child),
                       QStringLiteral("父%1").arg(child), "1390000" + QString::number(child),
                       QStringLiteral("母%1").arg(child), "1380000" + QString::number(child),
                       n % 5 ? QVariant() : QVariant(QString("%1-10-08").arg(entered))});
    }
    tx.commit();
}

void BM_LoadClasses(benchmark::State& state) {
    for (auto _ : state) {
        vision::loadClasses();
        benchmark::DoNotOptimize(vision::state().classCache.size());
    }
    if (vision::state().classCache.size() != 61)
        state.SkipWithError("the cache does not hold the 60 classes");
}

// Every field of every row read as text, as the load reads them.
int readAll(platform::Recordset& rs) {
    int n = 0;
    for (; !rs.eof(); rs.moveNext())
        for (int c = 0; c < rs.fieldCount(); ++c)
            n += int(rs.field(c).toString().size());
    return n;
}

void BM_BareStatements(benchmark::State& state) {
    platform::Connection& c = vision::state().localConnection;
    for (auto _ : state) {
        platform::Recordset classes;
        classes.open(kClassQuery, c);
        QList<int> ids{0};
        for (; !classes.eof(); classes.moveNext())
            ids << classes.field(0).toString().toInt();
        classes.moveFirst();
        int n = readAll(classes);
        for (int id : ids) {
            platform::Recordset children;
            children.open("select * from studentTab where   iC_ID=" + QString::number(id) + " order by sStudentID asc",
                          c);
            n += readAll(children);
        }
        benchmark::DoNotOptimize(n);
    }
}

BENCHMARK(BM_LoadClasses)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_BareStatements)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

// ---- A page click in a page window -----------------------------------------
// The round trip of a click (collect, dispatch, build the 2,000-row class
// list, write, load, bind) against loading the same page file straight into
// the browser.

QString bigListPage() {
    common::ListRows rows;
    for (int i = 0; i < 2000; ++i)
        rows << common::ListRow{common::ListCell::text(QStringLiteral("儿童%1").arg(i)),
                                common::ListCell::text(QStringLiteral("2020-01-%1").arg(i % 28 + 1)),
                                common::ListCell::text(i % 2 ? QStringLiteral("男") : QStringLiteral("女")),
                                common::ListCell::text(QString::number(i))};
    return vision::htmlHead(QStringLiteral("儿童列表"), 0, QString(), 90, QStringLiteral("#ffffff"), false, false) +
           QStringLiteral("<a href='javascript:noAction();' id=go value='action=classEdit&id=1'>go</a>") +
           vision::htmlListTableByAction({}, {QStringLiteral("姓名"), QStringLiteral("生日"), QStringLiteral("性别")},
                                         rows, QStringLiteral("student"), false, true, true, -1, 0, 0, 0, 0,
                                         QString(), QString()) +
           common::htmlTail();
}

vision::frmWEB* pageWindow() {
    static vision::frmWEB* w = [] {
        auto& st = vision::state();
        st.procedures.add(QStringLiteral("editClasHTML"), [](const QVariantList&) { return bigListPage(); });
        vision::newFrmWeb(QStringLiteral("class"), QStringLiteral("bench"), true, QString());
        vision::frmWEB* win = st.webForms.value(1);
        st.pageHtml = bigListPage();
        vision::showPage(win->WebEdit);
        browsertest::waitUntil([&] {
            return win->WebEdit->snapshot().loaded && win->WebEdit->isIdle() &&
                   win->boundIds().contains(QStringLiteral("go"));
        });
        return win;
    }();
    return w;
}

void BM_PageClickRoundTrip(benchmark::State& state) {
    vision::frmWEB* w = pageWindow();
    for (auto _ : state) {
        int done = 0;
        bool loaded = false;
        auto c = QObject::connect(w, &vision::frmWEB::pageDispatched, [&] { ++done; });
        auto c2 = QObject::connect(w->WebEdit, &platform::Browser::documentComplete, [&] { loaded = true; });
        browsertest::userClick(*w->WebEdit, QStringLiteral("go"));
        browsertest::waitUntil([&] { return done && loaded && w->WebEdit->isIdle() && !w->boundIds().isEmpty(); });
        QObject::disconnect(c);
        QObject::disconnect(c2);
    }
}

void BM_PlainLoadOfTheSamePage(benchmark::State& state) {
    vision::frmWEB* w = pageWindow();
    const QString file = common::pageFilePath(true);
    for (auto _ : state)
        browsertest::loadPage(*w->WebEdit, file);
}

BENCHMARK(BM_PageClickRoundTrip)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_PlainLoadOfTheSamePage)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    browsertest::prepareEngineEnvironment();
    QTemporaryDir dir;
    qputenv("VANTO_APP_FOLDER", dir.path().toUtf8());
    QApplication app(argc, argv);
    testsupport::ScriptedResponder responder;
    const QString path = dir.path() + "/Tessel20040729.qalv";
    prepareLocalFile(path);
    common::openLocalDatabase(vision::state().localConnection, path);

    const int status = bench::runAndReport(
        argc, argv, {{"vistrel loadClasses, 2,000 children / bare statements", "BM_LoadClasses", "BM_BareStatements", 1.5},
         {"vistrel page click, 2,000-row list / plain load", "BM_PageClickRoundTrip", "BM_PlainLoadOfTheSamePage", 1.3}});
    vision::destroyWindows();
    vision::state().localConnection.close();
    return status;
}
