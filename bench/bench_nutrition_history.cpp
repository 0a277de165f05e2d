// nutrane's assessment history of 10,000 stored diet surveys of 2,000
// children (the window made and its list filled) against the bare statements
// that read those rows: the register's children and the local reports,
// fetched through a plain ODBC loop. Target: the window within 2 times.
#include "bench/benchdb.h"
#include "bench/ratios.h"
#include "common/connect.h"
#include "nutrition/core/checktab.h"
#include "nutrition/core/frmH.h"
#include "nutrition/core/state.h"
#include "platform/grid/grid.h"
#include "testsupport/responder.h"
#include "testsupport/testdatabase.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sql.h>
#include <sqlext.h>


namespace {

constexpr int kChildren = 2000;
constexpr int kReportsPerChild = 5;  // 10,000 reports

QTemporaryDir* folder = nullptr;

void fill() {
    static bool done = false;
    if (done)
        return;
    auto& c = bench::database();
    testsupport::runSqlScript(c, QStringLiteral(VANTO_SOURCE_ROOT "/db/vanto/schema.sql"));
    // Ids are given, not left to the server, because the reports refer to them: child i has id i +
    // 1, the value stored as iS_Id below.
    QStringList children;
    for (int i = 0; i < kChildren; ++i)
        children << QStringLiteral("(%1, '2008%2', '张喆%3', %4, '2007-%5-%6')")
                        .arg(i + 1)
                        .arg(i, 5, 10, QLatin1Char('0'))
                        .arg(i)
                        .arg(i % 2)
                        .arg(i % 12 + 1, 2, 10, QLatin1Char('0'))
                        .arg(i % 28 + 1, 2, 10, QLatin1Char('0'));
    c.execute(QStringLiteral("INSERT INTO childsjtab (id, sNo, sName, iSex, dBirthday) VALUES ") + children.join(','));

    folder = new QTemporaryDir;
    const QString file = folder->filePath(QStringLiteral("Tessel20040729.wdx"));
    QFile::copy(QStringLiteral(VANTO_NUTRANE_LOCAL_FILE), file);
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    auto& st = nutrition::state();
    st.dbConnection.open(bench::databaseConnectionString());
    common::openLocalDatabase(st.localConnection, file);
    // The insert below fills both columns, so they have to exist first. The file is a new copy in
    // each run, so this does not meet columns added by an earlier one.
    st.localConnection.execute(QStringLiteral("alter table checkTab add column iType integer"));
    st.localConnection.execute(QStringLiteral("alter table checkTab add column sTMP1 text"));
    // Gives each stored report a body of 2,007 characters. The bare statement leaves sWeb out, so
    // a window that read it for its list would show up as slower.
    const QString page = QStringLiteral("<p>") + QString(2000, QChar(u'膳')) + QStringLiteral("</p>");
    // One transaction for the 10,000 inserts; otherwise each would be committed on its own, which
    // makes the set-up far slower.
    st.localConnection.execute(QStringLiteral("begin"));
    // Each child gets a report on the first of each month from January to May 2009, so 2,000
    // reports share a date and the id decides their order in the bare statement.
    for (int i = 0; i < kChildren; ++i)
        for (int n = 0; n < kReportsPerChild; ++n)
            st.localConnection.execute(
                QStringLiteral("insert into checkTab (dCheckTime,iS_Id,sWeb,sTMP1,iType) values (?,?,?,?,1)"),
                {QStringLiteral("2009-%1-01").arg(n + 1, 2, 10, QLatin1Char('0')), i + 1, page,
                 QStringLiteral("35.5,40.25,180,1200,600,9.5,8,700,500,0.6,0.7,8,60")});
    st.localConnection.execute(QStringLiteral("commit"));
    done = true;
}

// The constructor alone fills the list: the rows are counted right after it, without a further
// call. Its 1 goes with the iType 1 of the stored reports, which the bare statement filters by.
void BM_OpenNutritionHistory(benchmark::State& state) {
    fill();
    int lines = 0;
    for (auto _ : state) {
        nutrition::frmH w(1, nullptr);
        lines = w.gridH->rows() - 1;
        benchmark::DoNotOptimize(lines);
    }
    state.counters["lines"] = lines;
}

void BM_BareNutritionHistorySql(benchmark::State& state) {
    fill();
    auto& st = nutrition::state();
    const QByteArray children = "select id,sName,dBirthday,iSex from childsjtab";
    const QByteArray reports =
        "select id,dCheckTime,iS_Id,iType,sTMP1 from checkTab where iType=1 order by dCheckTime desc,id desc";
    int lines = 0;
    for (auto _ : state) {
        // The children's count goes into n and is dropped, so the lines counter shows the reports
        // and can be compared with the window's.
        int n = 0;
        benchmark::DoNotOptimize(bench::plainFetch(st.dbConnection, children, n));
        benchmark::DoNotOptimize(bench::plainFetch(st.localConnection, reports, lines));
    }
    state.counters["lines"] = lines;
}

// Real time, because much of the work is done by the database server, whose time is missing from
// this process's CPU time.
BENCHMARK(BM_OpenNutritionHistory)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_BareNutritionHistorySql)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testsupport::ScriptedResponder responder;
    const int status = bench::runAndReport(argc, argv,
                                           {{"nutrane history, 10,000 surveys / bare statements",
                                             "BM_OpenNutritionHistory", "BM_BareNutritionHistorySql", 2}});
    // The folder holds the file behind the state's local connection, so it is removed after the
    // reset.
    nutrition::resetState();
    delete folder;
    return status;
}
