// vistrel's session pages over a kindergarten of 2,000 children in 60
// classes with eight results each: the kindergarten screening summary and
// the refraction statistics, each against the bare statements it runs (the
// child query and one result query per child, read to the end), in one run;
// the ratios of the medians are printed at the end. Target: within 1.5 times.
#include "bench/ratios.h"
#include "common/connect.h"
#include "platform/db/recordset.h"
#include "testsupport/responder.h"
#include "testsupport/testdatabase.h"
#include "vision/core/state.h"
#include "vision/reports/summaries.h"
#include "vision/screening/checksessions.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>


namespace {

// Every class runs from 1 September of 2021 to 2023 until 15 July three years later, so this day
// lies inside all 60 spans. A day outside one of them would drop its children from the queries and
// trip the 2,000 checks.
const QString kDay = QStringLiteral("2024-05-10");

// The four placeholders are, in order, leaving date, insert date, class start and class end.
// studentTab.* must stay first, because bareStatements takes column 0 of each row as the child's
// id.
const char* const kSummaryChildren =
    "select studentTab.*,classTab.dCreateTime,classTab.dLeaveTime,classTab.iSequence,classTab.iStartClass "
    "from studentTab inner join classTab on classTab.id=studentTab.iC_Id where "
    "(studentTab.iStatus=1 or (studentTab.iStatus=4 and studentTab.dLeaveDate>?)) and "
    "(studentTab.dInsertDate is null or studentTab.dInsertDate='' or studentTab.dInsertDate<=?) and "
    "classTab.iXN=0 and classTab.dCreateTime<=? and classTab.dLeaveTime>=? "
    "order by studentTab.iC_Id desc,studentTab.sStudentID asc,studentTab.sName asc";
// Takes the session id, then the child id. The eight items listed are the ones prepareLocalFile
// stores for each child, so no row is filtered out.
const char* const kSummaryResults =
    "select iSmallItemID,sValue from checkBodyAllTab where iMainID=? and iS_Id=? and iSmallItemID in "
    "(11,12,129,130,131,132,147,148)";
// The placeholders come in another order than in kSummaryChildren (class start, class end, leaving
// date, insert date). One argument list serves both queries only because all four values are the
// same day.
const char* const kStatisticsChildren =
    "select studentTab.* from studentTab inner join classTab on studentTab.iC_Id=classTab.id "
    "where classTab.iXN=0 and classTab.dCreateTime<=? and classTab.dLeaveTime>=? and "
    "(studentTab.iStatus=1 or (studentTab.iStatus=4 and studentTab.dLeaveDate>?)) and "
    "(studentTab.dInsertDate is null or studentTab.dInsertDate='' or studentTab.dInsertDate<=?)";
const char* const kStatisticsResults = "select iSmallItemID,sValue from checkBodyAllTab where iMainID=? and iS_Id=?";

// Fills the file through a connection of its own. Children get explicit ids 1 to 2,000, while
// classes are inserted without an id and then referred to as k + 1, which relies on an empty table
// numbering its rows from 1.
void prepareLocalFile(const QString& path) {
    platform::Connection c;
    c.open("DRIVER={SQLite3};Database=" + path);
    testsupport::runSqlScript(c, QStringLiteral(VANTO_SOURCE_ROOT) + "/db/vistrel/schema.sql");
    // A single transaction covers all 18,061 inserts (1 session, 60 classes, 2,000 children,
    // 16,000 results). Without it SQLite would commit each one separately, which is far slower.
    platform::Transaction tx(c);
    c.execute("INSERT INTO checkBodyMainTab (id, dCheckTime, iType) VALUES (1, ?, 4)", {kDay});
    const char* const acuities[] = {"5.0", "4.9", "4.8", "4.7", "1.0", "0.8"};
    const char* const spheres[] = {"+1.00", "+2.50D", "-0.75", "0.75", "+3.00d", ""};
    const char* const cylinders[] = {"0", "-0.50", "-1.25D", "+1.50", "-2.00", ""};
    int child = 0;
    for (int k = 0; k < 60; ++k) {
        const int entered = 2021 + k % 3;
        // Three neighbouring classes share a sequence number and differ in entry year: k = 3, 4
        // and 5 all get 2, with 2021, 2022 and 2023. iXN is 0 because both child queries ask for
        // that.
        c.execute("INSERT INTO classTab (sClassID, dCreateTime, dLeaveTime, iSequence, iStartClass, iXN) "
                  "VALUES (?, ?, ?, ?, 1, 0)",
                  {QString("C%1").arg(k), QString("%1-09-01").arg(entered), QString("%1-07-15").arg(entered + 3),
                   k / 3 + 1});
        const int children = k < 20 ? 34 : 33;  // 20 × 34 + 40 × 33 = 2,000
        for (int n = 0; n < children; ++n, ++child) {
            // Every fifth child of a class has an insert date, at the latest 2023-10-08, and the
            // rest have null, so both forms pass the queries' insert date test. iStatus is left to
            // the schema, whose default has to be a status the queries accept.
            c.execute("INSERT INTO studentTab (id, sStudentID, sName, dBirthday, iSex, iC_id, dInsertDate) "
                      "VALUES (?,?,?,?,?,?,?)",
                      {child + 1, QString("%1").arg(child, 4, 10, QChar('0')), QStringLiteral("儿童%1").arg(child),
                       QString("%1-%2-15").arg(entered - 3 + n % 2).arg(n % 12 + 1), n % 2, k + 1,
                       n % 5 ? QVariant() : QVariant(QString("%1-10-08").arg(entered))});
            // The offsets give the two items of a pair different values, and the lists mix signs,
            // suffixes and empty text. Child 5, for example, gets "0.8" and "5.0" for 12 and 11,
            // an empty 131 beside "+2.50D" in 129, and an empty 132 beside "-1.25D" in 130.
            const QList<std::pair<int, QString>> values = {
                {12, acuities[child % 6]},   {11, acuities[(child + 1) % 6]}, {131, spheres[child % 6]},
                {129, spheres[(child + 2) % 6]}, {132, cylinders[child % 6]}, {130, cylinders[(child + 3) % 6]},
                {148, QString::number(child % 4)}, {147, QString::number(child % 3)}};
            for (const auto& [item, value] : values)
                c.execute("INSERT INTO checkBodyAllTab (iMainID, iS_id, iSmallItemID, sValue) VALUES (1,?,?,?)",
                          {child + 1, item, value});
        }
    }
    // The pages read through a second connection, which sees these rows only once they are
    // committed.
    tx.commit();
}

void BM_KindergartenSummary(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(vision::sl_stat_html(0).size());
    // Builds the page once more after the timed loop, so the check costs the figure nothing. An
    // error set here makes runAndReport treat the target as not measured, and therefore as not
    // held.
    if (!vision::sl_stat_html(0).contains("<td>2000</td>"))
        state.SkipWithError("the summary does not list the 2,000 children");
}

void BM_RefractionStatistics(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(vision::sl_qg_stat(0).size());
    // The text must match to the space, so a change in the layout of the total row trips this
    // check even if the count is right.
    if (!vision::sl_qg_stat(0).contains("<td>合计</td>    <td>2000</td>"))
        state.SkipWithError("the statistics do not count the 2,000 children");
}

// Every field of every row read as text.
int readAll(platform::Recordset& rs) {
    int n = 0;
    for (; !rs.eof(); rs.moveNext())
        for (int c = 0; c < rs.fieldCount(); ++c)
            n += int(rs.field(c).toString().size());
    return n;
}

// Repeats the pages' access pattern, one child query and then one result query per child, on the
// same connection the pages use. The summed text lengths make the result depend on every field
// read.
int bareStatements(const char* childQuery, const char* resultQuery) {
    platform::Connection& c = vision::state().localConnection;
    platform::Recordset children;
    children.open(childQuery, c, {kDay, kDay, kDay, kDay});
    int n = 0;
    for (; !children.eof(); children.moveNext()) {
        for (int f = 0; f < children.fieldCount(); ++f)
            n += int(children.field(f).toString().size());
        platform::Recordset results;
        // The 1 is the id of the only session that prepareLocalFile inserts.
        results.open(resultQuery, c, {1, children.field(0).toString().toInt()});
        n += readAll(results);
    }
    return n;
}

void BM_BareSummaryStatements(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(bareStatements(kSummaryChildren, kSummaryResults));
}

void BM_BareStatisticsStatements(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(bareStatements(kStatisticsChildren, kStatisticsResults));
}

// Repetitions set here take precedence over the repetitions flag that runAndReport adds. With
// aggregates only, the collector receives the median and standard deviation instead of the nine
// single times.
BENCHMARK(BM_KindergartenSummary)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_BareSummaryStatements)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_RefractionStatistics)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_BareStatisticsStatements)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    // Has to come before QApplication, which picks its platform plugin when constructed. A value
    // already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testsupport::ScriptedResponder responder;
    QTemporaryDir dir;
    const QString path = dir.path() + "/Tessel20040729.qalv";
    prepareLocalFile(path);
    common::openLocalDatabase(vision::state().localConnection, path);
    vision::state().schoolName = QStringLiteral("沐城市实验幼儿园");
    vision::loadCheckSessions();

    const int status = bench::runAndReport(
        argc, argv,
        {{"vistrel kindergarten summary, 2,000 children / bare statements", "BM_KindergartenSummary",
          "BM_BareSummaryStatements", 1.5},
         {"vistrel refraction statistics / bare statements", "BM_RefractionStatistics", "BM_BareStatisticsStatements",
          1.5}});
    // The connection belongs to the program's state and would outlive dir, so it is closed before
    // the temporary folder is deleted on return.
    vision::state().localConnection.close();
    return status;
}
