#include "common/childrecords/childchange.h"

#include "common/dbstate.h"
#include "platform/base/apperror.h"
#include "platform/db/recordset.h"
#include "platform/ui/windowguard.h"

#include <QScopeGuard>
#include <QUuid>

#include <optional>
#include <utility>

namespace common {

using namespace childguard;

namespace {

using platform::AppError;
using platform::Params;

// A change whose locks a window took away (the program showed it before the
// change's end): it was put back and stores nothing more.
const QString kCutByWindow = QStringLiteral("这次修改没有保存：修改还没有完成就显示了窗口，已改动的部分已撤销。请重新操作。");

// The changes of this program that exist now (one at a time, as a rule).
QList<ChildChange*>& liveChanges() {
    static QList<ChildChange*> changes;
    return changes;
}

}  // namespace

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
