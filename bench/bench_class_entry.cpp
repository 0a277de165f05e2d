// vistrel's class entry window on a class of 40 children, every item of a
// vision screening stored for each: the class listed, then each child
// loaded and saved, against the bare statements the window runs for it, in
// one run. Target: within 2 times.
#include "bench/ratios.h"
#include "common/connect.h"
#include "platform/db/recordset.h"
#include "testsupport/responder.h"
#include "testsupport/testdatabase.h"
#include "vision/core/classcache.h"
#include "vision/core/state.h"
#include "vision/screening/checksessions.h"
#include "vision/screening/frmTJGrid.h"
#include "vision/screening/modHealthItem.h"

#include <QApplication>
#include <QListWidget>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kChildren = 40;
// Paired by index with kValues: item 131 at index 2 is stored as "+1.00D". The loops below count
// to a literal 8, so both arrays must keep eight entries in matching order.
const int kItems[] = {12, 11, 131, 129, 132, 130, 148, 147};
const char* const kValues[] = {"4.9", "4.8", "+1.00D", "-0.50", "-0.75", "0.25", "0", "1"};

// Fills a new SQLite file with one class, one check session and 40 children. Each child gets eight
// item rows and one row for item 9999, so checkBodyAllTab starts with 40 * 9 = 360 rows. The
// connection is local to this function, so it is gone before main opens the same file for the
// benchmarks.
void prepareLocalFile(const QString& path) {
    platform::Connection c;
    c.open("DRIVER={SQLite3};Database=" + path);
    testsupport::runSqlScript(c, QStringLiteral(VANTO_SOURCE_ROOT) + "/db/vistrel/schema.sql");
    testsupport::runSqlScript(c, QStringLiteral(VANTO_SOURCE_ROOT) + "/db/vistrel/catalogue.sql");
    // One transaction for the inserts: SQLite would otherwise commit each of these hundreds of
    // statements to disk separately.
    platform::Transaction tx(c);
    c.execute("INSERT INTO classTab (id, sClassID, dCreateTime, dLeaveTime, iSequence, iStartClass, iXN) "
              "VALUES (1, 'C1', '2023-09-01', '2026-07-15', 1, 1, 0)");
    c.execute("INSERT INTO checkBodyMainTab (id, dCheckTime, iType, sInfo) VALUES (1, '2024-05-10', 4, '春季')");
    for (int n = 0; n < kChildren; ++n) {
        // Ids run from 1 to kChildren without gaps because the bare benchmark addresses the
        // children by counting, not by reading the ids back.
        const int id = n + 1;
        c.execute("INSERT INTO studentTab (id, sStudentID, sName, dBirthday, iSex, iC_id, iStatus) "
                  "VALUES (?, ?, ?, ?, ?, 1, 1)",
                  {id, QString("%1").arg(id, 2, 10, QChar('0')), QStringLiteral("儿童%1").arg(id),
                   QString("2019-%1-15").arg(n % 12 + 1), n % 2});
        for (int i = 0; i < 8; ++i)
            c.execute("INSERT INTO checkBodyAllTab (iMainID, iS_id, iSmallItemID, sValue, iCure, sJianKangJianYi) "
                      "VALUES (1, ?, ?, ?, -1, ?)",
                      {id, kItems[i], QString::fromLatin1(kValues[i]), QStringLiteral("多户外")});
        // Item 9999 carries only an advice text, with no value, as in the insert the bare
        // statements repeat.
        c.execute("INSERT INTO checkBodyAllTab (iMainID, iS_id, iSmallItemID, sJianKangJianYi) VALUES (1, ?, 9999, ?)",
                  {id, QStringLiteral("注意用眼")});
    }
    // The phrases are already in the table, so the phrase look-ups of the bare statements find a
    // row, and no insert of a new phrase belongs to that sequence.
    c.execute("INSERT INTO checkbodysmalliteminfotab (iSmallId, sInfo) VALUES (9999, '注意用眼')");
    for (const int item : kItems)
        c.execute("INSERT INTO checkbodysmalliteminfotab (iSmallId, sInfo) VALUES (?, '多户外')", {item});
    tx.commit();
}

// A new window is built in each pass, so its construction and destruction are part of the measured
// time, along with the listing, loading and saving.
void BM_ClassEntry(benchmark::State& state) {
    for (auto _ : state) {
        vision::frmTJGrid g;
        g.checkBodyIndex = 0;
        g.iClassIndex = 1;
        g.setClassStudent(1);
        for (int row = 0; row < g.lstStudent->count(); ++row) {
            g.lstStudent->setCurrentRow(row);
            // The loop types nothing into the grid, so the change flag is set by hand before the
            // save.
            g.dataChange = true;
            if (!g.saveGrid(false))
                state.SkipWithError("a save failed");
        }
        // An empty or short list would skip saves and report a time that is too good; the count
        // turns that into an error.
        if (g.lstStudent->count() != kChildren)
            state.SkipWithError("the class does not list its 40 children");
    }
}

// Reads from the current row to the end and converts each field to text, so the bare side also
// pays for fetching and converting. The sum of the text lengths gives the caller a result that
// depends on all the values; an empty result gives 0.
int readAll(platform::Recordset& rs) {
    int n = 0;
    for (; !rs.eof(); rs.moveNext())
        for (int c = 0; c < rs.fieldCount(); ++c)
            n += int(rs.field(c).toString().size());
    return n;
}

int query(platform::Connection& c, const QString& sql, const platform::Params& p = {}) {
    platform::Recordset rs;
    rs.open(sql, c, p);
    return readAll(rs);
}

// The statements of the list, each child's loading and its save.
void BM_BareStatements(benchmark::State& state) {
    // The same open connection that main prepares for the window, so both sides work on one file
    // with the same connection settings.
    platform::Connection& c = vision::state().localConnection;
    for (auto _ : state) {
        int n = query(c, "select distinct iS_id from checkBodyAllTab where iMainID=?", {1});
        for (int id = 1; id <= kChildren; ++id) {
            n += query(c, "select iSmallItemID,sValue,iCure,sJianKangJianYi from checkBodyAllTab where iMainID=? and iS_id=?",
                       {1, id});
            n += query(c, "select id,sName from checkbodybigitemtab");
            n += query(c, "select distinct sInfo from checkbodysmalliteminfotab where iSmallId=? and sInfo is not null "
                          "order by sInfo",
                       {9999});
            n += query(c, "select sJianKangJianYi from checkBodyAllTab where iMainID=? and iS_id=? and iSmallItemID=9999",
                       {1, id});
            // The child's deletes, phrase look-ups and inserts share one transaction, which makes
            // 40 commits in a pass. The loading queries above run outside it.
            platform::Transaction t(c);
            // Deleting the eight items and then 9999 before inserting them again keeps each child
            // at nine rows, so the table does not grow from pass to pass.
            for (const int item : kItems)
                c.execute("delete from checkBodyAllTab where iMainID=? and iS_id=? and iSmallItemID=?", {1, id, item});
            c.execute("delete from checkBodyAllTab where iMainID=? and iS_id=? and iSmallItemID=?", {1, id, 9999});
            for (int i = 0; i < 8; ++i) {
                n += query(c, "select id from checkbodysmalliteminfotab where iSmallId=? and sInfo=?",
                           {kItems[i], QStringLiteral("多户外")});
                c.execute("insert into checkBodyAllTab (iMainID,iS_id,iSmallItemID,sValue,iCure,sJianKangJianYi) "
                          "values (?,?,?,?,?,?)",
                          {1, id, kItems[i], QString::fromLatin1(kValues[i]), -1, QStringLiteral("多户外")});
            }
            c.execute("insert into checkBodyAllTab (iMainID,iS_id,iSmallItemID,sJianKangJianYi) values (?,?,9999,?)",
                      {1, id, QStringLiteral("注意用眼")});
            n += query(c, "select id from checkbodysmalliteminfotab where iSmallId=? and sInfo=?",
                       {9999, QStringLiteral("注意用眼")});
            t.commit();
        }
        // Keeps the summed lengths in use, so the compiler cannot drop the work that produced
        // them.
        benchmark::DoNotOptimize(n);
    }
}

BENCHMARK(BM_ClassEntry)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareStatements)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Qt picks its platform plugin when the application object is constructed, so the variable
    // must be set before that. A value given from outside is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testsupport::ScriptedResponder responder;
    QTemporaryDir dir;
    const QString path = dir.path() + "/classentry.qalv";
    prepareLocalFile(path);
    // The connection is opened on the filled file before the classes, items and sessions are
    // loaded, and all of this precedes the benchmarks, so it stays out of the timings.
    common::openLocalDatabase(vision::state().localConnection, path);
    vision::loadClasses();
    vision::loadHealthItems();
    vision::loadCheckSessions();

    const int status = bench::runAndReport(
        argc, argv,
        {{"vistrel class entry, 40 children listed, loaded and saved / bare statements", "BM_ClassEntry",
          "BM_BareStatements", 2.0}});
    // Closed while the temporary directory still exists; its destructor removes the file at the
    // end of main.
    vision::state().localConnection.close();
    return status;
}
