// nutrane's diet analysis of a 60-row survey day of the shipped food library
// (the report built from its three look-ups per food and stored in the
// local file) against the bare statements it runs: the same look-ups fetched
// through a plain ODBC loop and the same insert. Target: within 2 times.
#include "bench/benchdb.h"
#include "bench/ratios.h"
#include "common/connect.h"
#include "nutrition/core/checktab.h"
#include "nutrition/core/state.h"
#include "nutrition/diet/dietreport.h"
#include "platform/db/recordset.h"
#include "testsupport/responder.h"
#include "testsupport/testdatabase.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kRows = 60;

// Created by fill() and deleted at the end of main. It stays null if no benchmark ran, for example
// under a filter, and deleting null does nothing.
QTemporaryDir* folder = nullptr;
QList<int> foodIds;

// The library calls a benchmark function several times while it settles the iteration count, so
// the flag limits the preparation to the first call. A second run would try to add the same
// columns again and append the food ids twice.
void fill() {
    static bool done = false;
    if (done)
        return;
    auto& c = bench::database();
    testsupport::runSqlScript(c, QStringLiteral(VANTO_SOURCE_ROOT "/db/vanto/schema.sql"));
    testsupport::runSqlScript(c, QStringLiteral(VANTO_SOURCE_ROOT "/db/vanto/reference/food.sql"));
    folder = new QTemporaryDir;
    const QString file = folder->filePath(QStringLiteral("Tessel20040729.wdx"));
    // The benchmarks store reports in the local file, so they work on a copy and leave the source
    // file as it was.
    QFile::copy(QStringLiteral(VANTO_NUTRANE_LOCAL_FILE), file);
    // QFile::copy carries the permissions over, so a read-only source would give a copy that
    // cannot be written.
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    auto& st = nutrition::state();
    st.dbConnection.open(bench::databaseConnectionString());
    common::openLocalDatabase(st.localConnection, file);
    st.localConnection.execute(QStringLiteral("alter table checkTab add column iType integer"));
    st.localConnection.execute(QStringLiteral("alter table checkTab add column sTMP1 text"));
    platform::Recordset rs;
    // Ordering by id before the limit selects the same foods on each run against the same library.
    rs.open(QStringLiteral("select id from foodtab_new order by id limit ?"), st.dbConnection, {kRows});
    for (; !rs.eof(); rs.moveNext())
        foodIds << rs.field(0).toString().toInt();
    done = true;
}

// Needs foodIds, so fill() must come first. Row i carries the amount 50 + i as text and as a
// number: 50 for the first row, 109 for the sixtieth. The age text agrees with the dates, since
// 2006-03-01 to 2010-06-15 is four years and three months.
nutrition::DietSurveyInput survey() {
    nutrition::DietSurveyInput in;
    in.name = QStringLiteral("王小明");
    in.checkDate = QDate(2010, 6, 15);
    in.birthday = QDate(2006, 3, 1);
    in.ageText = QStringLiteral("4岁3个月");
    in.sexText = QStringLiteral("男");
    in.childId = 1;
    for (int i = 0; i < foodIds.size(); ++i)
        in.rows.append({QStringLiteral("食物") + QString::number(i), QString::number(foodIds[i]),
                        QString::number(50 + i), double(50 + i)});
    return in;
}

// Both benchmarks store through this function, so the cost of the insert path is on both sides of
// the ratio.
void store(const QString& page, const QString& totals) {
    nutrition::checktab::StoredReport row;
    row.kind = nutrition::checktab::dietSurvey;
    row.checkDate = QDate(2010, 6, 15);
    row.childId = 1;
    row.web = page;
    row.nutrientTotals = totals;
    nutrition::checktab::appendReport(row);
}

void BM_DietAnalysis(benchmark::State& state) {
    fill();
    const nutrition::DietSurveyInput in = survey();
    for (auto _ : state) {
        const nutrition::DietReport r = nutrition::buildDietReport(in);
        store(r.page, r.nutrientTotalsText);
    }
}

void BM_BareDietAnalysisSql(benchmark::State& state) {
    fill();
    auto& db = nutrition::state().dbConnection;
    // Built once before the timed loop: the bare side stores a page of the real size without being
    // charged for building it.
    const QString page = nutrition::buildDietReport(survey()).page;
    for (auto _ : state) {
        int n = 0;
        // Three fetches for each food, so 60 foods make 180 statements before the one store.
        for (int id : foodIds) {
            const QByteArray digits = QByteArray::number(id);
            benchmark::DoNotOptimize(
                bench::plainFetch(db, "select sFoodName,iFoodClass,id from foodtab_new where id=" + digits, n));
            benchmark::DoNotOptimize(bench::plainFetch(db, "select * from foodtab_new where id=" + digits, n));
            benchmark::DoNotOptimize(bench::plainFetch(
                db, "select iFoodClass,fPrec,fProtein,fFat,fCH2O,fEnergy from foodtab_new  where id=" + digits, n));
        }
        store(page, QStringLiteral("1,2,3"));
    }
}

BENCHMARK(BM_DietAnalysis)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareDietAnalysisSql)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testsupport::ScriptedResponder responder;
    const int status = bench::runAndReport(
        argc, argv, {{"nutrane diet analysis, 60 rows / bare statements", "BM_DietAnalysis", "BM_BareDietAnalysisSql", 2}});
    // The state is reset before the folder is deleted, because its local connection was opened on
    // a file in that folder.
    nutrition::resetState();
    delete folder;
    return status;
}
