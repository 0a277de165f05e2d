#pragma once
#include "platform/db/connection.h"

#include <QString>

// Check items of a local file beside the vision ones, as a kindergarten's
// catalogue has them: height (1) and weight (2) graded by numeric bands, a
// caries count (40) graded by bands too, and a free-text note (60), under a
// group of their own.
namespace bodyitems {

enum : int { height = 1, weight = 2, caries = 40, note = 60 };

inline void add(platform::Connection& local) {
    local.execute("INSERT INTO checkBodyBigItemTab (id, sName, iLocked, iTeacher) VALUES (2, '体格', 0, 0)");
    local.execute(
        "INSERT INTO checkBodySmallItemTab (id, iBigID, sName, sDanWei, iGradeType, iGradeNum, iOrder, iHidden, "
        "iLocked) VALUES (1, 2, '身高', 'cm', 1, 2, 1, 0, 0), (2, 2, '体重', 'kg', 1, 2, 2, 0, 0), "
        "(40, 2, '龋齿', '颗', 1, 2, 3, 0, 0), (60, 2, '备注', '', 3, 0, 4, 0, 0)");
    local.execute(
        "INSERT INTO checkBodyGradeTab (iSmallID, fEveryGradeStartNum, fEveryGradeEndNum, sEveryGradeName, "
        "iNeedCure) VALUES (1, 0, 95, '偏矮', 1), (1, 95, 1000, '正常', 0), (2, 0, 15, '偏轻', 1), "
        "(2, 15, 1000, '正常', 0), (40, 0, 1, '无龋', 0), (40, 1, 1000, '有龋', 1)");
}

}  // namespace bodyitems
