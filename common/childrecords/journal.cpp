#include "common/childrecords/journal.h"

#include "common/childrecords/locks.h"
#include "common/childrecords/permit.h"
#include "common/childregister.h"
#include "common/dbstate.h"
#include "common/schema.h"
#include "platform/base/apperror.h"
#include "platform/db/recordset.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <optional>

namespace common {

using platform::AppError;
using platform::Params;

namespace childguard {

// The guard's own statements on the journal and its copies.
class Journal {
public:
    static ChildRecordsWriting writing() { return ChildRecordsWriting(); }
};

const QString kCheckups = QStringLiteral("checkbodysjtab");
const QString kVaccinations = QStringLiteral("jk_yfjz_tab");
const QString kRegister = QStringLiteral("childsjtab");

namespace {

// The columns of a table as the schema declares them, joined for a
// statement: the copies hold these besides the change's id.
QString columnsOf(const QString& table) {
    QStringList names;
    if (const SchemaTable* t = schemaTable(table))
        for (const SchemaColumn& c : t->columns)
            names << c.name;
    return names.join(QLatin1Char(','));
}

}  // namespace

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

const QString kJournalColumns = QStringLiteral("sSaveId,sNo,sNewNo,dCheckTime,dOldCheckTime,iWhole,sAddedPhoto");

namespace {

struct JournalRow {
    QString id;
    QString cardNo, newCardNo;
    platform::Value checkTime, oldCheckTime;
    bool wholeChild = false;
    QString addedPhoto;

    QStringList cards() const { return newCardNo.isEmpty() ? QStringList{cardNo} : QStringList{cardNo, newCardNo}; }
    bool moves() const { return !oldCheckTime.isNull() && oldCheckTime.toString() != checkTime.toString(); }
};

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
    const ChildRecordsWriting writing = Journal::writing();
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

}  // namespace

void dropCopies(const QString& id) {
    const ChildRecordsWriting writing = Journal::writing();
    for (const Table& t : recordTables())
        runChangeStatement(QStringLiteral("delete from %1 where sSaveId=?").arg(t.copies), {id});
}

Settled settleOne(const QString& id, const QStringList& cards, int waitSeconds) {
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

}  // namespace childguard

using namespace childguard;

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

void recoverChildChanges() {
    settleChildChanges();
    sweepPhotos();
}

}  // namespace common
