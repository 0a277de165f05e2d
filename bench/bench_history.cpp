// Opening the check-up history of 10,000 check-ups (the window made and its
// search run: the statement, the count, every line with its age) against the
// bare statement that search runs, fetched through a plain ODBC loop.
// Target: the window within 2 times the statement.
#include "bench/benchdb.h"
#include "clinic/checkuplists/frmTJH.h"
#include "clinic/core/state.h"
#include "platform/grid/grid.h"
#include "testsupport/testdatabase.h"

#include <QApplication>
#include <QStringList>
#include <benchmark/benchmark.h>
#include <sql.h>
#include <sqlext.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

constexpr int kChildren = 2000;
constexpr int kCheckupsPerChild = 5;  // 10,000 check-ups
constexpr int kItemsPerCheckup = 10;  // 100,000 result rows

void fill() {
    static bool done = false;
    if (done)
        return;
    auto& c = bench::database();
    testsupport::runSqlScript(c, QStringLiteral(VANTO_SOURCE_ROOT "/db/vanto/schema.sql"));
    QStringList children;
    for (int i = 0; i < kChildren; ++i)
        children << QStringLiteral("('2008%1', '张喆%2', %3, '2007-%4-%5')")
                        .arg(i, 5, 10, QLatin1Char('0'))
                        .arg(i)
                        .arg(i % 2)
                        .arg(i % 12 + 1, 2, 10, QLatin1Char('0'))
                        .arg(i % 28 + 1, 2, 10, QLatin1Char('0'));
    c.execute(QStringLiteral("INSERT INTO childsjtab (sNo, sName, iSex, dBirthday) VALUES ") + children.join(','));
    // Each insert carries 100 children with 5 check-ups of 10 items, 5,000 rows, so 20 inserts
    // make the 100,000. kChildren has to stay a multiple of 100.
    for (int i = 0; i < kChildren; i += 100) {
        // The child number has to be built exactly as for childsjtab above, or the check-ups match
        // no child: child 7 is '200800007' in both. Months are 01, 03, 05, 07 and 09 and days stop
        // at 28, so each date is valid and a child has five different ones.
        QStringList rows;
        for (int k = i; k < i + 100; ++k)
            for (int n = 0; n < kCheckupsPerChild; ++n)
                for (int item = 1; item <= kItemsPerCheckup; ++item)
                    rows << QStringLiteral("('2009-%1-%2', '2008%3', %4, '12.5', 1)")
                                .arg(n * 2 + 1, 2, 10, QLatin1Char('0'))
                                .arg(k % 28 + 1, 2, 10, QLatin1Char('0'))
                                .arg(k, 5, 10, QLatin1Char('0'))
                                .arg(item);
        c.execute(QStringLiteral("INSERT INTO checkbodysjtab (dCheckTime, sNo, iSmallItemID, sValue, iCheck) VALUES ") +
                  rows.join(','));
    }
    auto& st = clinic::state();
    st.dbConnection.open(bench::databaseConnectionString());
    done = true;
}

// The statement of a search without conditions, as the window ran it.
QByteArray historySql() {
    // Runs one search at the first call and keeps the text it left in lastSql, so the bare side
    // measures the window's own statement and follows it when it changes. Needs the connection
    // that fill opens.
    static QByteArray sql = [] {
        clinic::frmTJH w;
        w.cmdSearch_Click();
        return clinic::state().lastSql.toUtf8();
    }();
    return sql;
}

void BM_OpenHistory(benchmark::State& state) {
    fill();
    int lines = 0;
    // The window is made, searched and destroyed inside the loop, so all three are timed. The
    // grid's heading row is not a line, hence the minus one.
    for (auto _ : state) {
        clinic::frmTJH w;
        w.cmdSearch_Click();
        lines = w.gridChild->rows() - 1;
        benchmark::DoNotOptimize(lines);
    }
    state.counters["lines"] = lines;
}

void BM_BareHistorySql(benchmark::State& state) {
    fill();
    // Fetched before the loop, so that the window's search is not part of the bare time.
    const QByteArray sql = historySql();
    int lines = 0;
    for (auto _ : state) {
        SQLHSTMT h = SQL_NULL_HSTMT;
        SQLAllocHandle(SQL_HANDLE_STMT, static_cast<SQLHDBC>(clinic::state().dbConnection.handle()), &h);
        SQLExecDirect(h, (SQLCHAR*)sql.constData(), SQL_NTS);
        qsizetype total = 0;
        lines = 0;
        char buf[1024];
        while (SQL_SUCCEEDED(SQLFetch(h))) {
            ++lines;
            // Reads five columns as text, so the statement has to return at least that many. A
            // null comes back with a negative length, and ind > 0 passes over it as over an empty
            // value.
            for (SQLUSMALLINT i = 1; i <= 5; ++i) {
                SQLLEN ind = 0;
                SQLGetData(h, i, SQL_C_CHAR, buf, sizeof buf, &ind);
                if (ind > 0)
                    total += QString::fromUtf8(buf, ind).size();
            }
        }
        // Freeing the handle also closes its cursor; the next iteration starts with a new
        // statement on the same connection.
        SQLFreeHandle(SQL_HANDLE_STMT, h);
        benchmark::DoNotOptimize(total);
    }
    state.counters["lines"] = lines;
}

BENCHMARK(BM_OpenHistory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareHistorySql)->Unit(benchmark::kMillisecond);

}  // namespace
