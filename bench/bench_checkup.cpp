// Saving a check-up of 40 items through saveCheckUp, against running the
// statements that save runs one after another on the same connection, with
// the same texts and values prepared beforehand. Target: the save within 2
// times the bare statements.
#include "bench/benchdb.h"
#include "clinic/catalogue/catalogue.h"
#include "clinic/checkup/checkupsave.h"
#include "clinic/core/state.h"
#include "common/childrecords/childchange.h"
#include "platform/db/recordset.h"
#include "testsupport/responder.h"
#include "testsupport/testdatabase.h"

#include <QApplication>

#include <QDate>
#include <QStringList>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>

namespace {

using platform::Params;

constexpr int kItems = 40;
const QString kCard = QStringLiteral("B0001");
const QDate kBirthday(2020, 1, 15);
const QDate kCheckDate(2022, 3, 20);

// Ids of the 36 catalogue items besides height, weight, head and chest.
int itemId(int i) { return 100 + i; }

void fill() {
    static bool done = false;
    // The list benchmarks of this run use databases of their own.
    auto& conn = clinic::state().dbConnection;
    if (done && conn.connectionString() != bench::databaseConnectionString())
        conn.open(bench::databaseConnectionString());
    if (done)
        return;
    auto& c = bench::database();
    testsupport::runSqlScript(c, QStringLiteral(VANTO_SOURCE_ROOT) + QStringLiteral("/db/vanto/schema.sql"));
    c.execute(QStringLiteral("INSERT INTO checkBodySmallItemTab (id, iBigID, sName, sDanWei, iGradeType, iGradeNum) "
                             "VALUES (1,1,'身高','cm',0,0),(2,1,'体重','kg',0,0),(167,1,'头围','cm',0,0),"
                             "(168,1,'胸围','cm',0,0)"));
    c.execute(QStringLiteral("INSERT INTO checkBodyBigItemTab (id, sName) VALUES (1,'体格'),(2,'五官'),(3,'内科')"));
    for (int i = 0; i < kItems - 4; ++i) {
        const int type = i % 3 + 1;  // numeric, choice, free text
        c.execute(QStringLiteral("INSERT INTO checkBodySmallItemTab (id, iBigID, sName, sDanWei, iGradeType, iGradeNum) "
                                 "VALUES (?, ?, ?, '', ?, 2)"),
                  {itemId(i), i % 3 + 1, QStringLiteral("项目%1").arg(i), type});
        if (type != 3)
            c.execute(QStringLiteral("INSERT INTO checkBodyGradeTab (iSmallID, fEveryGradeStartNum, fEveryGradeEndNum, "
                                     "sEveryGradeName, iNeedCure) VALUES (?,0,1,'正常',0),(?,1,999999999,'异常',1)"),
                      {itemId(i), itemId(i)});
        c.execute(QStringLiteral("INSERT INTO checkbodysmalliteminfotab (iSmallId, sInfo) VALUES (?, ?)"),
                  {itemId(i), QStringLiteral("建议%1").arg(i)});
    }
    c.execute(QStringLiteral("INSERT INTO HWDegreeTab (iSex, dAge, fw1, fw2, fw3, fw4, fw5, fh1, fh2, fh3, fh4, fh5, "
                             "ft1, ft2, ft3, ft4, ft5, fx1, fx2, fx3, fx4, fx5) VALUES "
                             "(1,'1902-03-01',8,9,12,13,14,80,84,88,92,96,44,46,48,50,52,44,46,48,50,52)"));
    c.execute(QStringLiteral("INSERT INTO HWDegreeWHTab (iSex, iHeight, fr1, fr3) VALUES (1,850,10,11)"));
    c.execute(QStringLiteral("INSERT INTO childsjtab (sNo, sName, iSex, dBirthday) VALUES (?, '王小明', 1, ?)"),
              {kCard, kBirthday});

    clinic::resetState();
    clinic::AppState& st = clinic::state();
    st.dbConnection.open(bench::databaseConnectionString());
    st.whModel = 1;
    st.yingYangModel = 1;
    clinic::loadHealthItems();
    done = true;
}

// The check-up as the entry window holds it after its first save: every
// item has a value, every other item has an advice phrase the catalogue
// already knows.
clinic::CheckupEntry entry() {
    clinic::CheckupEntry e;
    e.cardNo = kCard;
    e.checkDate = kCheckDate;
    e.oldNo = kCard;
    e.oldCheckDate = kCheckDate;
    e.rows = {{1, "85", "", ""}, {2, "11.5", "", ""}, {167, "48", "", ""}, {168, "47", "", ""}};
    for (int i = 0; i < kItems - 4; ++i) {
        const int type = i % 3 + 1;
        const QString value = type == 1 ? QStringLiteral("0.5") : type == 2 ? QStringLiteral("异常") : QStringLiteral("良好");
        e.rows.append({itemId(i), value, QStringLiteral("未矫治"),
                       i % 2 ? QStringLiteral("建议%1").arg(i) : QString()});
    }
    e.overallAdvice = QStringLiteral("生长发育良好");
    e.givenVaccinations = {"1", "2", "3"};
    return e;
}

// The server's count of statements run on a connection, so that both
// benchmarks can show that they run the same number.
long long serverStatements(platform::Connection& c = clinic::state().dbConnection) {
    platform::Recordset rs;
    rs.open(QStringLiteral("show session status like 'Com_stmt_execute'"), c);
    return rs.eof() ? 0 : rs.field(1).toString().toLongLong();
}

void BM_SaveCheckUp(benchmark::State& state) {
    fill();
    const clinic::CheckupEntry e = entry();
    // One window saving its check-up again and again: after its first save
    // (untimed) it asks nothing.
    testsupport::ScriptedResponder responder;
    clinic::SeenRecords seen = clinic::SeenRecords::nothing();
    if (!clinic::saveCheckUp(e, seen, false))
        state.SkipWithError("save failed");
    long long executed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const long long before = serverStatements();
        state.ResumeTiming();
        if (!clinic::saveCheckUp(e, seen, false))
            state.SkipWithError("save failed");
        state.PauseTiming();
        executed = serverStatements() - before;
        state.ResumeTiming();
    }
    state.counters["statements"] = static_cast<double>(executed);
}

// One statement of the save's sequence.
struct Step {
    bool select;
    QString sql;
    Params params;
};

// The statements saveCheckUp runs for entry(), in its order: the child's
// lock (its name, the lock), the look-up of changes to put back, the
// register row, the versions of what the save replaces, the journal (the
// copies of the rows it replaces, its journal row), the delete, each item's
// phrase look-up and row, the overall advice, the four rating look-ups with
// their rows, the weight-for-height look-up of the verdict, the flag row and
// the vaccination row, the versions of what it stored, then the end of the
// journal (its row, the copies, the lock).
QList<Step> bareSteps() {
    const clinic::CheckupEntry e = entry();
    const QVariant d = e.checkDate, no = e.cardNo;
    const QString insertItem = QStringLiteral(
        "insert into checkbodysjtab (dCheckTime,sNo,iSmallItemID,sValue,iCure,iCheck,sJianKangJianYi,iSLModel) "
        "values (?,?,?,?,?,1,?,?)");
    const QString insertRate =
        QStringLiteral("insert into checkbodysjtab (dCheckTime,sNo,iSmallItemID,sValue,iCheck) values (?,?,?,?,1)");
    const QDate key(1902, 3, 1);
    auto cuts = [&](char m) {
        QStringList cols;
        for (int i = 1; i <= 5; ++i)
            cols << QStringLiteral("f%1%2").arg(QLatin1Char(m)).arg(i);
        return QStringLiteral("select %1 from HWDegreeTab where iSex=? and dAge=?").arg(cols.join(','));
    };
    const QVariant saveId = QStringLiteral("00000000-0000-0000-0000-000000000000");
    const QVariant lock = QStringLiteral("vanto.child.00000000000000000000000000000000");
    const QString checkupVersion =
        QStringLiteral("select concat(count(*),':',coalesce(max(id),0),':',coalesce(sum(id),0)) as sVersion from "
                       "checkbodysjtab where sNo=? and dCheckTime=?");
    const QString vaccinationVersion =
        QStringLiteral("select md5(coalesce(group_concat(sValue order by id separator '|'),'')) as sVersion from "
                       "jk_yfjz_tab where sNo=?");
    QList<Step> s;
    s.append({true, common::childLockNameStatement(), {no, no, no}});
    s.append({true, QStringLiteral("select get_lock(?,?) as iLocked"), {lock, 5}});
    s.append({true,
              QStringLiteral("select sSaveId,sNo,sNewNo,dCheckTime,dOldCheckTime,iWhole,sAddedPhoto from "
                             "checkbodysjsavetab"),
              {}});
    s.append({true,
              QStringLiteral("select distinct sSaveId,sNo from checkbodysjundotab union select distinct sSaveId,sNo from "
                             "jk_yfjz_undotab union select distinct sSaveId,sNo from childsjundotab"),
              {}});
    // The child still under the card number, as the window read it.
    s.append({true, QStringLiteral("select count(*) from childsjtab where sNo=?"), {no}});
    s.append({true, QStringLiteral("select sNo, sNo=? as iSame from childsjtab where id in (?) order by id"),
              {no, common::registerRowIds(kCard).value(0)}});
    s.append({true, checkupVersion, {no, d}});
    s.append({true, vaccinationVersion, {no}});
    s.append({true, QStringLiteral("select iSex,dBirthday from childsjtab where sNo=?"), {no}});
    s.append({false,
              QStringLiteral("insert into checkbodysjundotab (sSaveId,id,dCheckTime,sNo,iSmallItemID,sValue,iCure,"
                             "iCheck,sJianKangJianYi) select ?,id,dCheckTime,sNo,iSmallItemID,sValue,iCure,iCheck,"
                             "sJianKangJianYi from checkbodysjtab where sNo=? and dCheckTime<=>?"),
              {saveId, no, d}});
    s.append({false,
              QStringLiteral("insert into jk_yfjz_undotab (sSaveId,id,sNo,sValue) select ?,id,sNo,sValue from "
                             "jk_yfjz_tab where sNo=?"),
              {saveId, no}});
    s.append({false,
              QStringLiteral("insert into checkbodysjsavetab (sSaveId,sNo,sNewNo,dCheckTime,dOldCheckTime,iWhole,"
                             "sAddedPhoto) values (?,?,?,?,?,?,?)"),
              {saveId, no, QVariant(), d, QVariant(), 0, QString()}});
    s.append({false, QStringLiteral("delete from checkbodysjtab where dCheckTime=? and sNo=?"), {d, no}});
    for (int i = 0; i < e.rows.size(); ++i) {
        const clinic::CheckupItemRow& r = e.rows[i];
        const int type = i < 4 ? 0 : (i - 4) % 3 + 1;
        const QString value = type == 2 ? QStringLiteral("1") : r.value;
        if (!r.advice.isEmpty())
            s.append({true,
                      QStringLiteral("select id from checkbodysmalliteminfotab where iSmallId=? and sInfo=binary ?"),
                      {r.id, r.advice}});
        s.append({false, insertItem,
                  {d, no, r.id, value, i < 4 ? -1 : 0, r.advice,
                   r.id == 11 || r.id == 12 ? QVariant(0) : QVariant()}});
    }
    s.append({false,
              QStringLiteral("insert into checkbodysjtab (dCheckTime,sNo,iSmallItemID,iCheck,sJianKangJianYi) "
                             "values (?,?,?,1,?)"),
              {d, no, 9999, e.overallAdvice}});
    struct Rate {
        char column;
        int item;
        const char* rating;
    };
    const Rate rates[] = {{'t', 169, "3"}, {'x', 170, "4"}, {'h', 3, "4"}, {'w', 4, "4"}};
    for (const Rate& r : rates) {
        s.append({true, cuts(r.column), {1, key}});
        s.append({false, insertRate, {d, no, r.item, QString::fromLatin1(r.rating)}});
    }
    s.append({true, QStringLiteral("select fr1,fr3 from HWDegreeWHTab where iSex=? and iHeight<=? order by iHeight desc"),
              {1, 850.0}});
    s.append({false,
              QStringLiteral("insert into checkbodysjtab (dCheckTime,sNo,iSmallItemID,sValue,iCheck) values (?,?,?,'0',1)"),
              {d, no, 5}});
    s.append({true, QStringLiteral("select id from jk_yfjz_tab where sNo=?"), {no}});
    s.append({false, QStringLiteral("update jk_yfjz_tab set sValue=? where sNo=?"), {QStringLiteral("1,2,3"), no}});
    s.append({true, checkupVersion, {no, d}});
    s.append({true, vaccinationVersion, {no}});
    s.append({false, QStringLiteral("delete from checkbodysjsavetab where sSaveId=?"), {saveId}});
    s.append({false, QStringLiteral("delete from checkbodysjundotab where sSaveId=?"), {saveId}});
    s.append({false, QStringLiteral("delete from jk_yfjz_undotab where sSaveId=?"), {saveId}});
    s.append({false, QStringLiteral("delete from childsjundotab where sSaveId=?"), {saveId}});
    s.append({true, QStringLiteral("select release_lock(?) as iReleased"), {lock}});
    return s;
}

void BM_BareStatements(benchmark::State& state) {
    fill();
    const QList<Step> steps = bareSteps();
    // The bare statements are the save's own, run without it: on a
    // connection of their own to the same database, which has no guard of a
    // child's records (the program's refuses them outside a change).
    platform::Connection c;
    // The program's check comes with every connection opened with its
    // connection string: this one is another desk's, by a session statement
    // of its own.
    c.open(clinic::state().dbConnection.connectionString() + QStringLiteral(";INITSTMT=SET @desk='bare'"));
    long long executed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const long long before = serverStatements(c);
        state.ResumeTiming();
        for (const Step& step : steps) {
            if (step.select) {
                platform::Recordset rs;
                rs.open(step.sql, c, step.params);
                benchmark::DoNotOptimize(rs.eof());
            } else {
                c.execute(step.sql, step.params);
            }
        }
        state.PauseTiming();
        executed = serverStatements(c) - before;
        state.ResumeTiming();
    }
    state.counters["statements"] = static_cast<double>(executed);
}

BENCHMARK(BM_SaveCheckUp)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_BareStatements)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
