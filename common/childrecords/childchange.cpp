#include "common/childrecords/childchange.h"

#include "common/dbstate.h"
#include "platform/base/apperror.h"
#include "platform/db/recordset.h"
#include "platform/ui/ui.h"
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

ChildChange::ChildChange(const QString& cardNo, const QString& otherCardNo, ChildAction action) : action_(action) {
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
    // Beside each child's lock, one that says what this change does, for a
    // program that finds the child held to tell its user.
    const std::optional<QStringList> taken = takeAll(cards_, waitSeconds, &busyLock_, action_);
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

std::optional<QString> ChildChange::begin(const ChangeScope& scope, const ReadRecords& read,
                                          const ChangeWords& words) {
    if (!read.saysWhatWasRead())
        throw AppError(platform::errDatabase, QStringLiteral("ChildChange"),
                       QStringLiteral("这次修改没有保存：没有说明本窗口读出了该儿童的哪些记录，无法核对它们是否已在别处修改过。"));
    if (cutByWindow_)
        throw AppError(platform::errDatabase, QStringLiteral("ChildChange"), kCutByWindow);
    if (std::optional<QString> refused = checkRead(scope, read, words)) {
        abandon();
        return refused;
    }
    open(scope);
    return std::nullopt;
}

std::optional<QString> ChildChange::checkRead(const ChangeScope& scope, const ReadRecords& read,
                                              const ChangeWords& words) {
    const bool sameChild = read.cardNo_ == scope.cardNo;
    // What stands now of each part the change replaces, as the window must
    // have read it for the change to replace it unasked; what the user
    // agreed to replace takes the place of what was read.
    struct Part {
        QString clause;
        std::function<QString()> now;
        std::optional<QString> expected;
    };
    QList<Part> parts;
    const QString changedSince = QStringLiteral("在本窗口读出或保存以后，已在别处修改过");
    if (scope.kind == ChangeScope::Kind::Checkup) {
        const QDate date = scope.checkTime.toDate();
        if (sameChild && read.listedUpToId_ >= 0 && read.listedTime_ == scope.checkTime) {
            const QString card = scope.cardNo;
            const QVariant time = scope.checkTime;
            const qint64 upTo = read.listedUpToId_;
            parts.append({QStringLiteral("该儿童的这次体检记录在本窗口读出以后，已在别处修改过"),
                          [card, time, upTo] {
                              platform::Recordset rs;
                              openChangeQuery(rs,
                                              QStringLiteral("select count(*) from checkbodysjtab where sNo=? and "
                                                             "dCheckTime<=>? and id>?"),
                                              {card, time, upTo});
                              return rs.eof() ? QString() : rs.field(0).toString();
                          },
                          QStringLiteral("0")});
        } else {
            // A check-up on the date that the window did not read is asked
            // about as one already there; one deleted elsewhere since the
            // window read it is changed like any other.
            const std::optional<QString> seen = sameChild ? read.checkup(date) : std::nullopt;
            parts.append({seen ? QStringLiteral("该儿童的这次体检记录") + changedSince
                               : QStringLiteral("该儿童在此日期已有体检记录"),
                          [card = scope.cardNo, date] { return checkupVersion(card, date); },
                          seen.value_or(kNoCheckupVersion)});
        }
        const QDate before = scope.oldCheckTime.toDate();
        if (!scope.oldCheckTime.isNull() && before != date && sameChild && read.checkup(before))
            parts.append({QStringLiteral("该儿童的这次体检记录") + changedSince,
                          [card = scope.cardNo, before] { return checkupVersion(card, before); }, read.checkup(before)});
        if (sameChild && read.vaccinations_)
            parts.append({QStringLiteral("该儿童的预防接种情况") + changedSince,
                          [card = scope.cardNo] { return vaccinationVersion(card); }, read.vaccinations_});
    } else if (sameChild && read.register_) {
        parts.append({QStringLiteral("该儿童的档案在本窗口读出以后，已在别处修改过"),
                      [card = scope.cardNo] { return registerVersion(card); }, read.register_});
    }
    for (;;) {
        // The child is still the one the window read, under its card
        // number: rows stored for a child moved to another number, or
        // deleted, would belong to no child, or to the next one registered
        // under it. A registration finds the number free itself.
        if (read.checksChild_) {
            const ChildWhereabouts where = childWhereabouts(scope.cardNo, sameChild ? read.registerIds_ : QList<qint64>{});
            if (where.gone())
                return words.gone ? words.gone(where) : where.reason() + words.notDone;
        }
        QStringList clauses;
        QList<std::pair<qsizetype, QString>> found;
        for (qsizetype i = 0; i < parts.size(); ++i) {
            const QString now = parts[i].now();
            if (now != parts[i].expected) {
                clauses << parts[i].clause;
                found.append({i, now});
            }
        }
        if (clauses.isEmpty())
            return std::nullopt;
        pause();
        const QString question = clauses.join(QStringLiteral("；")) + QStringLiteral("，") + words.ask;
        if (platform::ui::message(question, platform::ui::Buttons::YesNo, QStringLiteral("重要提示")) !=
            platform::ui::Answer::Yes)
            return QString();
        if (!resume())
            return busyText(words.notDone);
        // "是" answers what was named, as it stood when asked.
        for (const auto& [i, now] : found)
            parts[i].expected = now;
    }
}

QString ChildChange::busyText(const QString& notDone) const {
    QString doing = QStringLiteral("该儿童的记录正在别处修改");
    if (!busyLock_.isEmpty()) {
        try {
            if (const std::optional<ChildAction> other = actionHolding(busyLock_))
                doing = actionText(*other);
        } catch (const std::exception&) {
        }
    }
    return doing + QStringLiteral("，还没有完成，") + notDone + QStringLiteral("请稍后再试。");
}

void ChildChange::open(const ChangeScope& scope) {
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
    ChildRecordsWriting journal;
    runChangeStatement(QStringLiteral("insert into checkbodysjsavetab (%1) values (?,?,?,?,?,?,?)").arg(kJournalColumns),
                       {id_, scope.cardNo, scope.newCardNo.isEmpty() ? QVariant() : QVariant(scope.newCardNo),
                        whole ? QVariant() : scope.checkTime, whole ? QVariant() : scope.oldCheckTime, whole ? 1 : 0,
                        scope.addedPhoto});
    stage_ = Stage::Open;
    ++dbState().childRecordsPermit.records_;
}

std::optional<QString> ChildChange::apply(const ChangeScope& scope, const ReadRecords& read,
                                          const ChangeWords& words, const std::function<void()>& statements) {
    try {
        if (std::optional<QString> refused = begin(scope, read, words))
            return refused;
        statements();
        commit();
    } catch (const AppError& e) {
        // A failure once the journal row was gone leaves only copies, which
        // the next settling drops: every step of the change was done.
        const Outcome outcome = abandon();
        if (outcome == Outcome::Done)
            return std::nullopt;
        throw e.withDescription(e.description() + abandonedText(outcome));
    }
    return std::nullopt;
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
    {
        ChildRecordsWriting journal;
        runChangeStatement(QStringLiteral("delete from checkbodysjsavetab where sSaveId=?"), {id_});
    }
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
    // The server did not answer the statement within the bound: it may run
    // it still, once it answers again.
    const bool unanswered = dbState().dbConnection.lostUnanswered();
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
    // The journal row's delete sent to a server that did not answer: it
    // runs once the server answers again, and the change stands whole, or
    // it never reached the server, and the change is put back.
    if (committing_ && unanswered)
        return Outcome::Unknown;
    // The server gone, or another program putting it back this moment: the
    // journal row keeps the records out of every list until it is put back.
    return Outcome::PutBackLater;
}

}  // namespace common

namespace common {

void deleteCheckupRowsOfItem(int itemId) {
    // The children whose changes are under way elsewhere may get rows of
    // the item from them: each is waited for under its lock too.
    const OpenChanges open = settleChildChanges();
    QStringList waitFor = open.wholeChildren;
    for (const OpenCheckup& c : open.checkups)
        waitFor << c.cardNo;
    // The children with rows of the item, again until none is left: a save
    // that ran meanwhile may have written some.
    for (;;) {
        QStringList cards = std::exchange(waitFor, {});
        {
            platform::Recordset rs;
            openChangeQuery(rs, QStringLiteral("select distinct sNo from checkbodysjtab where iSmallItemID=?"), {itemId});
            for (; !rs.eof(); rs.moveNext())
                cards << rs.field(0).toString();
        }
        cards.removeDuplicates();
        if (cards.isEmpty())
            return;
        for (const QString& card : std::as_const(cards)) {
            ChildChange change(card, {}, ChildAction::ItemDelete);
            if (!change.held())
                throw AppError(platform::errDatabase, QStringLiteral("ChildChange"),
                               QStringLiteral("编(卡)号“%1”：").arg(card) +
                                   change.busyText(QStringLiteral("这次没有删除该儿童这一项目的体检记录。")));
            // Every row of the item goes, whatever any window read.
            const std::optional<QString> refused =
                change.apply(ChangeScope{ChangeScope::Kind::WholeChild, card, {}, {}, {}, {}}, ReadRecords::everyChild(),
                             {}, [&] {
                                 runChangeStatement(
                                     QStringLiteral("delete from checkbodysjtab where sNo=? and iSmallItemID=?"),
                                     {card, itemId});
                             });
            if (refused)
                throw AppError(platform::errDatabase, QStringLiteral("ChildChange"), *refused);
        }
    }
}

}  // namespace common
