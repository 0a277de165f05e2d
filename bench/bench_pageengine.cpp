// List pages of the definition-driven engine on a table of 10,000 rows
// whose definition orders them, against the bare statements each page runs
// (the count, the page's limited select and the label look-up of every
// cell), fetched through a plain ODBC loop; and the report list against the
// same statements of its first page. Target: every page within 1.5 times
// its statements, as medians of repeated runs.
#include "bench/benchdb.h"
#include "bench/ratios.h"
#include "clinic/core/state.h"
#include "clinic/pageengine/definitions.h"
#include "clinic/pageengine/engine.h"
#include "clinic/pageengine/frmMethod.h"
#include "common/querystring.h"
#include "testsupport/responder.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sql.h>
#include <sqlext.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kRows = 10000;
// Has to equal pageCount in the definition; otherwise the bare select reads another number of rows
// than the engine's page.
constexpr int kPageSize = 10;

// Defines one query, kids, with a list and a search on sName. Of the list's fields just iClass
// names a relation table, so one cell a row needs a label look-up. The columns named here have to
// exist in the tables fill creates.
const char* const kDefinition = R"(<?xml version="1.0" encoding="gb2312"?>
<allquerys>
<query name="kids">
<nameHZ>孩子</nameHZ>
<pageCount>10</pageCount>
<action do="list">
<type>1</type>
<table>bench_child</table>
<primarykey>id</primarykey>
<query>select * from bench_child order by sNo</query>
<querycount>select count(*) as iCount from bench_child</querycount>
<field name="sNo"><nameHZ>编号</nameHZ><type>4</type><showtype>1</showtype></field>
<field name="sName"><nameHZ>姓名</nameHZ><type>4</type><showtype>1</showtype></field>
<field name="iClass"><nameHZ>班级</nameHZ><type>2</type><showtype>1</showtype>
<showRelationTable>bench_class</showRelationTable><showRelationField>id</showRelationField>
<showRelationShowField>sName</showRelationShowField></field>
<field name="dBirthday"><nameHZ>生日</nameHZ><type>5</type><showtype>1</showtype></field>
<field name="iAge"><nameHZ>月龄</nameHZ><type>2</type><showtype>1</showtype></field>
</action>
<action do="search">
<table>bench_child</table>
<field name="sName"><nameHZ>姓名</nameHZ><type>4</type><showtype>1</showtype></field>
</action>
</query>
</allquerys>
)";

std::unique_ptr<QTemporaryDir> g_app;

void fill() {
    static bool done = false;
    if (done)
        return;
    auto& c = bench::database();
    // MyISAM keeps a table's row count, so the count without a condition costs next to nothing,
    // while the search's count has to go through the rows. Another engine would change what the
    // pages are measured against.
    c.execute(QStringLiteral("CREATE TABLE bench_class (id INT PRIMARY KEY, sName VARCHAR(40)) ENGINE=MyISAM"));
    c.execute(QStringLiteral("CREATE TABLE bench_child (id INT AUTO_INCREMENT PRIMARY KEY, sNo VARCHAR(20), "
                             "sName VARCHAR(40), iClass INT, dBirthday DATE, iAge INT) ENGINE=MyISAM"));
    // Numbers 1 to 40 cover k % 40 + 1, so each look-up finds its label.
    QStringList classes;
    for (int i = 1; i <= 40; ++i)
        classes << QStringLiteral("(%1, '班级%1')").arg(i);
    c.execute(QStringLiteral("INSERT INTO bench_class VALUES ") + classes.join(QLatin1Char(',')));
    for (int i = 0; i < kRows; i += 1000) {
        // 7919 shares no factor with 10,000, so each sNo comes up once but out of order: N00000,
        // N07919, N05838. With no index on sNo, the list's order by has to sort the table. Each
        // tenth child is named 王, which gives the search 1,000 hits.
        QStringList rows;
        for (int k = i; k < i + 1000; ++k)
            rows << QStringLiteral("('N%1', '%2%3', %4, '2008-%5-%6', %7)")
                        .arg((k * 7919) % kRows, 5, 10, QLatin1Char('0'))
                        .arg(k % 10 == 0 ? QStringLiteral("王") : QStringLiteral("李"))
                        .arg(k)
                        .arg(k % 40 + 1)
                        .arg(k % 12 + 1, 2, 10, QLatin1Char('0'))
                        .arg(k % 28 + 1, 2, 10, QLatin1Char('0'))
                        .arg(k % 72);
        c.execute(QStringLiteral("INSERT INTO bench_child (sNo, sName, iClass, dBirthday, iAge) VALUES ") +
                  rows.join(QLatin1Char(',')));
    }

    g_app = std::make_unique<QTemporaryDir>();
    qputenv("VANTO_APP_FOLDER", g_app->path().toUtf8());
    QDir().mkpath(g_app->path() + QStringLiteral("/data"));
    QFile f(g_app->path() + QStringLiteral("/data/kids.xml"));
    f.open(QIODevice::WriteOnly);
    // GB18030 contains GB2312, so the bytes agree with the encoding the XML declares.
    QStringEncoder enc("GB18030");
    f.write(enc.encode(QString::fromUtf8(kDefinition)));
    // Closing writes out what is still buffered, so the whole definition is on disk before
    // loadQueryConfig is called.
    f.close();

    // The reset comes before the registration, the connection and the parameters, which have to be
    // set on the fresh state.
    clinic::resetState();
    clinic::registerPageEngine();
    clinic::AppState& st = clinic::state();
    st.dbConnection.open(bench::databaseConnectionString());
    // Two entries, so that index 1 exists: setPairs and openList write to it without asking for
    // the size, and currentWebIndex names the same one.
    st.webFormParams = {clinic::webFormParam{}, clinic::webFormParam{}};
    st.currentWebIndex = 1;
    clinic::pageengine::loadQueryConfig();
    done = true;
}

// Replaces the whole entry, so no page number or search value of an earlier case is left behind.
void setPairs(const QString& query) {
    clinic::state().webFormParams[1] = clinic::webFormParam{common::parseQueryString(query), {}};
}

// Makes the window's pairs those of a list (search: of a search for 王,
// submitted once), asking for the page.
void openList(int page, bool search) {
    if (search) {
        // The search is submitted here once; its pages are then built by listQueryHTML, as for a
        // plain list.
        setPairs(QStringLiteral("methodName=q_listQueryHTML&queryName=kids&sName=王"));
        clinic::frmMethod::q_listQueryHTML();
    } else {
        setPairs(QStringLiteral("methodName=listQueryHTML&queryName=kids"));
    }
    common::setParam(clinic::state().webFormParams[1].params, QStringLiteral("nowPage"), QString::number(page));
}

// Runs one statement through a plain ODBC loop, its values bound as text
// as the engine binds them, reading every column as text. Returns column
// `keep` of the rows read.
QList<QByteArray> bare(const QByteArray& sql, const QList<QByteArray>& values = {}, int keep = 1) {
    SQLHSTMT h = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, static_cast<SQLHDBC>(clinic::state().dbConnection.handle()), &h);
    // ODBC keeps the addresses of the values and lengths until SQLExecute reads them, so the
    // vector gets its full size before the first bind and is not resized after.
    std::vector<SQLLEN> lengths(values.size());
    if (values.isEmpty()) {
        SQLExecDirect(h, (SQLCHAR*)sql.constData(), SQL_NTS);
    } else {
        SQLPrepare(h, (SQLCHAR*)sql.constData(), SQL_NTS);
        for (qsizetype i = 0; i < values.size(); ++i) {
            lengths[i] = values[i].size();
            // A column size of 0 is not valid for a text parameter, so an empty value is bound
            // with size 1.
            SQLBindParameter(h, SQLUSMALLINT(i + 1), SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR,
                             std::max<SQLULEN>(1, values[i].size()), 0, (SQLPOINTER)values[i].constData(),
                             values[i].size(), &lengths[i]);
        }
        SQLExecute(h);
    }
    SQLSMALLINT cols = 0;
    SQLNumResultCols(h, &cols);
    QList<QByteArray> kept;
    char buf[512];
    while (SQL_SUCCEEDED(SQLFetch(h))) {
        for (SQLUSMALLINT i = 1; i <= cols; ++i) {
            SQLLEN ind = 0;
            SQLGetData(h, i, SQL_C_CHAR, buf, sizeof buf, &ind);
            // Columns count from 1. A null, with its negative length, is kept as an empty value,
            // so the result has one entry a row.
            if (i == keep)
                kept << QByteArray(buf, int(ind > 0 ? ind : 0));
        }
    }
    SQLFreeHandle(SQL_HANDLE_STMT, h);
    return kept;
}

// The statements of one page: the count, the limited select and one label
// look-up per row, with the values the page binds.
void barePage(int page, bool search) {
    const QList<QByteArray> pattern = search ? QList<QByteArray>{"%王%"} : QList<QByteArray>{};
    const QByteArray where = search ? QByteArray(" where sName like ?") : QByteArray();
    bare("select count(*) as iCount from bench_child" + where, pattern);
    const QByteArray order = search ? QByteArray() : QByteArray(" order by sNo");
    // The offset comes first in limit: page 500 gives 4990,10. With ten look-ups after the select,
    // a full page costs 12 statements.
    const QByteArray limit = " limit " + QByteArray::number((page - 1) * kPageSize) + "," + QByteArray::number(kPageSize);
    // Column 4 of select * is iClass, after id, sNo and sName; a change to the order of
    // bench_child's columns has to be followed here.
    const QList<QByteArray> classes = bare("select * from bench_child" + where + order + limit, pattern, 4);
    for (const QByteArray& c : classes)
        bare("select sName from bench_class where id=? limit 1", {c});
}

struct PageCase {
    const char* name;
    int page;
    bool search;
};
// With 10,000 rows the middle page is 500 and the last 1,000; the search's 1,000 hits fill 100
// pages.
const PageCase kCases[] = {
    {"first", 1, false},
    {"middle", kRows / kPageSize / 2, false},
    {"last", kRows / kPageSize, false},
    {"search_first", 1, true},
    {"search_last", kRows / 10 / kPageSize, true},
};

void BM_EnginePage(benchmark::State& state) {
    fill();
    const PageCase& c = kCases[state.range(0)];
    state.SetLabel(c.name);
    qsizetype size = 0;
    // Outside the loop, so submitting the search is not timed.
    openList(c.page, c.search);
    for (auto _ : state) {
        // Asks for the page anew each time, so the result does not depend on what the call before
        // left in the pairs.
        common::setParam(clinic::state().webFormParams[1].params, QStringLiteral("nowPage"), QString::number(c.page));
        const QString page = clinic::frmMethod::listQueryHTML();
        size = page.size();
        benchmark::DoNotOptimize(size);
    }
    // An empty page would otherwise pass as a very fast one.
    if (size == 0)
        state.SkipWithError("the page was not built");
}

void BM_BarePage(benchmark::State& state) {
    fill();
    const PageCase& c = kCases[state.range(0)];
    state.SetLabel(c.name);
    for (auto _ : state)
        barePage(c.page, c.search);
}

// The report list reads its first page of rows only: its statements are
// those of the list's first page.
void BM_EngineReport(benchmark::State& state) {
    fill();
    setPairs(QStringLiteral("methodName=listQueryHTML_report&queryName=kids"));
    qsizetype size = 0;
    for (auto _ : state) {
        const QString page = clinic::frmMethod::listQueryHTML_report();
        size = page.size();
        benchmark::DoNotOptimize(size);
    }
    if (size == 0)
        state.SkipWithError("the report was not built");
}

void BM_BareReport(benchmark::State& state) {
    fill();
    for (auto _ : state)
        barePage(1, false);
}

// DenseRange includes both ends, so 0 to 4 are the five entries of kCases. main takes its targets
// from the size of kCases, so a sixth entry needs 5 as the upper end here and for BM_BarePage.
BENCHMARK(BM_EnginePage)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_BarePage)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_EngineReport)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_BareReport)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testsupport::ScriptedResponder responder;
    std::vector<bench::Target> targets;
    for (int i = 0; i < int(std::size(kCases)); ++i) {
        // The library appends the argument to the benchmark's name, so case 2 is BM_EnginePage/2.
        const std::string arg = "/" + std::to_string(i);
        targets.push_back({std::string("list page ") + kCases[i].name + ", 10,000 rows / its statements",
                           "BM_EnginePage" + arg, "BM_BarePage" + arg, 1.5});
    }
    targets.push_back({"report list, first page / its statements", "BM_EngineReport", "BM_BareReport", 1.5});
    const int status = bench::runAndReport(argc, argv, targets);
    clinic::state().dbConnection.close();
    return status;
}
