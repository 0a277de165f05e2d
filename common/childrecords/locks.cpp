#include "common/childrecords/locks.h"

#include "common/childrecords/permit.h"
#include "common/dbstate.h"
#include "platform/base/apperror.h"
#include "platform/db/recordset.h"
#include "platform/db/textkey.h"

#include <algorithm>

namespace common {

using platform::AppError;

namespace childguard {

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

bool getLock(const QString& name, int waitSeconds) {
    platform::Recordset rs;
    openChangeQuery(rs, QStringLiteral("select get_lock(?,?) as iLocked"), {name, waitSeconds});
    return !rs.eof() && rs.field(0).toString() == QLatin1String("1");
}

namespace {

void releaseLock(const QString& name) {
    platform::Recordset rs;
    openChangeQuery(rs, QStringLiteral("select release_lock(?) as iReleased"), {name});
}

}  // namespace

}  // namespace childguard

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
        const int bound = std::max(1, dbState().childLockHolderSeconds);
        if (permit.lockSets_ == 0) {
            runChangeStatement(QStringLiteral(
                "set @vanto_wait_timeout=@@session.wait_timeout,@vanto_net_read_timeout=@@session.net_read_timeout,"
                "@vanto_net_write_timeout=@@session.net_write_timeout,session wait_timeout=least(@@session.wait_timeout,%1),"
                "session net_read_timeout=least(@@session.net_read_timeout,%1),"
                "session net_write_timeout=least(@@session.net_write_timeout,%1)")
                                   .arg(bound));
            // At most this: a silence longer than it is one the server
            // ends by dropping the connection.
            dbState().dbConnection.setSessionIdleBound(bound);
        }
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
            dbState().dbConnection.setSessionIdleBound(0);
        } catch (const std::exception&) {
        }
    }
};

namespace childguard {

void releaseAll(const QStringList& names) {
    std::optional<AppError> failed;
    // The last taken first: a child's lock goes before the one that says
    // what its change does, so that no one finds the child held with
    // nothing said.
    for (const QString& name : QList<QString>(names.rbegin(), names.rend()))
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
std::optional<QStringList> takeAll(const QStringList& cards, int waitSeconds, QString* busy,
                                   std::optional<ChildAction> action) {
    QStringList names = lockNames(cards);
    names.removeDuplicates();
    std::sort(names.begin(), names.end());
    ChildLockBound::enter();
    QStringList taken;
    for (const QString& name : names) {
        bool got = false;
        try {
            // What this change does is said before it waits: the statement
            // that takes the child's lock may be the last it sends for a
            // while (it hangs there), and a program that finds the child
            // held asks whose it is. It blocks nothing.
            if (action && getLock(actionLockName(name, *action), 0))
                taken << actionLockName(name, *action);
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
            if (busy)
                *busy = name;
            return std::nullopt;
        }
        taken << name;
    }
    return taken;
}

namespace {

constexpr ChildAction kActions[] = {ChildAction::Change,      ChildAction::CheckupSave, ChildAction::CheckupDelete,
                                    ChildAction::Registration, ChildAction::Edit,        ChildAction::ChildDelete,
                                    ChildAction::CardChange,  ChildAction::ItemDelete};

}  // namespace

QString actionLockName(const QString& childLock, ChildAction action) {
    return childLock + QStringLiteral(".") + QString::number(static_cast<int>(action));
}

std::optional<ChildAction> actionHolding(const QString& childLock) {
    QStringList used{QStringLiteral("is_used_lock(?)")};
    platform::Params names{childLock};
    for (ChildAction a : kActions) {
        used << QStringLiteral("is_used_lock(?)");
        names << actionLockName(childLock, a);
    }
    platform::Recordset rs;
    openChangeQuery(rs, QStringLiteral("select ") + used.join(QLatin1Char(',')), names);
    if (rs.eof())
        return std::nullopt;
    // The one said by the session that holds the child's lock (another may
    // be waiting for it).
    const platform::Value holder = rs.field(0);
    if (holder.isNull())
        return std::nullopt;
    for (int i = 0; i < int(std::size(kActions)); ++i)
        if (rs.field(i + 1).toString() == holder.toString())
            return kActions[i];
    return std::nullopt;
}

}  // namespace childguard

QString actionText(ChildAction action) {
    switch (action) {
    case ChildAction::CheckupSave:
        return QStringLiteral("该儿童的体检正在别处保存");
    case ChildAction::CheckupDelete:
        return QStringLiteral("该儿童的体检记录正在别处删除");
    case ChildAction::Registration:
        return QStringLiteral("该编(卡)号的儿童正在别处建档");
    case ChildAction::Edit:
        return QStringLiteral("该儿童的档案正在别处修改");
    case ChildAction::ChildDelete:
        return QStringLiteral("该儿童的档案正在别处删除");
    case ChildAction::CardChange:
        return QStringLiteral("该儿童正在别处换卡或补卡");
    case ChildAction::ItemDelete:
        return QStringLiteral("该儿童的体检记录正在别处随体检项目删除");
    case ChildAction::Change:
        break;
    }
    return QStringLiteral("该儿童的记录正在别处修改");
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

QString childLockName(const QString& cardNo) { return childguard::lockNames({cardNo}).value(0); }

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

}  // namespace common
