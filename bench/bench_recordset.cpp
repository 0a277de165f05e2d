// Reading 10,000 rows of a wide table through Recordset, each field by its
// name as the programs read them, against a plain ODBC fetch loop reading the
// same fields into QStrings. Target: Recordset within 1.15 times the loop.
#include "bench/benchdb.h"
#include "bench/ratios.h"
#include "platform/db/recordset.h"

#include <QStringList>
#include <benchmark/benchmark.h>
#include <sql.h>
#include <sqlext.h>

namespace {

// Must stay a multiple of 500: fill() inserts in whole batches of 500, so 10,200 would put 10,500
// rows in the table.
constexpr int kRows = 10000;
constexpr int kCols = 20;
const char* kQuery = "select * from widetab";

// Both benchmarks call this first and only the first call builds the table, so each can run alone
// and no iteration times the filling.
void fill() {
    static bool done = false;
    if (done)
        return;
    auto& c = bench::database();
    QStringList cols;
    for (int i = 0; i < kCols; ++i)
        cols << QStringLiteral("c%1 VARCHAR(40)").arg(i);
    c.execute(QStringLiteral("DROP TABLE IF EXISTS widetab"));
    c.execute(QStringLiteral("CREATE TABLE widetab (id INT AUTO_INCREMENT PRIMARY KEY, %1) ENGINE=MyISAM")
                  .arg(cols.join(QStringLiteral(", "))));
    // Twenty statements of 500 rows each; the pass with r = 500 writes k = 500 to 999.
    for (int r = 0; r < kRows; r += 500) {
        QStringList rows;
        for (int k = r; k < r + 500; ++k) {
            QStringList vals;
            for (int i = 0; i < kCols; ++i)
                vals << QStringLiteral("'张喆%1-%2'").arg(k).arg(i);
            // The NULL stands for id, which AUTO_INCREMENT then numbers.
            rows << QStringLiteral("(NULL, %1)").arg(vals.join(QStringLiteral(",")));
        }
        c.execute(QStringLiteral("INSERT INTO widetab VALUES %1").arg(rows.join(QStringLiteral(","))));
    }
    done = true;
}

void BM_Recordset(benchmark::State& state) {
    fill();
    auto& c = bench::database();
    QStringList names;
    for (int i = 0; i < kCols; ++i)
        names << QStringLiteral("C%1").arg(i);  // in another case than the table's: looked up ignoring case
    // Opening the query is timed here as in the plain loop, so both sides pay for execution as
    // well as fetching.
    for (auto _ : state) {
        platform::Recordset rs;
        rs.open(QString::fromLatin1(kQuery), c);
        qsizetype total = 0;
        while (!rs.eof()) {
            // id and the 20 names make the same 21 fields that the plain loop reads.
            total += rs.field("id").toString().size();
            for (const QString& name : names)
                total += rs.field(name).toString().size();
            rs.moveNext();
        }
        // Uses the sum, so that the compiler cannot drop the reads.
        benchmark::DoNotOptimize(total);
    }
}

void BM_PlainOdbcLoop(benchmark::State& state) {
    fill();
    auto& c = bench::database();
    for (auto _ : state) {
        SQLHSTMT h = SQL_NULL_HSTMT;
        SQLAllocHandle(SQL_HANDLE_STMT, static_cast<SQLHDBC>(c.handle()), &h);
        SQLExecDirect(h, (SQLCHAR*)kQuery, SQL_NTS);
        qsizetype total = 0;
        // Wide enough for a VARCHAR(40) value in one call, so no field needs a second SQLGetData.
        char buf[4096];
        while (SQL_SUCCEEDED(SQLFetch(h))) {
            // ODBC counts columns from 1: id is 1 and c0 to c19 are 2 to 21.
            for (SQLUSMALLINT i = 1; i <= kCols + 1; ++i) {
                SQLLEN ind = 0;
                SQLGetData(h, i, SQL_C_CHAR, buf, sizeof buf, &ind);
                // The indicator is the length in bytes, or negative for NULL, so NULL and empty
                // values add nothing.
                if (ind > 0)
                    total += QString::fromUtf8(buf, ind).size();
            }
        }
        // Freeing the statement also closes its cursor; each iteration allocates its own.
        SQLFreeHandle(SQL_HANDLE_STMT, h);
        benchmark::DoNotOptimize(total);
    }
}

BENCHMARK(BM_Recordset)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainOdbcLoop)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    return bench::runAndReport(argc, argv,
                               {{"Recordset, 10,000 rows x 21 fields by name / plain ODBC loop", "BM_Recordset",
                                 "BM_PlainOdbcLoop", 1.15}});
}
