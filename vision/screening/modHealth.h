#pragma once
#include <QList>
#include <QString>
#include <QStringList>

// The screening sessions of the kindergarten in the screening page window:
// its tree of past sessions and their classes, the pages that add and edit a
// session, storing and deleting one, and the per-child reports of a class.
// A session is named by its index in checkSessions, or by its id.
namespace vision {

// The names of the kinds of check by iType (0 .. 4); vistrel makes only
// vision screenings (4).
const QStringList& checkTypeNames();
// The name of a kind, "" outside the list.
QString checkTypeName(int type);

// The eight items a vision screening records, in the order they are stored.
const QList<int>& visionItemIds();

// Rebuilds the current page window's tree from the sessions of that type
// (newest first, each with the classes that existed on its date) and returns
// the welcome page.
QString healthCheckMenuHTML(int type);

// The page adding a session of that type, and the page editing the session
// at sessionIndex; "" after reporting a failure (an index outside the list).
QString addSchoolCheckBodyHTML(int type);
QString editSchoolCheckBodyHTML(int sessionIndex);

// Stores a new session (id 0 or less; its new id written back) or the
// session of that id, each in one transaction, then shows the result page and
// rebuilds the tree. A date that is no date is refused with a message; a
// session no longer stored, or a failing statement, is reported and nothing
// of the store stays.
void addOrUpdateSchoolCheckBody(const QString& date, int type, const QString& remark, int& id);

// Asks, then deletes the session with its item list and results in one
// transaction, shows the result page and rebuilds the tree.
void deleteSchoolCheckBody(int iMainID);

// The per-child report of every child of the class at classIndex with
// results in the session at sessionIndex, in the order of their ids, each
// into its own copy. Failures go to the caller.
QString printClassReports(int sessionIndex, int classIndex);

// Registers the tree, pages and stores by name for the screening page window.
void registerHealth();

}  // namespace vision
