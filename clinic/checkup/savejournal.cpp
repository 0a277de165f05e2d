#include "clinic/checkup/savejournal.h"

#include "clinic/core/state.h"
#include "common/errors.h"
#include "common/schema.h"
#include "platform/base/apperror.h"
#include "platform/db/recordset.h"

#include <QHash>
#include <QRegularExpression>
#include <QUuid>

#include <optional>

namespace clinic {

namespace {

using platform::AppError;
using platform::Params;

// The server's "table does not exist": a database that has no journal
// tables has no save to put back.
constexpr long kNoSuchTable = 1146;

CheckupStatementHook& statementHook() {
    static CheckupStatementHook hook;
    return hook;
}

// The columns of a table as the schema declares them, joined for a
// statement: the copies hold these besides the save's id.
QString columnsOf(const QString& table) {
    QStringList names;
    if (const common::SchemaTable* t = common::schemaTable(table))
        for (const common::SchemaColumn& c : t->columns)
            names << c.name;
    return names.join(QLatin1Char(','));
}

const QString& checkupColumns() {
    static const QString columns = columnsOf(QStringLiteral("checkbodysjtab"));
    return columns;
}

const QString& vaccinationColumns() {
    static const QString columns = columnsOf(QStringLiteral("jk_yfjz_tab"));
    return columns;
}

// The lock is free when no program runs (or puts back) that save: its
// connection ended with the program or the server. Never waits.
bool tryLock(const QString& saveId) {
    platform::Recordset rs;
    openCheckupQuery(rs, QStringLiteral("select get_lock(?,0) as iLocked"), {saveLockName(saveId)});
    return !rs.eof() && rs.field(0).toString() == QLatin1String("1");
}

void unlock(const QString& saveId) {
    platform::Recordset rs;
    openCheckupQuery(rs, QStringLiteral("select release_lock(?) as iReleased"), {saveLockName(saveId)});
}

struct JournalRow {
    QString saveId;
    QString cardNo;
    platform::Value checkTime, oldCheckTime;

    bool moves() const { return !oldCheckTime.isNull() && oldCheckTime.toString() != checkTime.toString(); }
};

void deleteCheckup(const QString& cardNo, const QVariant& checkTime) {
    runCheckupStatement(QStringLiteral("delete from checkbodysjtab where dCheckTime=? and sNo=?"), {checkTime, cardNo});
}

// The check-up rows of the save's dates and the child's vaccination rows
// become what the save had copied, ids included. Each step can run again:
// what an earlier putting back left half done is removed first.
void putBack(const JournalRow& j) {
    deleteCheckup(j.cardNo, j.checkTime.toVariant());
    if (j.moves())
        deleteCheckup(j.cardNo, j.oldCheckTime.toVariant());
    runCheckupStatement(QStringLiteral("insert into checkbodysjtab (%1) select %1 from checkbodysjundotab "
                                       "where sSaveId=?")
                            .arg(checkupColumns()),
                        {j.saveId});
    runCheckupStatement(QStringLiteral("delete from jk_yfjz_tab where sNo=?"), {j.cardNo});
    runCheckupStatement(QStringLiteral("insert into jk_yfjz_tab (%1) select %1 from jk_yfjz_undotab where sSaveId=?")
                            .arg(vaccinationColumns()),
                        {j.saveId});
    runCheckupStatement(QStringLiteral("delete from checkbodysjsavetab where sSaveId=?"), {j.saveId});
}

void dropCopies(const QString& saveId) {
    runCheckupStatement(QStringLiteral("delete from checkbodysjundotab where sSaveId=?"), {saveId});
    runCheckupStatement(QStringLiteral("delete from jk_yfjz_undotab where sSaveId=?"), {saveId});
}

// The save's journal row, read under its lock: the save may have ended
// since the row was first seen.
std::optional<JournalRow> journalRow(const QString& saveId) {
    platform::Recordset rs;
    openCheckupQuery(rs, QStringLiteral("select sNo,dCheckTime,dOldCheckTime from checkbodysjsavetab where sSaveId=?"),
                     {saveId});
    if (rs.eof())
        return std::nullopt;
    return JournalRow{saveId, rs.field(0).toString(), rs.field(1), rs.field(2)};
}

// Puts back one save and drops its copies, under its lock; false when the
// lock is taken (the save, or its putting back, runs elsewhere).
bool settleOne(const QString& saveId) {
    if (!tryLock(saveId))
        return false;
    try {
        if (const auto row = journalRow(saveId))
            putBack(*row);
        dropCopies(saveId);
    } catch (const AppError&) {
        try {
            unlock(saveId);
        } catch (const AppError&) {
        }
        throw;
    }
    unlock(saveId);
    return true;
}

}  // namespace

// Server locks are named for the whole server, across its databases; the
// save's id alone tells them apart.
QString saveLockName(const QString& saveId) { return QStringLiteral("vanto.checkupsave.") + saveId; }

long long runCheckupStatement(const QString& sql, const Params& params) {
    AppState& st = state();
    st.lastSql = sql;
    if (statementHook())
        statementHook()(sql);
    return st.dbConnection.execute(sql, params);
}

void openCheckupQuery(platform::Recordset& rs, const QString& sql, const Params& params) {
    AppState& st = state();
    st.lastSql = sql;
    if (statementHook())
        statementHook()(sql);
    rs.close();
    rs.open(sql, st.dbConnection, params);
}

void setCheckupStatementHook(CheckupStatementHook hook) { statementHook() = std::move(hook); }

QList<OpenCheckup> settleCheckupSaves() {
    // The saves with a journal row, and those that left only copies.
    QStringList ids;
    QHash<QString, JournalRow> journal;
    {
        platform::Recordset rs;
        try {
            openCheckupQuery(rs, QStringLiteral("select sSaveId,1 as iJournal,sNo,dCheckTime,dOldCheckTime "
                                                "from checkbodysjsavetab union all "
                                                "select distinct sSaveId,0,null,null,null from checkbodysjundotab union all "
                                                "select distinct sSaveId,0,null,null,null from jk_yfjz_undotab"));
        } catch (const AppError& e) {
            if (e.number() == kNoSuchTable)
                return {};
            throw;
        }
        for (; !rs.eof(); rs.moveNext()) {
            const QString id = rs.field(0).toString();
            if (!ids.contains(id))
                ids << id;
            if (rs.field(1).toString() == QLatin1String("1"))
                journal.insert(id, {id, rs.field(2).toString(), rs.field(3), rs.field(4)});
        }
    }
    QList<OpenCheckup> open;
    for (const QString& id : ids) {
        if (settleOne(id))
            continue;
        const auto row = journal.constFind(id);
        if (row == journal.constEnd())
            continue;
        open << OpenCheckup{row->cardNo, row->checkTime.toVariant()};
        if (row->moves())
            open << OpenCheckup{row->cardNo, row->oldCheckTime.toVariant()};
    }
    return open;
}

void recoverCheckupSaves() {
    try {
        settleCheckupSaves();
    } catch (const AppError& e) {
        common::reportError(e, QStringLiteral("recoverCheckupSaves()"), QStringLiteral("frmSJ"));
    }
}

QString leaveOutOpenCheckups(const QList<OpenCheckup>& open, const QString& cardExpr, const QString& timeExpr,
                             Params& params) {
    QString sql;
    for (const OpenCheckup& c : open) {
        sql += QStringLiteral(" AND NOT (%1 <=> ? AND %2 <=> ?)").arg(cardExpr, timeExpr);
        params << c.cardNo << c.checkTime;
    }
    return sql;
}

namespace {

// The collation of a table's card-number column sNo, as the server gives
// it; empty when it gives no name that can stand in a statement.
QString cardCollation(const QString& table) {
    AppState& st = state();
    platform::Recordset rs;
    st.lastSql = QStringLiteral("select COLLATION_NAME from information_schema.COLUMNS where TABLE_SCHEMA=database() "
                                "and TABLE_NAME=? and COLUMN_NAME='sNo'");
    rs.open(st.lastSql, st.dbConnection, {table});
    const QString collation = rs.eof() ? QString() : rs.field(0).toString();
    rs.close();
    // A name the server gave, spliced only when it is one.
    static const QRegularExpression name(QStringLiteral("^[A-Za-z0-9_]+$"));
    return name.match(collation).hasMatch() ? collation : QString();
}

// Whether cardNo equals one of the cards under one of the collations, as the
// server compares them; true when a collation could not be read.
bool equalsAnyCard(const QStringList& cards, const QString& cardNo, const QStringList& tables) {
    QStringList equal;
    Params params;
    for (const QString& table : tables) {
        const QString collation = cardCollation(table);
        if (collation.isEmpty())
            return true;
        for (const QString& card : cards) {
            equal << QStringLiteral("? collate %1 = ?").arg(collation);
            params << card << cardNo;
        }
    }
    AppState& st = state();
    platform::Recordset rs;
    st.lastSql = QStringLiteral("select (") + equal.join(QStringLiteral(") or (")) + QStringLiteral(") as bOpen");
    rs.open(st.lastSql, st.dbConnection, params);
    return !rs.eof() && rs.field(0).toString() == QLatin1String("1");
}

}  // namespace

bool isOpenCheckup(const QList<OpenCheckup>& open, const QString& cardNo, const QDate& checkDate) {
    // The times are the server's texts of the save's dates at 00:00:00.
    const QString time = checkDate.toString(QStringLiteral("yyyy-MM-dd 00:00:00"));
    QStringList sameDay;
    for (const OpenCheckup& c : open)
        if (c.checkTime.toString() == time)
            sameDay << c.cardNo;
    if (sameDay.isEmpty())
        return false;
    return equalsAnyCard(sameDay, cardNo, {QStringLiteral("checkbodysjtab")});
}

bool isOpenChild(const QList<OpenCheckup>& open, const QString& cardNo) {
    QStringList cards;
    for (const OpenCheckup& c : open)
        if (!cards.contains(c.cardNo))
            cards << c.cardNo;
    if (cards.isEmpty())
        return false;
    return equalsAnyCard(cards, cardNo, {QStringLiteral("checkbodysjtab"), QStringLiteral("jk_yfjz_tab")});
}

void SaveJournal::begin(const QString& cardNo, const QDate& checkDate, const QDate& oldCheckDate) {
    id_ = QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (!tryLock(id_))
        throw AppError(platform::errDatabase, QStringLiteral("saveCheckUp"),
                       QStringLiteral("数据库服务器没有给出保存体检所需的锁。"));
    stage_ = Stage::Copying;
    const QString copyRows =
        QStringLiteral("insert into checkbodysjundotab (sSaveId,%1) select ?,%1 from checkbodysjtab "
                       "where dCheckTime=? and sNo=?")
            .arg(checkupColumns());
    copiedRows_ = runCheckupStatement(copyRows, {id_, checkDate, cardNo});
    if (oldCheckDate.isValid())
        copiedRows_ += runCheckupStatement(copyRows, {id_, oldCheckDate, cardNo});
    runCheckupStatement(
        QStringLiteral("insert into jk_yfjz_undotab (sSaveId,%1) select ?,%1 from jk_yfjz_tab where sNo=?")
            .arg(vaccinationColumns()),
        {id_, cardNo});
    // From this row on, the check-up may be half changed until it is deleted.
    runCheckupStatement(
        QStringLiteral("insert into checkbodysjsavetab (sSaveId,sNo,dCheckTime,dOldCheckTime) values (?,?,?,?)"),
        {id_, cardNo, checkDate, oldCheckDate.isValid() ? QVariant(oldCheckDate) : QVariant()});
    stage_ = Stage::Open;
}

void SaveJournal::commit() {
    runCheckupStatement(QStringLiteral("delete from checkbodysjsavetab where sSaveId=?"), {id_});
    stage_ = Stage::Committed;
    dropCopies(id_);
    unlock(id_);
    stage_ = Stage::Done;
}

SaveJournal::Outcome SaveJournal::abandon() noexcept {
    const Stage at = stage_;
    if (at == Stage::None || at == Stage::Done)
        return at == Stage::Done ? Outcome::Saved : Outcome::Untouched;
    stage_ = Stage::Done;
    // The lock is let go first, so that the putting back below takes it as
    // any program's would. A connection that was lost has let go already.
    try {
        unlock(id_);
    } catch (const std::exception&) {
    }
    bool settled = false;
    try {
        settled = settleOne(id_);
    } catch (const std::exception&) {
    }
    if (at == Stage::Committed)
        return Outcome::Saved;
    // Untouched when put back here; otherwise (the server gone, or another
    // program putting it back this moment) the journal row keeps the
    // check-up out of every list until it is put back.
    return settled || at == Stage::Copying ? Outcome::Untouched : Outcome::PutBackLater;
}

}  // namespace clinic
