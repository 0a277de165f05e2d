#pragma once
#include "common/querystring.h"

#include <QDate>
#include <QString>

// The kindergarten's own register in the local file: its name, province and
// city (modSchool), its classes (modClass) and their children (modStudent).
// The page windows reach these routines by name through the program's
// registry; registerRoster adds them there.
namespace vision {

// ---- Kindergarten data --------------------------------------------------
QString editSchoolHTML();
// Stores the pairs of the current page window; closes that window once the
// click that called it has been dispatched.
void updateSchool_T();

// ---- Classes -----------------------------------------------------------
void classMenuHTML();
QString allClassHTML();
QString addClasHTML();
QString editClasHTML(int id);
void addOrUpdateClas(const QString& sClassID, const QString& dCreateTime, const QString& dLeaveTime,
                     const QString& iSequence, int iStartClass, const QString& sTeacher, int iXN, int id);
void deleteClass(int iC_id);

// A date a form or a workbook submits ("2005-3-4", "2005/3/4", with or
// without a time) as "yyyy-MM-dd"; the empty text when it is no date.
QString storedDateText(const QString& submitted);

// ---- Children ----------------------------------------------------------
// Fills the current window's tree with the classes and virtual classes;
// returns the entry page.
QString studentMenuHTML();
// The add form for a class the local file holds; "" (after a message) for
// one that is gone.
QString addStudent(int classId);
QString listStudentHTML(int classId);
// Stores a submitted add form or edit page.
void addOrUpdateStudent(const common::ParamPairs& pairs);
void deleteStudent(int id);
QString editStudent(int id);

void registerRoster();

}  // namespace vision
