#pragma once
#include <QString>

namespace clinic {

// What tells one program's check-up report from another's. pelmora runs with
// the defaults; the registration program numbers its child-block items
// otherwise and prints a shorter sheet, and installs its values at start-up.
// The head and chest circumference items and their rating rows are read from
// checkupRules() (clinic/growth/growth.h), where the save reads them too.
struct CheckupReportLayout {
    // Result rows from this id up are child-block values (with the ids 1 to
    // 6); the growth list takes the group-1 items between 6 and this id.
    int firstBlockItem = 166;
    int iqItem = 166;
    int sittingHeightItem = 171;
    int hipItem = 172;
    int fontanelleItem = 173;
    // The main table's height attribute.
    QString tableHeight = QStringLiteral("92%");
    // The hint after the weight-for-height percentage.
    QString weightForHeightHint = QStringLiteral("(小于-20%消瘦，大于20%肥胖)");
    // The table with the organisation's name and telephone after the sheet.
    bool companyFooter = true;
};
CheckupReportLayout& checkupReportLayout();

}  // namespace clinic
