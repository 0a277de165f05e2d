// vistrel's walk-in history: 10,000 walk-in screenings listed in the
// screening window with their ages, eye positions and verdicts, against the
// bare statements it runs (the list query read to its end and the verdict's
// read of each row), in one run; the ratio of the medians is printed at the
// end. Target: within 2 times.
#include "bench/ratios.h"
#include "common/connect.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid.h"
#include "testsupport/responder.h"
#include "testsupport/testdatabase.h"
#include "vision/core/localtables.h"
#include "vision/core/state.h"
#include "vision/reports/summaries.h"
#include "vision/screening/frmSJ.h"
#include "vision/screening/modHealthItem.h"

#include <QApplication>
#include <QDateEdit>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kRecords = 10000;

// The upper bound comes first and is exclusive, the lower one is inclusive. bareStatements'
// counterpart here binds 2100-01-01 and 2000-01-01, the same days as the window's range up to
// 2099-12-31.
const char* const kListQuery =
    "select * from sj where id<>0 and dCheckDate<? and dCheckDate>=? order by dCheckDate desc";
const char* const kVerdictQuery = "select * from sj where id=?";

// Global because the benchmark functions receive nothing but their State. It may exist only while
// main's QApplication does, so main creates and resets it explicitly.
std::unique_ptr<vision::frmSJ> g_window;

// Unlike the scripts, which run on a connection of their own, the rows go in through the program's
// connection, since createSjTable has to come before the inserts. That connection stays open for
// the benchmarks.
void prepareLocalFile(const QString& path) {
    platform::Connection c;
    c.open("DRIVER={SQLite3};Database=" + path);
    testsupport::runSqlScript(c, QStringLiteral(VANTO_SOURCE_ROOT) + "/db/vistrel/schema.sql");
    testsupport::runSqlScript(c, QStringLiteral(VANTO_SOURCE_ROOT) + "/db/vistrel/catalogue.sql");
    vision::state().localConnection.close();
    common::openLocalDatabase(vision::state().localConnection, path);
    vision::createSjTable();
    platform::Transaction tx(vision::state().localConnection);
    const char* const acuities[] = {"5.0", "4.9", "4.8", "4.7", "1.0", ""};
    const char* const spheres[] = {"+1.00", "+2.50D", "-0.75", "0.75", "", "-3.00d"};
    const char* const cylinders[] = {"0", "-0.50", "-1.25D", "", "+1.50", "-2.00"};
    const QDate first(2015, 1, 1);
    for (int k = 0; k < kRecords; ++k) {
        // The days run from 2015-01-01 to 2023-03-19. 10,000 records over 3,000 days put four on
        // each of the first 1,000 days and three on the others, so the list's date order has many
        // ties.
        const QDate checked = first.addDays(k % 3000);
        // Birthdays lie three to six years and up to 199 days before the screening. For k = 7 the
        // check is on 2015-01-08 and the birthday six years and seven days earlier, 2009-01-01.
        // Every fifth record has no iSmallId7, and the other lists include empty values too.
        vision::state().localConnection.execute(
            "insert into sj (sNo,sName,dBirthday,iSex,dCheckDate,sSchool,sClass,iSmallId1,iSmallId2,iSmallId3,"
            "iSmallId4,iSmallId5,iSmallId6,iSmallId7,iSmallId8) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
            {QString("2015%1").arg(k, 6, 10, QChar('0')), QStringLiteral("儿童%1").arg(k),
             checked.addYears(-3 - k % 4).addDays(-(k % 200)).toString("yyyy-MM-dd"), k % 2,
             checked.toString("yyyy-MM-dd"), QStringLiteral("幼儿园%1").arg(k % 20), QStringLiteral("班%1").arg(k % 12),
             acuities[k % 6], acuities[(k + 1) % 6], spheres[k % 6], spheres[(k + 2) % 6], cylinders[k % 6],
             cylinders[(k + 3) % 6], k % 5 ? QString::number(k % 3) : QString(), QString::number(k % 4)});
    }
    tx.commit();
}

void BM_WalkInHistory(benchmark::State& state) {
    for (auto _ : state)
        g_window->cmdSearch_Click();
    // The grid counts its heading as a row, hence the one added. The grid still holds the last
    // search's result, so checking it needs no further query.
    if (g_window->gridH->rows() != kRecords + 1)
        state.SkipWithError("the history does not list the 10,000 screenings");
}

// Reads the current row only and leaves the recordset where it is; the caller moves on.
int readAll(platform::Recordset& rs) {
    int n = 0;
    for (int c = 0; c < rs.fieldCount(); ++c)
        n += int(rs.field(c).toString().size());
    return n;
}

void BM_BareHistoryStatements(benchmark::State& state) {
    platform::Connection& c = vision::state().localConnection;
    for (auto _ : state) {
        platform::Recordset list;
        list.open(kListQuery, c, {QStringLiteral("2100-01-01"), QStringLiteral("2000-01-01")});
        int n = 0;
        for (; !list.eof(); list.moveNext()) {
            n += readAll(list);
            platform::Recordset one;
            // Each listed row is fetched a second time by its id, as the verdict does, which makes
            // 10,001 statements per iteration.
            one.open(kVerdictQuery, c, {list.field(QStringLiteral("id")).toString().toInt()});
            if (!one.eof())
                n += readAll(one);
        }
        benchmark::DoNotOptimize(n);
    }
}

BENCHMARK(BM_WalkInHistory)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_BareHistoryStatements)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testsupport::ScriptedResponder responder;
    QTemporaryDir dir;
    prepareLocalFile(dir.path() + "/Tessel20040729.qalv");
    vision::loadHealthItems();
    vision::registerReports();
    g_window = std::make_unique<vision::frmSJ>();
    // The range has to contain every generated day, or the row count check fails.
    g_window->dStartDate->setDate(QDate(2000, 1, 1));
    g_window->dEndDate->setDate(QDate(2099, 12, 31));

    const int status = bench::runAndReport(
        argc, argv,
        {{"vistrel walk-in history, 10,000 screenings / bare statements", "BM_WalkInHistory",
          "BM_BareHistoryStatements", 2.0}});
    // Left to static destruction, the window would go after QApplication, which Qt does not allow
    // for widgets. It also goes before the connection it works on is closed.
    g_window.reset();
    vision::state().localConnection.close();
    return status;
}
