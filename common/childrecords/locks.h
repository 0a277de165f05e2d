#pragma once
#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

// The server locks of children: one per child, taken in one order, on a
// session the server lets go when it stays silent.
namespace common {

// The name of the server lock that a change of the child of that card
// number holds (the lock of every child of the database, where the
// collation gives no key, or the card-number columns of the three tables
// collate differently). Throws platform::AppError.
QString childLockName(const QString& cardNo);

// The name of the lock that ChildChange::lockRegisterEntry takes for a name
// and birthday. Throws platform::AppError.
QString registerEntryLockName(const QString& name, const QDate& birthday);

// The statement that names a child's lock: the first one of every change.
// It takes the card number three times.
QString childLockNameStatement();

// What a change of a child's records does, as another program that finds
// the child held is told.
enum class ChildAction { Change, CheckupSave, CheckupDelete, Registration, Edit, ChildDelete, CardChange, ItemDelete };

// "该儿童的体检正在别处保存" and the like: the subject and verb of a message.
QString actionText(ChildAction action);

namespace childguard {

// The lock that a holder of a child's lock takes beside it to say what it does.
QString actionLockName(const QString& childLock, ChildAction action);
// What the holder of the child's lock said it does; none when it said
// nothing (an older program) or let the lock go.
std::optional<ChildAction> actionHolding(const QString& childLock);

// The lock names of the card numbers, in their order.
QStringList lockNames(const QStringList& cards);
// Waits up to that many seconds for the lock; false when another session
// holds it then.
bool getLock(const QString& name, int waitSeconds);
// Lets a set of locks go; the session's bounds come back with the last set.
// Every lock is tried; the first failure is thrown once all were.
void releaseAll(const QStringList& names);
// The locks of several card numbers, taken in one order (nullopt when one
// of them is held elsewhere beyond the wait: none is kept then, and busy
// names the lock that was held).
// With an action, each child's lock is taken with the lock that says it
// (actionLockName), both among those returned.
std::optional<QStringList> takeAll(const QStringList& cards, int waitSeconds, QString* busy = nullptr,
                                   std::optional<ChildAction> action = std::nullopt);

}  // namespace childguard

}  // namespace common
