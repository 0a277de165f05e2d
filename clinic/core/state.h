#pragma once
#include "common/dbstate.h"
#include "common/procedures.h"

#include <QList>
#include <QString>

namespace clinic {

// One band of a numeric item, or one option of a choice item.
struct healthItemGrade {
    double fEveryGradeStartNum = 0;
    double fEveryGradeEndNum = 0;
    QString sEveryGradeName;
    int iNeedCure = 0;
};

struct healthSmallItem {
    int id = 0;
    QString sName;
    QString sDanWei;
    int iGradeType = 0;
    int iGradeNum = 0;
    bool hasGrades = false;
    QList<healthItemGrade> grades;
    int iLocked = 0;
    int iHidden = 0;
    int iOrder = 0;
};

struct healthBigItem {
    int id = 0;
    QString sName;
    bool hasSmallItems = false;
    QList<healthSmallItem> smallItems;
    int iLocked = 0;
    int iTeacher = 0;
};

// The program-wide state of pelmora and pelrico: lives from start-up until the
// program ends. Tests reset it with resetState().
struct AppState : common::DbState {
    QString currentUser;
    QString userRights;
    QString hospitalName;
    QString companyName;
    QString companyTel;
    int whModel = 0;
    int slModel = 0;
    int yingYangModel = 0;

    QList<healthBigItem> healthItems;
    bool hasHealthItems = false;

    QString pageHtml;
    QString pageHtml1;

    // Procedures that other modules of the program provide, called by name.
    common::ProcedureRegistry procedures;
};

AppState& state();
void resetState();

}  // namespace clinic
