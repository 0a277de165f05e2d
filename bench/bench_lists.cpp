// The list windows at a clinic's scale, each against a plain ODBC fetch loop
// of what it shows: the check-up history of 10,000 check-ups (100,000 result
// rows of 2,000 children), of three times and of ten times as many (30,000
// check-ups of 6,000 children; 100,000 check-ups of 20,000 children,
// 1,000,000 rows), the follow-up list and the child list of
// a register of 100,000 children. A window is timed from its search to the
// filled grid, its closing included.
#include "bench/benchdb.h"
#include "clinic/checkuplists/frmETList.h"
#include "clinic/checkuplists/frmTJGZ.h"
#include "clinic/checkuplists/frmTJH.h"
#include "clinic/core/state.h"
#include "platform/grid/grid.h"
#include "testsupport/testdatabase.h"

#include <QStringList>
#include <benchmark/benchmark.h>
#include <sql.h>
#include <sqlext.h>

namespace {

// Children born over the last six years; the first `checked` of them with
// five check-ups of ten items each, at one, seven, 13, 19 and 25 months.
void fill(platform::Connection& c, int children, int checked) {
    testsupport::runSqlScript(c, QStringLiteral(VANTO_SOURCE_ROOT "/db/vanto/schema.sql"));
    c.execute(QStringLiteral(
                  "INSERT INTO childsjtab (sNo, sName, iSex, dBirthday, dCreateDate, sTel, sAddr, sFather, sFMP, "
                  "sMonth, sMMP, sCMB2, sCMB4, sCMB6, sCMB7, sTC, sCMB12) "
                  "SELECT CONCAT('2008', LPAD(seq, 6, '0')), "
                  "CONCAT(ELT(seq % 8 + 1, '张', '王', '李', '赵', '刘', '陈', '杨', '黄'), '喆', seq % 997), "
                  "seq % 2, CURDATE() - INTERVAL (seq % 2190) DAY, CURDATE() - INTERVAL (seq % 2000) DAY, "
                  "CONCAT('0571-', 80000000 + seq), CONCAT('沐城市人民路', seq % 500, '号'), CONCAT('父', seq % 991), "
                  "CONCAT('139', LPAD(seq, 8, '0')), CONCAT('母', seq % 983), CONCAT('138', LPAD(seq, 8, '0')), "
                  "ELT(seq % 4 + 1, '阳光幼儿园', '小天使幼儿园', '', '实验幼儿园'), '工人', '教师', '城镇', '1', "
                  "'市妇幼保健院' FROM seq_0_to_%1")
                  .arg(children - 1));
    c.execute(QStringLiteral("INSERT INTO checkbodysjtab (dCheckTime, sNo, iSmallItemID, sValue, iCheck) "
                             "SELECT h.dBirthday + INTERVAL (n.seq * 6 + 1) MONTH, h.sNo, i.seq, '12.5', 1 "
                             "FROM childsjtab h JOIN seq_0_to_4 n JOIN seq_1_to_10 i WHERE h.id <= %1")
                  .arg(checked));
    c.execute(QStringLiteral("INSERT INTO jk_month_tj (iMonth, sName, iTJ) VALUES (1,'满月',1),(3,'3月',1),"
                             "(6,'6月',1),(8,'8月',1),(12,'1岁',1),(18,'1岁半',1),(24,'2岁',1),(30,'2岁半',1),"
                             "(36,'3岁',1),(48,'4岁',1),(60,'5岁',1),(72,'6岁',1)"));
}

enum class Set { Small, Middle, Large, Register };

// The program connected to the data set: 2,000 children with 10,000
// check-ups, 6,000 with 30,000, 20,000 with 100,000, or a register of 100,000
// children, 20,000 of them with 100,000 check-ups.
void use(Set set) {
    struct Data {
        const char* name;
        int children, checked;
        bool filled;
    };
    static Data sets[] = {{"small", 2000, 2000, false}, {"middle", 6000, 6000, false},
                          {"large", 20000, 20000, false}, {"register", 100000, 20000, false}};
    Data& d = sets[static_cast<int>(set)];
    const QString name = QLatin1String(d.name);
    if (!d.filled) {
        fill(bench::database(name), d.children, d.checked);
        d.filled = true;
    }
    auto& c = clinic::state().dbConnection;
    if (!c.isOpen() || c.connectionString() != bench::databaseConnectionString(name))
        c.open(bench::databaseConnectionString(name));
}

template <class Window>
void searchWindow(benchmark::State& state, Set set, bool warmUp = false) {
    use(set);
    int lines = 0;
    // Repetitions of the data sets take turns: the search before a run finds
    // the server's caches and the program's memory as the other data set
    // left them. One search untimed first puts them back to what a clinic's
    // searches find, one after another on the same register.
    if (warmUp) {
        Window w;
        w.cmdSearch_Click();
    }
    for (auto _ : state) {
        Window w;
        w.cmdSearch_Click();
        lines = w.gridChild->rows() - 1;
    }
    state.counters["lines"] = lines;
}

void fetch(benchmark::State& state, Set set, const char* sql) {
    use(set);
    int rows = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(bench::plainFetch(clinic::state().dbConnection, sql, rows));
    state.counters["rows"] = rows;
}

const char* const kCheckRows = "SELECT sNo, dCheckTime FROM checkbodysjtab";
const char* const kFollowUpRows =
    "SELECT sNo, sName, iSex, dBirthday, sTel, sFather, sFMP, sMonth, sMMP FROM childsjtab ORDER BY sName";
const char* const kChildListRows =
    "SELECT sNo, sName, iSex, dBirthday, dCreateDate, sTel, sCMB2, sFather, sCMB4, sFMP, sMonth, sCMB6, sMMP, sCMB7, "
    "sAddr, sTC, sCMB12 FROM childsjtab WHERE id <> 0 ORDER BY sName, dBirthday";

void BM_History10k(benchmark::State& s) { searchWindow<clinic::frmTJH>(s, Set::Small, true); }
void BM_CheckRows10k(benchmark::State& s) { fetch(s, Set::Small, kCheckRows); }
void BM_History30k(benchmark::State& s) { searchWindow<clinic::frmTJH>(s, Set::Middle, true); }
void BM_History100k(benchmark::State& s) { searchWindow<clinic::frmTJH>(s, Set::Large, true); }
void BM_FollowUp(benchmark::State& s) { searchWindow<clinic::frmTJGZ>(s, Set::Register); }
void BM_FollowUpRows(benchmark::State& s) { fetch(s, Set::Register, kFollowUpRows); }
void BM_ChildList(benchmark::State& s) { searchWindow<clinic::frmETList>(s, Set::Register); }
void BM_ChildListRows(benchmark::State& s) { fetch(s, Set::Register, kChildListRows); }

// The histories are warmed up first: the first searches of a data set fill
// the server's caches and grow the program's memory to what a search takes,
// which a clinic's day pays once. Each run averages about two seconds of
// searches, so that one slow search (the machine busy for a moment) moves
// the figure of the largest, a search or two a run, less; nine runs each, so
// that a slow run moves their median and spread less.
BENCHMARK(BM_History10k)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(9)->MinWarmUpTime(1)->MinTime(2);
BENCHMARK(BM_CheckRows10k)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_History30k)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(9)->MinWarmUpTime(2)->MinTime(2);
BENCHMARK(BM_History100k)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(9)->MinWarmUpTime(3)->MinTime(2);
BENCHMARK(BM_FollowUp)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_FollowUpRows)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_ChildList)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_ChildListRows)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
