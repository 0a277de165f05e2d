// vistrel's benchmarks on a kindergarten of 2,000 children in 60 classes, in
// one run, each against what it cannot do better than; the ratios of the
// medians are printed at the end:
// - loadClasses against the class query and each class's child query, read
//   to the end (target: within 1.5 times);
// - every class's child list (loadStudents and listStudentHTML) against each
//   class's child query read to the end (target: within 2 times);
// - the import of a workbook of 1,000 children into a class against a bare
//   loop of its look-up and insert statements in one transaction (target:
//   within 2 times);
// - a page click in a page window against a plain load of the page it shows
//   (within 1.3 times).
#include "bench/ratios.h"
#include "common/connect.h"
#include "common/html.h"
#include "common/pages.h"
#include "platform/browser/browser.h"
#include "testsupport/browserwaiters.h"
#include "vision/core/frmWEB.h"
#include "vision/core/pages.h"
#include "vision/core/pagewindows.h"
#include "platform/db/recordset.h"
#include "platform/office/workbookwriter.h"
#include "testsupport/responder.h"
#include "testsupport/testdatabase.h"
#include "vision/core/classcache.h"
#include "vision/core/state.h"
#include "vision/roster/roster.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>


namespace {

// BM_BareStatements reads the class id as field 0, so id must stay the first column.
const char* const kClassQuery =
    "select id,sClassID,dCreateTime,dLeaveTime,iSequence,iStartClass,sTeacher,iXN from classTab where iXN=0 "
    "order by dCreateTime desc,iSequence asc";

// The local file with the kindergarten, made once.
void prepareLocalFile(const QString& path) {
    // This connection ends with the function, before main opens the same file as the program's
    // local database.
    platform::Connection c;
    c.open("DRIVER={SQLite3};Database=" + path);
    testsupport::runSqlScript(c, QStringLiteral(VANTO_SOURCE_ROOT) + "/db/vistrel/schema.sql");
    // One transaction for all 2,060 inserts; otherwise SQLite would commit each of them to disk on
    // its own.
    platform::Transaction tx(c);
    const int year = QDate::currentDate().year();
    int child = 0;
    for (int k = 0; k < 60; ++k) {
        // Spreads the classes over four entry years, with k / 4 + 1 as the sequence within a year:
        // k = 5 gives last year and sequence 2, k = 59 gives three years back and sequence 15. No
        // two classes share both.
        const int entered = year - k % 4;
        c.execute("INSERT INTO classTab (sClassID, dCreateTime, dLeaveTime, iSequence, iStartClass, sTeacher, iXN) "
                  "VALUES (?, ?, ?, ?, ?, ?, 0)",
                  {QString("C%1").arg(k), QString("%1-09-01").arg(entered), QString("%1-07-15").arg(entered + 3),
                   k / 4 + 1, 1, QStringLiteral("老师%1").arg(k)});
        const int children = k < 20 ? 34 : 33;  // 20 × 34 + 40 × 33 = 2,000
        // child runs on across the classes, so the student numbers go from 0000 to 1999 without
        // repeats. The class is given as k + 1, which counts on a fresh file numbering its classes
        // from 1 in the order of insertion. Every fifth child of a class (n = 0, 5, 10 and so on)
        // gets an insert date and the others get NULL, so both cases are read back.
        for (int n = 0; n < children; ++n, ++child)
            c.execute("INSERT INTO studentTab (sStudentID, sName, dBirthday, iSex, iC_id, sHomeAddr, sHomeTel, "
                      "sFather, sFatherPhone, sMonth, sMotherPhone, dInsertDate) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)",
                      {QString("%1").arg(child, 4, 10, QChar('0')), QStringLiteral("儿童%1").arg(child),
                       QString("%1-%2-15").arg(entered - 3).arg(n % 12 + 1), n % 2, k + 1,
                       QStringLiteral("沐城市滨江路%1号").arg(child), "0591-8000" + QString::number(child),
                       QStringLiteral("父%1").arg(child), "1390000" + QString::number(child),
                       QStringLiteral("母%1").arg(child), "1380000" + QString::number(child),
                       n % 5 ? QVariant() : QVariant(QString("%1-10-08").arg(entered))});
    }
    tx.commit();
}

void BM_LoadClasses(benchmark::State& state) {
    for (auto _ : state) {
        vision::loadClasses();
        benchmark::DoNotOptimize(vision::state().classCache.size());
    }
    // The cache has one entry more than there are classes: entry 0 is none of the 60, which is why
    // the loops over classes start at 1.
    if (vision::state().classCache.size() != 61)
        state.SkipWithError("the cache does not hold the 60 classes");
}

// Every field of every row read as text, as the load reads them.
int readAll(platform::Recordset& rs) {
    int n = 0;
    // Reads from the current row on and leaves the recordset at its end, so a caller that wants
    // the rows again must call moveFirst.
    for (; !rs.eof(); rs.moveNext())
        for (int c = 0; c < rs.fieldCount(); ++c)
            n += int(rs.field(c).toString().size());
    return n;
}

// The lower bound for loadClasses: the class query once, then one child query for each id, with
// every field turned into text and nothing kept.
void BM_BareStatements(benchmark::State& state) {
    platform::Connection& c = vision::state().localConnection;
    for (auto _ : state) {
        platform::Recordset classes;
        classes.open(kClassQuery, c);
        // Id 0 goes in ahead of the real classes, so 61 child queries run, one for each of the 61
        // entries that loadClasses leaves in the cache.
        QList<int> ids{0};
        for (; !classes.eof(); classes.moveNext())
            ids << classes.field(0).toString().toInt();
        // Collecting the ids has moved to the end; without going back, readAll would find no rows
        // and the class fields would go unread.
        classes.moveFirst();
        int n = readAll(classes);
        for (int id : ids) {
            platform::Recordset children;
            children.open("select * from studentTab where   iC_ID=" + QString::number(id) + " order by sStudentID asc",
                          c);
            n += readAll(children);
        }
        benchmark::DoNotOptimize(n);
    }
}

const char* const kChildQuery = "select * from studentTab where iC_ID=? order by sStudentID asc";

// Times the child lists alone, since the cache is filled before the loop. Each iteration loads the
// children of all 60 classes again and builds the HTML of each list.
void BM_ChildLists(benchmark::State& state) {
    vision::VisionState& st = vision::state();
    vision::loadClasses();
    qsizetype size = 0;
    for (auto _ : state)
        for (qsizetype i = 1; i < st.classCache.size(); ++i) {
            // The filled entry goes back into the cache, which is where the check after the loop
            // reads it.
            st.classCache[i] = vision::loadStudents(st.classCache(i));
            size += vision::listStudentHTML(st.classCache(i).id).size();
        }
    benchmark::DoNotOptimize(size);
    const vision::classEntry& first = st.classCache(1);
    // 33 is the smaller of the two class sizes, so the check holds whichever class comes first.
    // Children are counted from 1, so childCount is also the index of the last one; finding that
    // name shows that the list runs to its end.
    if (first.childCount < 33 || !vision::listStudentHTML(first.id).contains(first.children.value(first.childCount).sName))
        state.SkipWithError("the first class's list does not show its children");
}

// The counterpart of BM_ChildLists: the same 60 classes from entry 1 on, one query each, with no
// entries filled and no HTML built.
void BM_BareChildSelects(benchmark::State& state) {
    vision::VisionState& st = vision::state();
    vision::loadClasses();
    int n = 0;
    for (auto _ : state)
        for (qsizetype i = 1; i < st.classCache.size(); ++i) {
            platform::Recordset children;
            children.open(kChildQuery, st.localConnection, {st.classCache(i).id});
            n += readAll(children);
        }
    benchmark::DoNotOptimize(n);
}

// The workbook of 1,000 new children with all 17 titles, written once.
QString g_workbook;
// The workbook, the bare inserts and the check after the import all count on this number. Names
// and student numbers are padded to four digits, which 1,000 just fills.
constexpr int kImported = 1000;

// The prefix is what removeImported deletes by, so the two must change together. The
// kindergarten's own children are named with 儿童 and are never matched.
QString importedName(int n) { return QStringLiteral("新生%1").arg(n, 4, 10, QChar('0')); }

void writeImportWorkbook(const QString& path) {
    platform::office::WorkbookWriter w;
    for (int c = 0; c < vision::childWorkbookTitles.size(); ++c)
        w.setText(0, c, vision::childWorkbookTitles[c]);
    // Row 0 holds the titles, so child n stands in row n. The first four columns are number, name,
    // sex and birthday; the others get their title followed by n as text, so that no cell is
    // empty.
    for (int n = 1; n <= kImported; ++n) {
        w.setText(n, 0, QString("%1").arg(n, 4, 10, QChar('0')));
        w.setText(n, 1, importedName(n));
        w.setNumber(n, 2, n % 2);
        // The day never passes 28, so the date is valid in every month: n = 1 gives 2020-02-02 and
        // n = 1000 gives 2020-05-21. BM_BareImportStatements works out the same dates.
        w.setDate(n, 3, QDate(2020, n % 12 + 1, n % 28 + 1));
        for (int c = 4; c < vision::childWorkbookTitles.size(); ++c)
            w.setText(n, c, vision::childWorkbookTitles[c] + QString::number(n));
    }
    w.save(path);
}

// The class the import fills: the first one, whose own children keep their
// names; the imported children go before every run and after the last.
void removeImported() {
    vision::state().localConnection.execute("delete from studentTab where sName like '新生%'");
}

// Each iteration imports the same workbook into the class at cache entry 1. The names must be gone
// beforehand, so that every iteration inserts 1,000 children rather than finding them there.
void BM_ImportThousandRows(benchmark::State& state) {
    vision::VisionState& st = vision::state();
    vision::loadClasses();
    // Taken before the loop, while the class holds only its own children.
    const int own = st.classCache(1).childCount;
    for (auto _ : state) {
        // Deleting the last iteration's children is preparation and stays out of the time.
        state.PauseTiming();
        removeImported();
        state.ResumeTiming();
        if (!vision::importStudentsFromExcel(g_workbook, 1).startsWith(QStringLiteral("导入成功！")))
            state.SkipWithError("the import failed");
    }
    // The cache is read without loading it again, so this also shows that the import brought the
    // entry up to date. A class with 34 children of its own must now have 1,034.
    if (st.classCache(1).childCount != own + kImported)
        state.SkipWithError("the class does not hold the 1,000 imported children");
    // The delete changes only the database; loading the classes again brings the cache back in
    // step for the benchmarks that follow.
    removeImported();
    vision::loadClasses();
}

void BM_BareImportStatements(benchmark::State& state) {
    vision::VisionState& st = vision::state();
    vision::loadClasses();
    const int classId = st.classCache(1).id;
    // The 18 placeholders are the 17 workbook columns in their order, then the class id. The
    // parameters below are appended in that order, so a changed title list needs this statement
    // changed too.
    const QString insert =
        "insert into studentTab (sStudentID,sName,iSex,dBirthday,sHomeAddr,sHomeTel,sCardNo,sMZ,sHJAddr,sPCS,"
        "sBirthAddr,sFather,sFatherPhone,sFatherCompany,sMonth,sMotherPhone,sMontherCompany,iC_id) values "
        "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";
    for (auto _ : state) {
        state.PauseTiming();
        removeImported();
        state.ResumeTiming();
        // Begun after the clock resumes and committed before the iteration ends, so the cost of
        // the commit counts.
        platform::Transaction tx(st.localConnection);
        for (int n = 1; n <= kImported; ++n) {
            const QString name = importedName(n);
            platform::Recordset found;
            // Finds nothing after removeImported, but the look-up for each child is part of the
            // work being compared.
            found.open("select id from studentTab where iC_id=? and sName=?", st.localConnection, {classId, name});
            const bool exists = !found.eof();
            found.close();
            if (exists)
                continue;
            // Four values here, 13 from the loop over the other titles and the class id make 18.
            platform::Params p{QString("%1").arg(n, 4, 10, QChar('0')), name, n % 2,
                               QDate(2020, n % 12 + 1, n % 28 + 1).toString("yyyy-MM-dd")};
            for (int c = 4; c < vision::childWorkbookTitles.size(); ++c)
                p.append(vision::childWorkbookTitles[c] + QString::number(n));
            p.append(classId);
            st.localConnection.execute(insert, p);
        }
        tx.commit();
    }
    // No reload is needed here, as these inserts went past the cache, which still shows the class
    // without them.
    removeImported();
}

// The two sides of each ratio are registered next to each other and so run one after the other,
// under much the same machine load. Each function is entered several times, while the library
// looks for an iteration count that fills a second and then for the nine repetitions, so the
// set-up before each loop must bear being repeated.
BENCHMARK(BM_ChildLists)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_BareChildSelects)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_ImportThousandRows)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_BareImportStatements)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_LoadClasses)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_BareStatements)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1)->Repetitions(9)->ReportAggregatesOnly(true);

// ---- A page click in a page window -----------------------------------------
// The round trip of a click (collect, dispatch, build the 2,000-row class
// list, write, load, bind) against loading the same page file straight into
// the browser.

QString bigListPage() {
    // The rows are made up in memory, so a click spends no time on the database. The link with id
    // go is the one that gets clicked; as the answer to a click is this same page, the link is
    // there again for the next one.
    common::ListRows rows;
    for (int i = 0; i < 2000; ++i)
        rows << common::ListRow{common::ListCell::text(QStringLiteral("儿童%1").arg(i)),
                                common::ListCell::text(QStringLiteral("2020-01-%1").arg(i % 28 + 1)),
                                common::ListCell::text(i % 2 ? QStringLiteral("男") : QStringLiteral("女")),
                                common::ListCell::text(QString::number(i))};
    return vision::htmlHead(QStringLiteral("儿童列表"), 0, QString(), 90, QStringLiteral("#ffffff"), false, false) +
           QStringLiteral("<a href='javascript:noAction();' id=go value='action=classEdit&id=1'>go</a>") +
           vision::htmlListTableByAction({}, {QStringLiteral("姓名"), QStringLiteral("生日"), QStringLiteral("性别")},
                                         rows, QStringLiteral("student"), false, true, true, -1, 0, 0, 0, 0,
                                         QString(), QString()) +
           common::htmlTail();
}

// Makes the window on the first call and hands the same one to both benchmarks, so neither times
// its making. The procedure is added before the page is shown, so that a click finds it in place.
vision::frmWEB* pageWindow() {
    static vision::frmWEB* w = [] {
        auto& st = vision::state();
        st.procedures.add(QStringLiteral("editClasHTML"), [](const QVariantList&) { return bigListPage(); });
        vision::newFrmWeb(QStringLiteral("class"), QStringLiteral("bench"), true, QString());
        vision::frmWEB* win = st.webForms.value(1);
        st.pageHtml = bigListPage();
        vision::showPage(win->WebEdit);
        // A loaded document is not enough: the click needs the link go bound as well, and an idle
        // browser keeps leftover work out of the first measurement.
        browsertest::waitUntil([&] {
            return win->WebEdit->snapshot().loaded && win->WebEdit->isIdle() &&
                   win->boundIds().contains(QStringLiteral("go"));
        });
        return win;
    }();
    return w;
}

void BM_PageClickRoundTrip(benchmark::State& state) {
    vision::frmWEB* w = pageWindow();
    for (auto _ : state) {
        int done = 0;
        bool loaded = false;
        // Connected before the click, so that neither signal can be missed.
        auto c = QObject::connect(w, &vision::frmWEB::pageDispatched, [&] { ++done; });
        auto c2 = QObject::connect(w->WebEdit, &platform::Browser::documentComplete, [&] { loaded = true; });
        browsertest::userClick(*w->WebEdit, QStringLiteral("go"));
        // Dispatch and document complete are separate signals, so both are awaited, and then the
        // binding of the new page's links. The iteration therefore ends with a window ready for
        // the next click.
        browsertest::waitUntil([&] { return done && loaded && w->WebEdit->isIdle() && !w->boundIds().isEmpty(); });
        // Both lambdas hold references to this iteration's locals; left connected, they would
        // write to them after their end at the next click.
        QObject::disconnect(c);
        QObject::disconnect(c2);
    }
}

void BM_PlainLoadOfTheSamePage(benchmark::State& state) {
    // The window must have shown its page before the file is loaded on its own.
    vision::frmWEB* w = pageWindow();
    const QString file = common::pageFilePath(true);
    for (auto _ : state)
        browsertest::loadPage(*w->WebEdit, file);
}

// One click or load per repetition, so the median is taken over nine single measurements and a
// slow outlier does not shift it much.
BENCHMARK(BM_PageClickRoundTrip)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_PlainLoadOfTheSamePage)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    // Set before QApplication is made, which reads it then. A platform chosen by the caller is
    // kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    browsertest::prepareEngineEnvironment();
    // Declared before the application, so the folder with the database, the workbook and the page
    // files is removed only after the application is gone.
    QTemporaryDir dir;
    qputenv("VANTO_APP_FOLDER", dir.path().toUtf8());
    QApplication app(argc, argv);
    testsupport::ScriptedResponder responder;
    const QString path = dir.path() + "/Tessel20040729.qalv";
    prepareLocalFile(path);
    // The benchmarks reach the database through this shared connection, so it must be open before
    // any of them runs.
    common::openLocalDatabase(vision::state().localConnection, path);
    g_workbook = dir.path() + "/children.xlsx";
    writeImportWorkbook(g_workbook);

    // The benchmarks are matched by name, so renaming a function means changing its text here. The
    // last number is the ratio allowed: 1.5 lets loadClasses take 15 ms where the bare statements
    // take 10.
    const int status = bench::runAndReport(
        argc, argv,
        {{"vistrel loadClasses, 2,000 children / bare statements", "BM_LoadClasses", "BM_BareStatements", 1.5},
         {"vistrel child lists of 60 classes, 2,000 children / bare child selects", "BM_ChildLists",
          "BM_BareChildSelects", 2.0},
         {"vistrel import of 1,000 children / bare look-ups and inserts", "BM_ImportThousandRows",
          "BM_BareImportStatements", 2.0},
         {"vistrel page click, 2,000-row list / plain load", "BM_PageClickRoundTrip", "BM_PlainLoadOfTheSamePage", 1.3}});
    // Windows go first, then the connection, while the application and the folder still exist. The
    // status is kept until after the clean-up and becomes the exit code.
    vision::destroyWindows();
    vision::state().localConnection.close();
    return status;
}
