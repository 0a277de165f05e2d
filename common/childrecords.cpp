#include "common/childrecords.h"

#include "common/childregister.h"
#include "common/dbstate.h"
#include "common/errors.h"
#include "common/schema.h"
#include "platform/base/apperror.h"
#include "platform/db/recordset.h"
#include "platform/db/textkey.h"
#include "platform/ui/windowguard.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QHash>
#include <QScopeGuard>
#include <QUuid>

#include <algorithm>
#include <utility>
#include <optional>

namespace common {

namespace {

using platform::AppError;
using platform::Params;

// The server's "table does not exist": a database that has no journal
// tables has no change to put back.
constexpr long kNoSuchTable = 1146;

// A change whose locks a window took away (the program showed it before the
// change's end): it was put back and stores nothing more.
const QString kCutByWindow = QStringLiteral("这次修改没有保存：修改还没有完成就显示了窗口，已改动的部分已撤销。请重新操作。");

const QString kCheckups = QStringLiteral("checkbodysjtab");
const QString kVaccinations = QStringLiteral("jk_yfjz_tab");
const QString kRegister = QStringLiteral("childsjtab");

// The columns of a table as the schema declares them, joined for a
// statement: the copies hold these besides the change's id.
QString columnsOf(const QString& table) {
    QStringList names;
    if (const SchemaTable* t = schemaTable(table))
        for (const SchemaColumn& c : t->columns)
            names << c.name;
    return names.join(QLatin1Char(','));
}

struct Table {
    QString name, copies, columns;
};

// The tables of a child's records with their copies, in the order a whole
// child's are put back.
const QList<Table>& recordTables() {
    static const QList<Table> tables{
        {kCheckups, QStringLiteral("checkbodysjundotab"), columnsOf(kCheckups)},
        {kVaccinations, QStringLiteral("jk_yfjz_undotab"), columnsOf(kVaccinations)},
        {kRegister, QStringLiteral("childsjundotab"), columnsOf(kRegister)},
    };
    return tables;
}
const Table& checkupTable() { return recordTables()[0]; }
const Table& vaccinationTable() { return recordTables()[1]; }

}  // namespace

// Lets the statements of putting back write a child's records.
class ChildRecordsWriting {
public:
    ChildRecordsWriting() { ++dbState().childRecordsPermit.records_; }
    ~ChildRecordsWriting() { --dbState().childRecordsPermit.records_; }
    ChildRecordsWriting(const ChildRecordsWriting&) = delete;
    ChildRecordsWriting& operator=(const ChildRecordsWriting&) = delete;
};

namespace {

// The names of the locks of the card numbers, each made by the server from
// the card number's key under the collation of checkbodysjtab's column (a
// number bound beside the column in a union takes the column's collation),
// and from the database's name (locks are the whole server's): numbers the
// column takes for equal share one lock. The change's statements on
// jk_yfjz_tab and childsjtab compare by their own columns: where those
// collate otherwise, no one key is sure to join every two numbers one of
// the three takes for equal (a binary column and a case-blind one; two
// case-blind ones that differ on some letters), so every child of the
// database shares one lock then, as where no key is known for the
// collation. A save takes milliseconds: one lock costs a wait, two locks
// for one child would let two programs change it at once.
QStringList lockNames(const QStringList& cards) {
    const QString sql = childLockNameStatement();
    QStringList names;
    for (const QString& card : cards) {
        platform::Recordset rs;
        openChangeQuery(rs, sql, {card, card, card});
        if (rs.eof()) {
            names << QString();
            continue;
        }
        const QString collation = rs.field(0).toString();
        const bool oneCollation = rs.field(4).toString() == collation && rs.field(5).toString() == collation;
        switch (oneCollation ? platform::TextKey::kindOf(collation) : platform::TextKey::Kind::None) {
        case platform::TextKey::Kind::PadSpace:
            names << rs.field(1).toString();
            break;
        case platform::TextKey::Kind::NoPad:
            names << rs.field(2).toString();
            break;
        case platform::TextKey::Kind::None:
            names << rs.field(3).toString();
            break;
        }
    }
    return names;
}

// Waits up to that many seconds for the lock; false when another session
// holds it then.
bool getLock(const QString& name, int waitSeconds) {
    platform::Recordset rs;
    openChangeQuery(rs, QStringLiteral("select get_lock(?,?) as iLocked"), {name, waitSeconds});
    return !rs.eof() && rs.field(0).toString() == QLatin1String("1");
}

void releaseLock(const QString& name) {
    platform::Recordset rs;
    openChangeQuery(rs, QStringLiteral("select release_lock(?) as iReleased"), {name});
}

}  // namespace

// The server keeps a silent connection, and with it the locks it holds, for
// wait_timeout (8 hours unless set otherwise): a program that hangs holding a
// child's lock (a frozen machine, one whose power went) would keep every
// other change of that child out for that long. While a set of locks is
// held, the session is bounded so that the server drops a holder that says
// nothing for DbState::childLockHolderSeconds, lets its locks go with its
// connection, and the next settling puts its change back; the bounds of
// before come back when the last set is released.
class ChildLockBound {
public:
    static void enter() {
        ChildRecordsPermit& permit = dbState().childRecordsPermit;
        if (permit.lockSets_ == 0)
            runChangeStatement(QStringLiteral(
                "set @vanto_wait_timeout=@@session.wait_timeout,@vanto_net_read_timeout=@@session.net_read_timeout,"
                "@vanto_net_write_timeout=@@session.net_write_timeout,session wait_timeout=least(@@session.wait_timeout,%1),"
                "session net_read_timeout=least(@@session.net_read_timeout,%1),"
                "session net_write_timeout=least(@@session.net_write_timeout,%1)")
                                   .arg(std::max(1, dbState().childLockHolderSeconds)));
        ++permit.lockSets_;
    }
    // Never throws: a lost connection took the bounds with it (a new one has
    // the server's own).
    static void leave() noexcept {
        ChildRecordsPermit& permit = dbState().childRecordsPermit;
        if (permit.lockSets_ == 0 || --permit.lockSets_ > 0)
            return;
        try {
            runChangeStatement(QStringLiteral(
                "set session wait_timeout=ifnull(@vanto_wait_timeout,@@global.wait_timeout),"
                "session net_read_timeout=ifnull(@vanto_net_read_timeout,@@global.net_read_timeout),"
                "session net_write_timeout=ifnull(@vanto_net_write_timeout,@@global.net_write_timeout)"));
        } catch (const std::exception&) {
        }
    }
};

namespace {

// Lets a set of locks go; the session's bounds come back with the last set.
// Every lock is tried; the first failure is thrown once all were.
void releaseAll(const QStringList& names) {
    std::optional<AppError> failed;
    for (const QString& name : names)
        try {
            releaseLock(name);
        } catch (const AppError& e) {
            if (!failed)
                failed = e;
        }
    ChildLockBound::leave();
    if (failed)
        throw *failed;
}

// The locks of several card numbers, taken in one order by every program so
// that two changes of the same two children never wait for each other.
// Released again when not all could be taken. The session is bounded
// before the first is taken: a lock is never held on a session without it
// (a connection lost in between fails the lock's statement, which is never
// run again on a new one).
std::optional<QStringList> takeAll(const QStringList& cards, int waitSeconds) {
    QStringList names = lockNames(cards);
    names.removeDuplicates();
    std::sort(names.begin(), names.end());
    ChildLockBound::enter();
    QStringList taken;
    for (const QString& name : names) {
        bool got = false;
        try {
            got = getLock(name, waitSeconds);
        } catch (const AppError&) {
            try {
                releaseAll(taken);
            } catch (const AppError&) {
            }
            throw;
        }
        if (!got) {
            releaseAll(taken);
            return std::nullopt;
        }
        taken << name;
    }
    return taken;
}

struct JournalRow {
    QString id;
    QString cardNo, newCardNo;
    platform::Value checkTime, oldCheckTime;
    bool wholeChild = false;
    QString addedPhoto;

    QStringList cards() const { return newCardNo.isEmpty() ? QStringList{cardNo} : QStringList{cardNo, newCardNo}; }
    bool moves() const { return !oldCheckTime.isNull() && oldCheckTime.toString() != checkTime.toString(); }
};

const QString kJournalColumns = QStringLiteral("sSaveId,sNo,sNewNo,dCheckTime,dOldCheckTime,iWhole,sAddedPhoto");

JournalRow journalRowOf(const platform::Recordset& rs) {
    return JournalRow{rs.field(0).toString(), rs.field(1).toString(), rs.field(2).toString(), rs.field(3),
                      rs.field(4), rs.field(5).toString() == QLatin1String("1"), rs.field(6).toString()};
}

// The rows of the child of that card number that a scope covers.
void deleteRecords(const JournalRow& j) {
    if (j.wholeChild) {
        for (const QString& card : j.cards())
            for (const Table& t : recordTables())
                runChangeStatement(QStringLiteral("delete from %1 where sNo=?").arg(t.name), {card});
        return;
    }
    const QString rows = QStringLiteral("delete from checkbodysjtab where sNo=? and dCheckTime<=>?");
    runChangeStatement(rows, {j.cardNo, j.checkTime.toVariant()});
    if (j.moves())
        runChangeStatement(rows, {j.cardNo, j.oldCheckTime.toVariant()});
    runChangeStatement(QStringLiteral("delete from jk_yfjz_tab where sNo=?"), {j.cardNo});
}

// The records a change covers become what it had copied, ids included. Each
// step can run again: what an earlier putting back left half done is
// removed first. A photo the change added goes once no row names it.
void putBack(const JournalRow& j) {
    ChildRecordsWriting writing;
    deleteRecords(j);
    for (const Table& t : recordTables()) {
        if (!j.wholeChild && t.name == kRegister)
            continue;
        runChangeStatement(
            QStringLiteral("insert into %1 (%2) select %2 from %3 where sSaveId=?").arg(t.name, t.columns, t.copies),
            {j.id});
    }
    if (!j.addedPhoto.isEmpty()) {
        const QString path = photoFolder() + j.addedPhoto;
        // Only a name the program made: never a path out of the folder.
        if (!j.addedPhoto.contains(QLatin1Char('/')) && !j.addedPhoto.contains(QLatin1Char('\\')))
            QFile::remove(path);
    }
    runChangeStatement(QStringLiteral("delete from checkbodysjsavetab where sSaveId=?"), {j.id});
}

void dropCopies(const QString& id) {
    for (const Table& t : recordTables())
        runChangeStatement(QStringLiteral("delete from %1 where sSaveId=?").arg(t.copies), {id});
}

// What settling a change did.
enum class Settled {
    Busy,      // a lock is taken: the change, or its putting back, runs elsewhere
    PutBack,   // its journal row was there: the records are as before it
    NoJournal  // no journal row (any more): at most copies were dropped
};

// Puts back one change cut short and drops its copies, under the locks of
// its children (the card numbers of its journal row, or of its copies),
// waiting that long for them.
Settled settleOne(const QString& id, const QStringList& cards, int waitSeconds = 0) {
    const std::optional<QStringList> locks = takeAll(cards, waitSeconds);
    if (!locks)
        return Settled::Busy;
    // Under the locks to the end: a lost connection ends the putting back,
    // which the next settling finishes.
    platform::SessionHold hold(dbState().dbConnection);
    const auto release = [&] { releaseAll(*locks); };
    try {
        // Read again under the locks: the change may have ended meanwhile.
        platform::Recordset rs;
        openChangeQuery(rs, QStringLiteral("select %1 from checkbodysjsavetab where sSaveId=?").arg(kJournalColumns),
                        {id});
        const std::optional<JournalRow> row = rs.eof() ? std::nullopt : std::optional(journalRowOf(rs));
        rs.close();
        if (row)
            putBack(*row);
        dropCopies(id);
        release();
        return row ? Settled::PutBack : Settled::NoJournal;
    } catch (const AppError&) {
        try {
            release();
        } catch (const AppError&) {
        }
        throw;
    }
}

// The changes of this program that exist now (one at a time, as a rule).
QList<ChildChange*>& liveChanges() {
    static QList<ChildChange*> changes;
    return changes;
}

}  // namespace

namespace {

// A statement as the server reads it: its words and quoted names, with the
// comments left out but the executable ones ("/*!...*/", "/*M!...*/"),
// whose text the server runs. Which of "'" literals end where depends on
// the server's NO_BACKSLASH_ESCAPES, so the text is read both ways.
struct StatementWords {
    QStringList words;   // words and quoted names, in the order written
    bool firstInExecutableComment = false;
    bool severalStatements = false;  // a ";" with more after it
};

bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$' || c.unicode() >= 0x80; }

StatementWords readStatement(const QString& sql, bool backslashEscapes) {
    StatementWords out;
    const qsizetype n = sql.size();
    bool inExecutable = false;
    bool ended = false;  // a ";" was met: anything but blanks and comments after it is a second statement
    const auto word = [&](const QString& w) {
        if (ended)
            out.severalStatements = true;
        if (out.words.isEmpty())
            out.firstInExecutableComment = inExecutable;
        out.words << w;
    };
    for (qsizetype i = 0; i < n;) {
        const QChar c = sql[i];
        const QChar next = i + 1 < n ? sql[i + 1] : QChar();
        if (inExecutable && c == u'*' && next == u'/') {
            inExecutable = false;
            i += 2;
            continue;
        }
        if (c == u'/' && next == u'*') {
            const qsizetype body = i + 2;
            if (!inExecutable && body < n && (sql[body] == u'!' || (sql.mid(body, 2).compare(QLatin1String("M!"), Qt::CaseInsensitive) == 0))) {
                // Its text runs (on a server of that version or later: this
                // reads it as run whatever the version).
                i = body + (sql[body] == u'!' ? 1 : 2);
                while (i < n && sql[i].isDigit())
                    ++i;
                inExecutable = true;
                continue;
            }
            const qsizetype close = sql.indexOf(QLatin1String("*/"), body);
            i = close < 0 ? n : close + 2;
            continue;
        }
        // "--" starts a comment only before a blank or a control character
        // (or the end); "#" always.
        if (c == u'#' || (c == u'-' && next == u'-' && (i + 2 >= n || sql[i + 2].isSpace() || sql[i + 2].unicode() < 0x20))) {
            const qsizetype eol = sql.indexOf(QLatin1Char('\n'), i);
            i = eol < 0 ? n : eol + 1;
            continue;
        }
        if (c == u'\'' || c == u'"' || c == u'`') {
            // A literal ("'", and '"' unless ANSI_QUOTES) or a quoted name
            // ('`', '"' under ANSI_QUOTES): doubled quotes stay inside.
            QString text;
            qsizetype j = i + 1;
            for (; j < n; ++j) {
                if (backslashEscapes && c != u'`' && sql[j] == u'\\' && j + 1 < n) {
                    text += sql[++j];
                    continue;
                }
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) {
                        text += c;
                        ++j;
                        continue;
                    }
                    break;
                }
                text += sql[j];
            }
            // A literal names no table; a quoted name may.
            if (c == u'\'')
                word(QStringLiteral("'"));
            else
                word(text);
            i = j + 1;
            continue;
        }
        if (c == u';') {
            ended = true;
            ++i;
            continue;
        }
        if (isWordChar(c)) {
            qsizetype j = i;
            while (j < n && isWordChar(sql[j]))
                ++j;
            word(sql.mid(i, j - i));
            i = j;
            continue;
        }
        // "(" before a read's first word, an operator, a blank.
        ++i;
    }
    return out;
}

bool writesChildRecordsRead(const QString& sql, bool backslashEscapes) {
    const StatementWords s = readStatement(sql, backslashEscapes);
    bool names = false;
    for (const QString& w : s.words)
        if (w.compare(kCheckups, Qt::CaseInsensitive) == 0 || w.compare(kVaccinations, Qt::CaseInsensitive) == 0 ||
            w.compare(kRegister, Qt::CaseInsensitive) == 0)
            names = true;
    if (!names)
        return false;
    // A read: one statement that starts with SELECT or SHOW, that word not
    // inside an executable comment (a server older than its version skips
    // it, and runs what follows).
    const QString first = s.words.value(0);
    const bool read = !s.severalStatements && !s.firstInExecutableComment &&
                      (first.compare(QLatin1String("select"), Qt::CaseInsensitive) == 0 ||
                       first.compare(QLatin1String("show"), Qt::CaseInsensitive) == 0);
    return !read;
}

}  // namespace

bool ChildRecordsPermit::allows(const QString& sql) const {
    if (records_ > 0)
        return true;
    if (layout_ == 0)
        return false;
    // The upgrade adds tables and columns; it writes no rows.
    for (const bool escapes : {true, false}) {
        const StatementWords s = readStatement(sql, escapes);
        const QString first = s.words.value(0);
        if (s.severalStatements || s.firstInExecutableComment ||
            (first.compare(QLatin1String("alter"), Qt::CaseInsensitive) != 0 &&
             first.compare(QLatin1String("create"), Qt::CaseInsensitive) != 0))
            return false;
    }
    return true;
}

bool writesChildRecords(const QString& sql) {
    // Errs on the side of the guard: a statement that is no plain read and
    // names one of the tables anywhere (in a join, a subquery, a SET
    // STATEMENT) counts, however it is spelled.
    return writesChildRecordsRead(sql, true) || writesChildRecordsRead(sql, false);
}

long long runChangeStatement(const QString& sql, const Params& params) {
    DbState& st = dbState();
    st.lastSql = sql;
    if (st.childChangeHook)
        st.childChangeHook(sql);
    return st.dbConnection.execute(sql, params);
}

void openChangeQuery(platform::Recordset& rs, const QString& sql, const Params& params) {
    DbState& st = dbState();
    st.lastSql = sql;
    if (st.childChangeHook)
        st.childChangeHook(sql);
    rs.close();
    rs.open(sql, st.dbConnection, params);
}

OpenChanges settleChildChanges() {
    // The changes with a journal row, and those that left only copies, with
    // the card numbers whose locks guard them.
    QStringList ids;
    QHash<QString, QStringList> cardsOf;
    QHash<QString, JournalRow> journal;
    {
        platform::Recordset rs;
        try {
            openChangeQuery(rs, QStringLiteral("select %1 from checkbodysjsavetab").arg(kJournalColumns));
        } catch (const AppError& e) {
            if (e.number() == kNoSuchTable)
                return {};
            throw;
        }
        for (; !rs.eof(); rs.moveNext()) {
            const JournalRow row = journalRowOf(rs);
            ids << row.id;
            cardsOf[row.id] = row.cards();
            journal.insert(row.id, row);
        }
        QStringList copies;
        for (const Table& t : recordTables())
            copies << QStringLiteral("select distinct sSaveId,sNo from %1").arg(t.copies);
        openChangeQuery(rs, copies.join(QStringLiteral(" union ")));
        for (; !rs.eof(); rs.moveNext()) {
            const QString id = rs.field(0).toString();
            if (journal.contains(id))
                continue;
            if (!ids.contains(id))
                ids << id;
            QStringList& cards = cardsOf[id];
            const QString card = rs.field(1).toString();
            if (!cards.contains(card))
                cards << card;
        }
    }
    OpenChanges open;
    for (const QString& id : ids) {
        if (settleOne(id, cardsOf.value(id)) != Settled::Busy)
            continue;
        const auto row = journal.constFind(id);
        if (row == journal.constEnd())
            continue;
        if (row->wholeChild) {
            open.wholeChildren << row->cards();
            continue;
        }
        open.checkups << OpenCheckup{row->cardNo, row->checkTime.toVariant()};
        if (row->moves())
            open.checkups << OpenCheckup{row->cardNo, row->oldCheckTime.toVariant()};
    }
    return open;
}

int sweepPhotos() {
    // Only names the program makes (newPhotoFileName): any other file of the
    // folder is not ours to judge.
    static const QRegularExpression ours(QStringLiteral("^[0-9]{20}(_[0-9]+)?(\\.[A-Za-z0-9]+)?$"));
    // The folder is listed before the names are read. A photo is named by a
    // journal row before its file is made and by a register row (or a copy
    // of one) until its file goes, so a file listed then was named then, and
    // one statement reads every table that can name it at one moment.
    QStringList listed;
    for (const QString& f : QDir(photoFolder()).entryList(QDir::Files | QDir::Hidden))
        if (ours.match(f).hasMatch())
            listed << f;
    if (listed.isEmpty())
        return 0;
    QSet<QString> named;
    {
        platform::Recordset rs;
        try {
            openChangeQuery(rs, QStringLiteral("select sPic from childsjtab union all select sPic from childsjundotab "
                                           "union all select sAddedPhoto from checkbodysjsavetab"));
        } catch (const AppError& e) {
            // A database from before the journal: nothing to go by.
            if (e.number() == kNoSuchTable)
                return 0;
            throw;
        }
        for (; !rs.eof(); rs.moveNext())
            named.insert(rs.field(0).toString());
    }
    int removed = 0;
    for (const QString& f : listed)
        if (!named.contains(f) && QFile::remove(photoFolder() + f))
            ++removed;
    return removed;
}

void recoverChildChanges(const QString& procedure, const QString& form) {
    try {
        settleChildChanges();
        sweepPhotos();
    } catch (const AppError& e) {
        reportError(e, procedure, form);
    }
}

QString leaveOutOpenChanges(const OpenChanges& open, const QString& cardExpr, const QString& timeExpr,
                            Params& params) {
    QString sql;
    for (const OpenCheckup& c : open.checkups) {
        sql += QStringLiteral(" AND NOT (%1 <=> ? AND %2 <=> ?)").arg(cardExpr, timeExpr);
        params << c.cardNo << c.checkTime;
    }
    for (const QString& card : open.wholeChildren) {
        sql += QStringLiteral(" AND NOT (%1 <=> ?)").arg(cardExpr);
        params << card;
    }
    return sql;
}

QString openChangesNote(const OpenChanges& open) {
    QStringList cards;
    for (const OpenCheckup& c : open.checkups)
        cards << c.cardNo;
    cards << open.wholeChildren;
    cards.removeDuplicates();
    if (cards.isEmpty())
        return {};
    return QStringLiteral("编(卡)号为%1的儿童的记录正在别处修改，还没有完成，这次没有列出正在修改的体检记录。请稍后再查询。")
        .arg(cards.join(QStringLiteral("、")));
}

bool isOpenCheckup(const OpenChanges& open, const QString& cardNo, const QDate& checkDate) {
    // The times are the server's texts of the saves' dates at 00:00:00.
    const QString time = checkDate.toString(QStringLiteral("yyyy-MM-dd 00:00:00"));
    QStringList cards = open.wholeChildren;
    for (const OpenCheckup& c : open.checkups)
        if (c.checkTime.toString() == time)
            cards << c.cardNo;
    if (cards.isEmpty())
        return false;
    // Equal as the check-up table's card numbers compare: the same lock.
    const QStringList mine = lockNames({cardNo});
    const QStringList theirs = lockNames(cards);
    return theirs.contains(mine.value(0));
}

QList<qint64> registerRowIds(const QString& cardNo) {
    // A read of the window, not a statement of a change: no change's hook sees it.
    DbState& st = dbState();
    st.lastSql = QStringLiteral("select id from childsjtab where sNo=? order by id");
    platform::Recordset rs;
    rs.open(st.lastSql, st.dbConnection, {cardNo});
    QList<qint64> ids;
    for (; !rs.eof(); rs.moveNext())
        ids << rs.field(0).toString().toLongLong();
    return ids;
}

ChildWhereabouts childWhereabouts(const QString& cardNo, const QList<qint64>& registerIds) {
    ChildWhereabouts where;
    where.cardNo = cardNo;
    platform::Recordset rs;
    // The card number is compared by the server, as every statement of the
    // change compares it.
    openChangeQuery(rs, QStringLiteral("select count(*) from childsjtab where sNo=?"), {cardNo});
    const bool numbered = !rs.eof() && rs.field(0).toString().toLongLong() > 0;
    rs.close();
    if (registerIds.isEmpty()) {
        if (!numbered)
            where.state = ChildWhereabouts::State::NeverRegistered;
        return where;
    }
    QStringList marks;
    Params params{cardNo};
    for (qint64 id : registerIds) {
        marks << QStringLiteral("?");
        params << id;
    }
    openChangeQuery(rs,
                    QStringLiteral("select sNo, sNo=? as iSame from childsjtab where id in (%1) order by id")
                        .arg(marks.join(QLatin1Char(','))),
                    params);
    QString elsewhere;
    for (; !rs.eof(); rs.moveNext()) {
        if (rs.field(1).toString() == QLatin1String("1"))
            return where;
        if (elsewhere.isEmpty())
            elsewhere = rs.field(0).toString();
    }
    if (!elsewhere.isEmpty()) {
        where.state = ChildWhereabouts::State::Moved;
        where.movedTo = elsewhere;
    } else {
        where.state = ChildWhereabouts::State::Deleted;
        where.numberTaken = numbered;
    }
    return where;
}

QString ChildWhereabouts::reason() const {
    switch (state) {
    case State::There:
        break;
    case State::Moved:
        return QStringLiteral("该儿童已在别处换卡或补卡，编(卡)号已由“%1”改为“%2”。").arg(cardNo, movedTo);
    case State::Deleted:
        return numberTaken ? QStringLiteral("该儿童的档案已在别处删除，编(卡)号“%1”现在是另一个儿童的。").arg(cardNo)
                           : QStringLiteral("该儿童的档案已在别处删除。");
    case State::NeverRegistered:
        return QStringLiteral("编(卡)号“%1”下没有儿童档案。").arg(cardNo);
    }
    return {};
}

QString childLockNameStatement() {
    const QString name = QStringLiteral("concat('vanto.child.',md5(concat(database(),char(0),ifnull(%1,''))))");
    return QStringLiteral("select collation(x) as sCollation,%1 as sPadSpace,%2 as sNoPad,%3 as sEveryChild,"
                          "collation(y) as sVaccinationCollation,collation(z) as sRegisterCollation "
                          "from (select sNo as x from checkbodysjtab where 0 union all select ?) t,"
                          "(select sNo as y from jk_yfjz_tab where 0 union all select ?) v,"
                          "(select sNo as z from childsjtab where 0 union all select ?) r")
        .arg(name.arg(platform::TextKey(platform::TextKey::Kind::PadSpace).sql(QStringLiteral("x"))),
             name.arg(platform::TextKey(platform::TextKey::Kind::NoPad).sql(QStringLiteral("x"))),
             name.arg(QStringLiteral("''")));
}

QString childLockName(const QString& cardNo) { return lockNames({cardNo}).value(0); }

// Made from the name's key under the collation of childsjtab's sName (a
// name bound beside the column in a union takes the column's collation) and
// the birthday; every registration of the database shares one where the
// collation gives no key.
QString registerEntryLockName(const QString& name, const QDate& birthday) {
    const QString lock =
        QStringLiteral("concat('vanto.register.',md5(concat(database(),char(0),ifnull(%1,''),char(0),ifnull(?,''))))");
    const QString sql =
        QStringLiteral("select collation(x) as sCollation,%1 as sPadSpace,%2 as sNoPad,%3 as sEveryChild "
                       "from (select sName as x from childsjtab where 0 union all select ?) t")
            .arg(lock.arg(platform::TextKey(platform::TextKey::Kind::PadSpace).sql(QStringLiteral("x"))),
                 lock.arg(platform::TextKey(platform::TextKey::Kind::NoPad).sql(QStringLiteral("x"))),
                 lock.arg(QStringLiteral("''")));
    const QVariant day = birthday.isValid() ? QVariant(birthday.toString(Qt::ISODate)) : QVariant();
    platform::Recordset rs;
    openChangeQuery(rs, sql, {day, day, day, name});
    if (rs.eof())
        throw AppError(platform::errDatabase, QStringLiteral("ChildChange"), QStringLiteral("没有得到登记的锁名。"));
    switch (platform::TextKey::kindOf(rs.field(0).toString())) {
    case platform::TextKey::Kind::PadSpace:
        return rs.field(1).toString();
    case platform::TextKey::Kind::NoPad:
        return rs.field(2).toString();
    case platform::TextKey::Kind::None:
        break;
    }
    return rs.field(3).toString();
}


void deleteCheckupRowsOfItem(int itemId) {
    settleChildChanges();
    ChildRecordsWriting writing;
    runChangeStatement(QStringLiteral("delete from checkbodysjtab where iSmallItemID=?"), {itemId});
    runChangeStatement(QStringLiteral("delete from checkbodysjundotab where iSmallItemID=?"), {itemId});
}

ChildChange::ChildChange(const QString& cardNo, const QString& otherCardNo) {
    static const bool guarding = [] {
        platform::ui::setWindowGuard(&ChildChange::letGoBeforeWindow);
        return true;
    }();
    (void)guarding;
    cards_ << cardNo;
    if (!otherCardNo.isNull())
        cards_ << otherCardNo;
    // Known to the window guard once made (a constructor that throws makes
    // nothing the destructor would take away again).
    if (!takeLocks(dbState().childLockWaitSeconds)) {
        liveChanges() << this;
        return;
    }
    // The changes cut short before, this child's among them, are put back
    // first: what is checked next is the child's records whole.
    try {
        settleChildChanges();
    } catch (...) {
        releaseLocks();
        throw;
    }
    liveChanges() << this;
}

ChildChange::~ChildChange() {
    liveChanges().removeOne(this);
    if (stage_ != Stage::Done)
        abandon();
    else
        releaseLocks();
}

QString ChildChange::letGoBeforeWindow() {
    QStringList held;
    for (ChildChange* change : std::as_const(liveChanges())) {
        if (change->locks_.isEmpty())
            continue;
        held << change->cards_.join(QStringLiteral(", "));
        change->abandon();
        change->cutByWindow_ = true;
    }
    return held.isEmpty() ? QString() : QStringLiteral("the lock of ") + held.join(QStringLiteral("; "));
}

bool ChildChange::lockRegisterEntry(const QString& name, const QDate& birthday) {
    if (!held_)
        return false;
    const QString lock = registerEntryLockName(name, birthday);
    if (locks_.contains(lock))
        return true;
    if (!getLock(lock, dbState().childLockWaitSeconds))
        return false;
    locks_ << lock;
    return true;
}

bool ChildChange::takeLocks(int waitSeconds) {
    // Before the locks, a statement may still run on a new connection (the
    // server restarted since the last one): nothing is held yet.
    const std::optional<QStringList> taken = takeAll(cards_, waitSeconds);
    held_ = taken.has_value();
    if (!held_)
        return false;
    locks_ = *taken;
    if (!sessionHeld_) {
        dbState().dbConnection.holdSession();
        sessionHeld_ = true;
    }
    return true;
}

void ChildChange::releaseLocks() noexcept {
    if (held_)
        try {
            releaseAll(locks_);
        } catch (const std::exception&) {
            // A lost connection has let them go already.
        }
    locks_.clear();
    held_ = false;
    letSessionGo();
}

void ChildChange::pause() {
    if (!held_)
        return;
    held_ = false;
    const QStringList names = std::exchange(locks_, {});
    const auto letGo = qScopeGuard([this] { letSessionGo(); });
    releaseAll(names);
}

void ChildChange::letSessionGo() noexcept {
    // Nothing is held on the server while the user answers: a server
    // restarted meanwhile is connected to again by the first read of
    // resume(), as by a read before the locks.
    if (sessionHeld_) {
        dbState().dbConnection.releaseSession();
        sessionHeld_ = false;
    }
}

bool ChildChange::resume() {
    if (!takeLocks(dbState().childLockWaitSeconds))
        return false;
    settleChildChanges();
    return true;
}

void ChildChange::begin(const ChangeScope& scope) {
    if (cutByWindow_)
        throw AppError(platform::errDatabase, QStringLiteral("ChildChange"), kCutByWindow);
    if (!held_)
        throw AppError(platform::errDatabase, QStringLiteral("ChildChange"), QStringLiteral("没有取得该儿童的锁。"));
    scope_ = scope;
    id_ = QUuid::createUuid().toString(QUuid::WithoutBraces);
    stage_ = Stage::Copying;
    const bool whole = scope.kind == ChangeScope::Kind::WholeChild;
    // The copies read the records: statements that name them, which the
    // connection takes from the change alone.
    const auto copy = [&](const Table& t, const QString& where, const Params& params) {
        ChildRecordsWriting copying;
        return runChangeStatement(QStringLiteral("insert into %1 (sSaveId,%2) select ?,%2 from %3 where %4")
                                      .arg(t.copies, t.columns, t.name, where),
                                  Params{id_} << params);
    };
    if (whole) {
        QStringList cards{scope.cardNo};
        if (!scope.newCardNo.isEmpty())
            cards << scope.newCardNo;
        for (const QString& card : cards)
            for (const Table& t : recordTables()) {
                const long long n = copy(t, QStringLiteral("sNo=?"), {card});
                if (t.name == kCheckups)
                    copiedCheckups_ += n;
            }
    } else {
        copiedCheckups_ = copy(checkupTable(), QStringLiteral("sNo=? and dCheckTime<=>?"), {scope.cardNo, scope.checkTime});
        if (!scope.oldCheckTime.isNull() && scope.oldCheckTime != scope.checkTime)
            copiedCheckups_ +=
                copy(checkupTable(), QStringLiteral("sNo=? and dCheckTime<=>?"), {scope.cardNo, scope.oldCheckTime});
        copy(vaccinationTable(), QStringLiteral("sNo=?"), {scope.cardNo});
    }
    // From this row on, the records may be half changed until it is deleted.
    runChangeStatement(QStringLiteral("insert into checkbodysjsavetab (%1) values (?,?,?,?,?,?,?)").arg(kJournalColumns),
                       {id_, scope.cardNo, scope.newCardNo.isEmpty() ? QVariant() : QVariant(scope.newCardNo),
                        whole ? QVariant() : scope.checkTime, whole ? QVariant() : scope.oldCheckTime, whole ? 1 : 0,
                        scope.addedPhoto});
    stage_ = Stage::Open;
    ++dbState().childRecordsPermit.records_;
}

void ChildChange::apply(const ChangeScope& scope, const std::function<void()>& statements) {
    try {
        begin(scope);
        statements();
        commit();
    } catch (const AppError& e) {
        // A failure once the journal row was gone leaves only copies, which
        // the next settling drops: every step of the change was done.
        const Outcome outcome = abandon();
        if (outcome == Outcome::Done)
            return;
        throw AppError(e.number(), e.source(), e.description() + abandonedText(outcome), e.sqlState());
    }
}

QString abandonedText(ChildChange::Outcome outcome) {
    switch (outcome) {
    case ChildChange::Outcome::Untouched:
        break;
    case ChildChange::Outcome::PutBackLater:
        return QStringLiteral("\r\n这次修改没有完成；数据库服务器恢复后，已改动的部分会被撤销，记录恢复原样。请重新操作。");
    case ChildChange::Outcome::Done:
        break;
    case ChildChange::Outcome::PutBack:
        return QStringLiteral("\r\n这次修改没有保存：与数据库服务器的连接在修改中途断开了（程序停顿太久时，服务器会断开它的连接），"
                              "已改动的部分已经撤销，记录是修改前的样子。请重新操作。");
    case ChildChange::Outcome::Unknown:
        return QStringLiteral("\r\n连接断开时这次修改可能已经完成，也可能没有；记录是完整的，请查看后再决定是否重新操作。");
    }
    return {};
}

void ChildChange::commit() {
    if (cutByWindow_)
        throw AppError(platform::errDatabase, QStringLiteral("ChildChange"), kCutByWindow);
    // Nothing begun, nothing changed.
    if (stage_ == Stage::Checking) {
        stage_ = Stage::Done;
        releaseLocks();
        return;
    }
    // From here a lost connection leaves it unknown whether the row went.
    committing_ = true;
    runChangeStatement(QStringLiteral("delete from checkbodysjsavetab where sSaveId=?"), {id_});
    // Counted down once: a failed delete leaves the change open, and its
    // abandon() counts it down.
    --dbState().childRecordsPermit.records_;
    stage_ = Stage::Committed;
    dropCopies(id_);
    stage_ = Stage::Done;
    releaseLocks();
}

ChildChange::Outcome ChildChange::abandon() noexcept {
    // The error window names the statement that failed, not the putting back.
    DbState& st = dbState();
    const QString failed = st.lastSql;
    outcome_ = abandonAt(stage_);
    st.lastSql = failed;
    return outcome_;
}

ChildChange::Outcome ChildChange::abandonAt(Stage at) noexcept {
    if (at == Stage::Done)
        return outcome_;
    if (at == Stage::Open)
        --dbState().childRecordsPermit.records_;
    stage_ = Stage::Done;
    if (at == Stage::Checking) {
        releaseLocks();
        return Outcome::Untouched;
    }
    // Put back under the locks still held; when the connection was lost
    // they went with it, and the putting back takes them again on a new one
    // as any program's would. The server lets the locks of a lost
    // connection go a moment after this program sees it lost (as it ends
    // that connection's thread): the putting back waits for them as a
    // change does, so that a change cut short is put back at once.
    const bool lost = dbState().dbConnection.isLost();
    if (lost)
        releaseLocks();
    std::optional<Settled> settled;
    try {
        settled = settleOne(id_, cards_, lost ? dbState().childLockWaitSeconds : 0);
    } catch (const std::exception&) {
    }
    releaseLocks();
    if (at == Stage::Committed)
        return Outcome::Done;
    if (at == Stage::Copying)
        return Outcome::Untouched;
    if (settled == Settled::PutBack)
        return lost ? Outcome::PutBack : Outcome::Untouched;
    if (settled == Settled::NoJournal) {
        // Under the locks held all along, only the commit removed the row.
        if (!lost)
            return Outcome::Done;
        // With the connection lost (the server dropped a program that hung
        // too long) another program put the change back once the locks were
        // free; only a commit whose answer was lost leaves it unknown which.
        return committing_ ? Outcome::Unknown : Outcome::PutBack;
    }
    // The server gone, or another program putting it back this moment: the
    // journal row keeps the records out of every list until it is put back.
    return Outcome::PutBackLater;
}

}  // namespace common
