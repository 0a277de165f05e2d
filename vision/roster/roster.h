#pragma once
#include "common/querystring.h"

#include <QDate>
#include <QString>
#include <QStringList>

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

// The 17 titles of the child workbook, in their order: the export writes
// them over its columns and the import looks them up.
inline const QStringList childWorkbookTitles = {
    QStringLiteral("学号"),     QStringLiteral("姓名"),     QStringLiteral("性别"),     QStringLiteral("出生日期"),
    QStringLiteral("家庭地址"), QStringLiteral("家庭电话"), QStringLiteral("身份证"),   QStringLiteral("民族"),
    QStringLiteral("户籍地址"), QStringLiteral("派出所"),   QStringLiteral("出生地"),   QStringLiteral("父亲"),
    QStringLiteral("父亲电话"), QStringLiteral("父亲单位"), QStringLiteral("母亲"),     QStringLiteral("母亲电话"),
    QStringLiteral("母亲单位")};
// Reads the first sheet of the workbook (.xls or .xlsx) at path into the
// class at classIndex of the cache, in one unit: a row finds the class's
// child of its name and updates the columns the sheet has titles for, or adds
// a child.
// "导入成功！" with the rows it left out or could not read fully named; ""
// after a cancelled dialog. An import refused (with a message or the error
// window) stores nothing and gives the page of its refusal, so that the
// window no longer shows an earlier import's success.
QString importStudentsFromExcel(const QString& path, int classIndex);
// The children of the class at classIndex of the cache, those who left too,
// in a new workbook opened for the user; always "".
QString exportStudentsToExcel(int classIndex);

void registerRoster();

}  // namespace vision
