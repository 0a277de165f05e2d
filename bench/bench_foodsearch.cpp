// nutrane's food search: a text that lists 5,000 foods of a 20,000-food
// library, typed into the food library window (its statements run and its
// grid filled), against the bare count and list statements of that search
// fetched through a plain ODBC loop. Target: the window within 2 times.
#include "bench/benchdb.h"
#include "bench/ratios.h"
#include "nutrition/core/state.h"
#include "nutrition/diet/frmSelOnlyFood.h"
#include "platform/grid/grid.h"
#include "testsupport/responder.h"
#include "testsupport/testdatabase.h"

#include <QApplication>
#include <QLineEdit>
#include <QStringList>
#include <benchmark/benchmark.h>


namespace {

constexpr int kFoods = 20000;
// Every fourth food matches, as 20,000 / 5,000 = 4. The division must come out even, and kFoods
// must be a multiple of the batch size of 1,000, for the counts to hold.
constexpr int kMatching = 5000;  // initials beginning "qq"

void fill() {
    static bool done = false;
    if (done)
        return;
    auto& c = bench::database();
    testsupport::runSqlScript(c, QStringLiteral(VANTO_SOURCE_ROOT "/db/vanto/schema.sql"));
    testsupport::runSqlScript(c, QStringLiteral(VANTO_SOURCE_ROOT "/db/vanto/reference/food.sql"));
    // Only the foods are replaced. The food classes must stay, since the search joins
    // foodsorttab_new on iFoodClass and a food without a class row would drop out.
    c.execute(QStringLiteral("DELETE FROM foodtab_new"));
    // A thousand rows go into each INSERT, so the library takes 20 statements instead of 20,000.
    for (int start = 0; start < kFoods; start += 1000) {
        QStringList rows;
        // Food 4 gets the initials "qq4" and the energy 304; food 5 gets "ab5" and 305. The four
        // texts are passed in one arg() call, which replaces them in a single pass. Chained calls
        // would first turn "%2%1" into "%24", which Qt reads as marker 24.
        for (int i = start; i < start + 1000; ++i)
            rows << QStringLiteral("(101,'食物%1','%2%1',100,%3,12.5,3.25,70.5,16,120,1.1,0.9,NULL,NULL,5,0.1,0.05,"
                                   "1.2,0,NULL,0.5,'备注',%4,0,1,0)")
                        .arg(QString::number(i),
                             i % (kFoods / kMatching) == 0 ? QStringLiteral("qq") : QStringLiteral("ab"),
                             QString::number(300 + i % 97), QString::number(i % 3));
        c.execute(QStringLiteral("INSERT INTO foodtab_new (iFoodClass,sFoodName,sPinYin,fPrec,fEnergy,fProtein,fFat,"
                                 "fCH2O,fCa,fP,fFe,fZn,fX,fI,fWine,fB1,fB2,fAcid,fC,fD,fE,sInfo,iCY1,iCY2,iCY3,iFS) "
                                 "VALUES ") +
                  rows.join(u','));
    }
    nutrition::state().dbConnection.open(bench::databaseConnectionString());
    done = true;
}

void BM_FoodSearchWindow(benchmark::State& state) {
    fill();
    // Built and shown before the loop, so only the searches are timed, not the opening of the
    // window.
    nutrition::frmSelOnlyFood w;
    w.show();
    int lines = 0;
    for (auto _ : state) {
        w.txtSearchFood->setText(QStringLiteral("qq"));
        // Read directly after setText, which emits its signal synchronously. One row is taken off
        // for the grid's header.
        lines = w.gridFood->rows() - 1;
        // QLineEdit reports a change only when the text differs, so without clearing, the next
        // pass would search nothing. What the window does on an empty text is therefore timed too.
        w.txtSearchFood->clear();
        benchmark::DoNotOptimize(lines);
    }
    state.counters["lines"] = lines;
}

void BM_BareFoodSearchSql(benchmark::State& state) {
    fill();
    auto& db = nutrition::state().dbConnection;
    // The generated names contain no "qq", so matches come from the second condition alone, the
    // initials that begin with it.
    const QByteArray where = " from foodtab_new a,foodsorttab_new b where b.iFoodClass=a.iFoodClass and "
                             "(a.sFoodName like binary '%qq%' or a.sPinYin like 'qq%')";
    int lines = 0;
    for (auto _ : state) {
        int n = 0;
        benchmark::DoNotOptimize(bench::plainFetch(db, "select count(*) as iCount" + where, n));
        // The list fetch has its own counter, separate from the count statement's n, so the
        // reported lines can be compared with those of the window.
        benchmark::DoNotOptimize(bench::plainFetch(db, "select a.*,b.sFoodClassName" + where, lines));
    }
    state.counters["lines"] = lines;
}

// Wall-clock time is used because the database server's work does not show in this process's CPU
// time.
BENCHMARK(BM_FoodSearchWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_BareFoodSearchSql)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testsupport::ScriptedResponder responder;
    const int status = bench::runAndReport(argc, argv,
                                           {{"nutrane food search, 5,000 of 20,000 foods / bare statements",
                                             "BM_FoodSearchWindow", "BM_BareFoodSearchSql", 2}});
    nutrition::resetState();
    return status;
}
