#pragma once
#include "common/dbstate.h"
#include "common/healthitems.h"
#include "common/html.h"
#include "common/pagewindowslots.h"
#include "common/procedures.h"
#include "common/querystring.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <memory>

namespace clinic {

class frmWEB;
struct PageEngineState;

using webFormSlot = common::webFormSlot;
using webFormParam = common::webFormParam;
using common::pageSearch;

using common::healthItemGrade;

using common::kMostGrades;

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
struct AppState : common::DbState, common::PageWindowSlots<frmWEB> {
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
    // Passed wherever a list table has no group-header row; never filled.
    const common::GroupHeaders noGroupHeaders;

    // The page-window registry (webForms, webFormSlots, webFormParams,
    // currentWebIndex) is the PageWindowSlots base.

    // Procedures that other modules of the program provide, called by name:
    // loaders and tree builders, page procedures with arguments, the page
    // engine's methods, and the windows that tree nodes open.
    common::ProcedureRegistry procedures;
    common::PageProcedureRegistry pageProcedures;
    common::ProcedureRegistry pageEngine;
    common::WindowRegistry windows;

    // What the page engine loads and keeps (its definitions); the engine owns
    // the type and makes it on first use.
    std::shared_ptr<PageEngineState> pageEngineState;

    // Called at each step of a backup or a restore that has stopped the
    // server, with the step's name: tests end the program there. The
    // programs never set it.
    std::function<void(const QString& step)> databaseCopyHook;
};

AppState& state();
void resetState();

}  // namespace clinic
