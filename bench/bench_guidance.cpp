// nutrane's guidance report of both kinds (trace-element advice and two
// recipes) for a child with two trace elements low, on a library of 20,000
// foods of which 2,000 are common, against the bare statements that report
// runs, fetched through a plain ODBC loop. Target: the report within 2 times.
#include "bench/benchdb.h"
#include "bench/ratios.h"
#include "common/connect.h"
#include "nutrition/core/frmSJ.h"
#include "nutrition/core/modMain.h"
#include "nutrition/core/state.h"
#include "nutrition/guidance/report.h"
#include "platform/grid/grid.h"
#include "testsupport/browserwaiters.h"
#include "testsupport/responder.h"
#include "testsupport/testdatabase.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QStringList>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Has to stay a multiple of 1000: fill writes whole blocks of 1000 foods, so 20,500 would come out
// as 21,000.
constexpr int kFoods = 20000;
constexpr int kCommonEvery = 10;  // 2,000 common foods

// Sub-category codes of the groups the recipes and the advice read.
const int kClasses[] = {101, 102, 201, 301, 401, 403, 501, 601, 603, 701, 801, 901, 1001, 1101, 1201, 1202};

QTemporaryDir* folder = nullptr;
nutrition::frmSJ* window = nullptr;

// Sets up the server, the local database and the window once. The benchmark library may call a
// benchmark function several times while it settles the number of iterations; the flag, set as the
// last step, lets later calls return at once.
void fill() {
    static bool done = false;
    if (done)
        return;
    auto& c = bench::database();
    testsupport::runSqlScript(c, QStringLiteral(VANTO_SOURCE_ROOT "/db/vanto/schema.sql"));
    // The ids below 10000 are the ones the bare statements ask for by number. Generated foods
    // start at 10000, so the two sets cannot collide, and the zero marks keep these five out of
    // the counts of common foods.
    c.execute(QStringLiteral(
        "INSERT INTO foodtab_new (id,iFoodClass,sFoodName,fEnergy,iCY1,iCY2,iCY3,iFS) VALUES "
        "(1704,1801,'白砂糖',3870,0,0,0,0),(1753,1902,'大豆油',8840,0,0,0,0),(1141,1101,'鸡蛋',1430,0,0,0,0),"
        "(1035,1001,'牛奶',540,0,0,0,0),(163,301,'黄豆',3590,0,0,0,0)"));
    const int classes = int(std::size(kClasses));
    for (int start = 0; start < kFoods; start += 1000) {
        QStringList rows;
        for (int i = start; i < start + 1000; ++i) {
            // Classes repeat every 16 foods and common foods every 10, so common foods fall on
            // even places of kClasses: 101, 201, 401, 501, 603, 801, 1001 and 1201, 250 foods
            // each. Each group the recipe statements filter by thus has common foods; another step
            // or class count shifts this.
            const int cls = kClasses[i % classes];
            const bool common = i % kCommonEvery == 0;
            // Cereals dense, vegetables and fruit light, as the needs ask.
            const int energy = cls < 200 ? 3400 + i % 50 : (cls / 100 == 4 || cls / 100 == 6 ? 200 + i % 90 : 1500 + i % 700);
            // One arg call fills all three %6 places, so a common food is common in iCY1, iCY2 and
            // iCY3 alike. Food 20 becomes id 10020, class 401, energy 220, marks 1,1,1 and fFe 2.
            rows << QStringLiteral("(%1,%2,'食物%3(品种)%4',%5,%6,%6,%6,0,%7,%8,%9,%10,%11,%12)")
                        .arg(10000 + i)
                        .arg(cls)
                        .arg(i)
                        .arg(i % 7)
                        .arg(energy)
                        .arg(common ? 1 : 0)
                        .arg(i % 997)
                        .arg(i % 89 * 0.1)
                        .arg(i % 53 * 0.1)
                        .arg(i % 401)
                        .arg(i % 211)
                        .arg(i % 13 * 0.1);
        }
        c.execute(QStringLiteral("INSERT INTO foodtab_new (id,iFoodClass,sFoodName,fEnergy,iCY1,iCY2,iCY3,iFS,fCa,fFe,"
                                 "fZn,fP,fM,fCu) VALUES ") +
                  rows.join(u','));
    }

    folder = new QTemporaryDir;
    const QString file = folder->filePath(nutrition::localDbFile);
    // A copy, because the run writes to it: the bare benchmark inserts a record in each iteration.
    // QFile::copy takes over the source's permissions, so the copy of a read-only source could not
    // be written without the next step.
    QFile::copy(QStringLiteral(VANTO_NUTRANE_LOCAL_FILE), file);
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    auto& st = nutrition::state();
    st.dbConnection.open(bench::databaseConnectionString());
    common::openLocalDatabase(st.localConnection, file);
    nutrition::upgradeCheckTab();
    nutrition::upgradeTables2();
    // A fixed seed gives the state's generator the same sequence in each run of the program.
    st.random.seed(1);

    browsertest::prepareEngineEnvironment();
    window = new nutrition::frmSJ;
    st.mainWindow = window;
    window->Form_Load();
    // Entered after Form_Load, so that nothing it sets can overwrite the values. The child is five
    // years and two months old at the check; the bare growth look-ups ask for the same child, with
    // iSex=1 and the height 108 as 1080.
    window->cmbSex->setEditText(QStringLiteral("男"));
    window->dtBirthday->setDate(QDate(2019, 1, 10));
    window->dtCheckDate->setDate(QDate(2024, 3, 10));
    window->txtHeight->setText(QStringLiteral("108"));
    window->txtWeight->setText(QStringLiteral("18"));
    window->cmbModel->setCurrentIndex(5);
    window->optSP[2]->setChecked(true);
    // Two low marks make the advice cover two elements, for which the bare statements read fFe and
    // fZn. A third mark would need a third element there, or the two sides would no longer do the
    // same work.
    window->GridTJ->setCellText(2, 6, QStringLiteral("↓"));
    window->GridTJ->setCellText(3, 6, QStringLiteral("↓"));
    done = true;
}

// The set-up stays outside the timed loop. The report's length is also shown as a counter, where
// an empty report would stand out as 0.
void BM_GuidanceReport(benchmark::State& state) {
    fill();
    qsizetype size = 0;
    for (auto _ : state) {
        size = nutrition::tj_report(*window).size();
        benchmark::DoNotOptimize(size);
    }
    state.counters["chars"] = double(size);
}

// What one report asks of the databases, as plain statements: the growth
// look-ups, the needs, two recipes with two hint counts for each food they
// list, and the advice of two elements; the settings rows and the record.
void BM_BareGuidanceSql(benchmark::State& state) {
    fill();
    auto& st = nutrition::state();
    const QByteArray hint =
        "select count(id) as iCount from foodtab_new  where  (iCY1=1 or iCY1=2 or iCY3=1) and  fFe> 4.5";
    const QList<QByteArray> growth = {
        "select fh1,fh2,fh3,fh4,fh5 from hwdegreechina2009tab where iSex=1 and dAge='1905-03-01'",
        "select fw1,fw2,fw3,fw4,fw5 from hwdegreechina2009tab where iSex=1 and dAge='1905-03-01'",
        "select fr1,fr3 from hwdegreewh2009tab where iSex=1 and iHeight<=1080 order by iHeight desc",
        "select fr1,fr3 from hwdegreewh2009tab where iSex=1 and iHeight<=1080 order by iHeight desc",
        "select sParamName,sParamValue from appParamTab where sParamName='iWHModel'",
    };
    // The length test matters for '1%', which would also match 1001, 1101 or 1201; with it just
    // 101 and 102 count.
    const QList<QByteArray> needs = {
        "select * from foodtab_new  where id in (1704,1753) ",
        "select count(id) as iCount,sum(fEnergy) as fEnergySum from foodtab_new  where  (iCY1=1 or iCY1=2 or iCY3=1) "
        "and  iFoodClass like '1%' and length(iFoodClass)=3 and fEnergy>1500",
        "select count(id) as iCount,sum(fEnergy) as fEnergySum from foodtab_new  where  (iCY1=1 or iCY1=2 or iCY3=1) "
        "and  iFoodClass like '4%' and iFoodClass<>'402'  and fEnergy<1000",
        "select count(id) as iCount,sum(fEnergy) as fEnergySum from foodtab_new  where  (iCY1=1 or iCY1=2 or iCY3=1) "
        "and  iFoodClass like '6%'  and iFoodClass<>'602' and fEnergy<1000",
    };
    QList<QByteArray> recipe = {
        "select count(id) as iCount from foodtab_new  where  (iCY1=1 or iCY1=2 or iCY3=1) ",
        "select * from foodtab_new  where id in (1141,1035,163) ",
        "select * from foodtab_new  where id in (1141,1035) ",
        "select * from foodtab_new  where  iCY1=1 and  iFoodClass like '1%' and length(iFoodClass)=3 ",
    };
    for (const char* meal : {"2", "3"}) {
        const QByteArray m(meal);
        recipe << "select * from foodtab_new  where  iCY" + m + "=1 and  iFoodClass like '1%' and length(iFoodClass)=3 "
               << "select * from foodtab_new  where  iCY" + m + "=1 and  iFoodClass like '4%' and iFoodClass<>'402' "
               << "select * from foodtab_new  where  iCY" + m + "=1 and  iFoodClass like '6%'  and iFoodClass<>'602' "
               << "select * from foodtab_new  where  iCY" + m + "=1 and   (iFoodClass like '8%' or iFoodClass like '9%') "
               << "select * from foodtab_new  where  iCY" + m + "=1 and   iFoodClass like '12%'";
    }
    // Breakfast 5, lunch and supper 5 + 5 + 5 + 12 foods each, two marks.
    const int hintsPerRecipe = (5 + 2 * 27) * 2;
    QList<QByteArray> advice;
    for (const char* element : {"fFe", "fZn"})
        for (const char* g : {"2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"}) {
            // Codes are the group number plus two digits: group 10 asks for '10%' with length 4,
            // which takes 1001 and leaves out 101 and 102.
            const QByteArray prefix(g);
            advice << "select sFoodName from foodtab_new where iFoodClass like '" + prefix + "%' and length(iFoodClass)=" +
                          QByteArray::number(prefix.size() + 2) +
                          " and (iFS=1 or iCY1=1 or iCY1=2 or iCY3=1) order by " + element + " desc limit 7";
        }
    int rows = 0;
    // One iteration runs 5 growth look-ups, 4 for the needs, 2 * (14 + 118) for the recipes, 22
    // for the advice and one insert: 296 statements.
    for (auto _ : state) {
        for (const QByteArray& s : growth)
            benchmark::DoNotOptimize(bench::plainFetch(st.localConnection, s, rows));
        for (const QByteArray& s : needs)
            benchmark::DoNotOptimize(bench::plainFetch(st.dbConnection, s, rows));
        for (int r = 0; r < 2; ++r) {
            for (const QByteArray& s : recipe)
                benchmark::DoNotOptimize(bench::plainFetch(st.dbConnection, s, rows));
            for (int h = 0; h < hintsPerRecipe; ++h)
                benchmark::DoNotOptimize(bench::plainFetch(st.dbConnection, hint, rows));
        }
        for (const QByteArray& s : advice)
            benchmark::DoNotOptimize(bench::plainFetch(st.dbConnection, s, rows));
        st.localConnection.execute(QStringLiteral(
            "insert into checkTab (dCheckTime,iS_Id,lHeight,lWeight,iHRate,iWRate,iShengZhangFaYu,iWHModel,"
            "iYingYangModel,sWeb,iType) values ('2024-03-10',0,108,18,3,3,0,6,0,'<p>page</p>',0)"));
    }
}

BENCHMARK(BM_GuidanceReport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareGuidanceSql)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Qt reads the platform when the application object is made, so the default has to be set
    // before it; a value given from outside wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testsupport::ScriptedResponder responder;
    const int status = bench::runAndReport(
        argc, argv,
        {{"nutrane guidance report, 20,000 foods / bare statements", "BM_GuidanceReport", "BM_BareGuidanceSql", 2}});
    // The state is reset first, since its local connection was opened on a file inside the folder.
    // When a filter skipped both benchmarks, folder is still null and the delete does nothing.
    nutrition::resetState();
    delete folder;
    return status;
}
