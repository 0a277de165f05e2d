#pragma once
#include "common/dbstate.h"
#include "common/healthitems.h"
#include "common/pagewindowslots.h"
#include "common/procedures.h"
#include "common/querystring.h"
#include "common/values.h"
#include "platform/db/connection.h"
#include "vision/core/checkedlist.h"

#include <QDate>
#include <QPointer>
#include <QString>

namespace vision {

class frmWEB;

// One child of a class as the cache holds it (studentTab).
struct childEntry {
    int id = 0;
    QString sStudentID;
    QString sName;
    QString sPic;
    QDate dBirthday;
    // Completed years and months at the day the entry was last brought to.
    common::AgeArray age{0, 0};
    QString iSex;  // "1" boy, "0" girl, as stored
    int iStatus = 0;
    QString sHomeAddr;
    QString sHomeTel;
    QString sFather;
    QString sFatherPhone;
    QString sFatherCompany;
    QString sMonth;
    QString sMotherPhone;
    QString sMontherCompany;
    QDate dInsertDate;  // 1970-01-01 when none is stored
    QDate dLeaveDate;   // 2100-01-01 when none is stored
    QString sInfo;
    QString sCardNo;
    QString sMZ;
    QString sHJAddr;
    QString sPCS;
    QString sBirthAddr;
};

// One real class (classTab with iXN 0), or the placeholder at index 0.
struct classEntry {
    int id = 0;
    QString sClassID;
    QDate dCreateTime;
    QDate dLeaveTime;
    int iStartClass = 0;
    int iSequence = 0;
    QString sTeacher;
    QString displayName;  // the name at the day the entry was last brought to
    int state = 0;        // at that day: 1 in the kindergarten, 0 left, -1 not yet entered
    // Index 0 is the placeholder child; the class's children follow at
    // 1 .. childCount.
    CheckedList<childEntry> children;
    int childCount = 0;
    int iXN = 0;
};

// The program's copy of the check-item catalogue (checkBodySmallItemTab):
// one check item with its grade bands or options.
struct healthSmallItem {
    int id = 0;
    QString sName;
    int iGradeType = 0;  // 0 special, 1 numeric bands, 2 options, 3 free text
    int iGradeNum = 0;
    bool hasGrades = false;
    // Types 1 and 2 only: exactly iGradeNum entries, those without a grade
    // row left zero.
    QList<common::healthItemGrade> grades;
    int iLocked = 0;
    int iHidden = 0;  // non-zero keeps the item out of the class entry grid
    int iBigID = 0;
};

// A group of check items (checkBodyBigItemTab).
struct healthBigItem {
    int id = 0;
    QString sName;
    bool hasSmallItems = false;
    QList<healthSmallItem> smallItems;
    int iLocked = 0;
    int iTeacher = 0;  // 1: a group of the teachers' check-up
};

// One screening session (checkBodyMainTab), newest first in checkSessions.
struct checkSession {
    int id = 0;
    QDate dCheckTime;
    int iType = 0;
    QString sInfo;
};

using webFormSlot = common::webFormSlot;
using webFormParam = common::webFormParam;

// Procedures that the program's modules provide and the core calls by name
// (ignoring case): the loaders of the start-up, the page builders and stores
// that the page windows dispatch to, and the windows they open. Each takes
// its arguments in order and returns a page text, or "" when it shows its own
// result or makes none. A name that nobody registered is not called.
//
// The names the core calls, with their arguments (ids and indexes are ints,
// texts QStrings, a whole form a common::ParamPairs in a QVariant):
//   start-up      loadHealthItems(); frmSJ(bool modal), the first window
//                 (without it the start window is shown)
//   first pages   editSchoolHTML(), classMenuHTML(), allClassHTML(),
//                 studentMenuHTML(), loadCheckSessions(), healthCheckMenuHTML(int type)
//   tree, class   addClasHTML(), allClassHTML()
//   tree, student listStudentHTML(int classId), addStudent(int classId),
//                 importStudentsFromExcel(QString path, int classIndex),
//                 exportStudentsToExcel(int classIndex)
//   tree, health  editiSLModel(), addSchoolCheckBodyHTML(int type),
//                 editSchoolCheckBodyHTML(int sessionIndex),
//                 frmTJGrid(int sessionIndex, int classIndex) (shows it modally)
//   session menu  editSchoolCheckBodyHTML(int sessionIndex), deleteSchoolCheckBody(int sessionId),
//                 sl_qg_stat(int sessionIndex), sl_stat_html(int sessionIndex)
//   page clicks   updateSchool_T() (reads the window's stored pairs),
//                 editClasHTML(int id), deleteClass(int id),
//                 addOrUpdateClas(sClassID, dCreateTime, dLeaveTime, iSequence (texts),
//                                 int iStartClass, QString sTeacher, int iXN, int id or -1),
//                 editStudent(int id), deleteStudent(int id), addOrUpdateStudent(ParamPairs),
//                 addOrUpdateSchoolCheckBody(QString dCheckTime, int iType, QString sInfo, int id or -1),
//                 updateSLModel(int iSLModel) (also from the report window)
using Procedure = common::PageProcedure;
using ProcedureRegistry = common::PageProcedureRegistry;

// The program-wide state of vistrel, from the start-up until the program
// ends. Tests reset it with resetState(); the registered procedures outlive a
// reset.
struct VisionState : common::DbState, common::PageWindowSlots<frmWEB> {
    QString currentUser;
    QString userRights;
    QString companyName;
    platform::Connection localConnection;
    QString localDbPath;
    int showClassNo = 0;

    QString schoolName;
    QString provinceName;
    QString cityName;
    int slModel = 0;

    // The page-window registry (webForms, webFormSlots, webFormParams,
    // currentWebIndex) is the PageWindowSlots base.

    CheckedList<classEntry> classCache;
    int hasClasses = 0;  // -1 when the last load found a real class

    QString pageHtml;

    // The check-item catalogue, big items ordered teachers' last, then by id;
    // replaced as a whole by each load that finds big items.
    CheckedList<healthBigItem> healthItems;

    CheckedList<checkSession> checkSessions;
    bool hasCheckSessions = false;

    ProcedureRegistry procedures;
};

VisionState& state();
void resetState();

// Runs the procedure registered under name; false (and result untouched)
// when there is none.
bool callProcedure(const QString& name, const QVariantList& args = {}, QString* result = nullptr);

}  // namespace vision
