#pragma once
#include "vision/core/state.h"

#include <QDate>
#include <QString>

// The classes and children of the local file held in memory, and the class
// names by day: a class keeps its number within its grade, moves up a grade
// each year after it entered (托, 小, 中, 大) and finally leaves.
namespace vision {

// 1900-01-01: passed as a day to the naming and age functions it stands for
// today.
inline const QDate todayDate{1900, 1, 1};

// The placeholder class at index 0 ("已删除班级", holding the children whose
// class id is 0) and the placeholder child at index 0 of every class.
classEntry deletedClassEntry();
childEntry deletedChildEntry();

// Rebuilds classCache and hasClasses from the local file: the real classes
// from the lowest grade key to the highest, each with its children. A step
// that fails is skipped: a query that cannot run leaves the placeholder alone.
void loadClasses();
// A copy of entry with its children read afresh from studentTab, ordered by
// sStudentID; the caller stores it back into classCache.
classEntry loadStudents(const classEntry& entry);

// The index of the first cached class with that id, 0 when none.
int findClassIndex(int classId);
// The index of the first session with that id in checkSessions, -1 when none.
int findSessionIndex(int sessionId);
// The child's index within its class's children, 0 when no class holds it.
int findStudentInClass(int childId);
// The index of the class whose children hold the child, 0 when none does.
int findClassOfStudent(int childId);

// A copy of entry brought to viewDate (todayDate: today): its name and state
// there, and the ages of its children. entryTestDate (todayDate: viewDate)
// decides whether the class has entered yet.
classEntry classAtDate(const classEntry& entry, QDate viewDate, QDate entryTestDate);
// The class's name at viewDate without the class code.
QString classShortName(const QDate& dCreateTime, const QDate& dLeaveTime, int iSequence, int iStartClass,
                       QDate viewDate);
// The grade character (托 小 中 大) at viewDate of a class that entered at
// startDate in grade iStartClass, or the entry date with "级(还未进园)"
// before it and "级(已离园)" after its last grade.
QString gradeName(const QDate& startDate, int iStartClass, QDate viewDate);
// Each decimal digit of n as 零 一 二 … 九; 12 gives 一二.
QString digitToChinese(int n);

QString classStatusText(int state);
QString studentStatusText(int iStatus);

}  // namespace vision
