#pragma once
#include "nutrition/guidance/needs.h"

#include <QString>

namespace nutrition {

class frmSJ;

// What the guidance page prints besides the window's own texts.
struct GuidancePageValues {
    QString overallComment;
    DailyNeeds needs;
    RecipeTargets targets;
};

// The page 饮食健康管理计划 of the window's current entries: the child, the
// staff, the measured trace elements, the comment and needs, the guidance
// of the kind optSP asks for (recipes, trace-element advice or both), the
// food lights and the organisation; no head, ending with the page tail.
// Texts typed into the window are escaped. The recipes and the advice run
// their statements here; a failing one throws.
QString guidancePage(frmSJ& w, const GuidancePageValues& values);

// The guidance report of the window's entries: checks the height, weight
// and meal shares (a refusal is told and gives ""), stores the limits, staff
// names, growth standard and meal shares, grades the growth, works out the
// needs, builds the page and appends it to checkTab as a guidance record.
// A failure anywhere is shown in the error window and gives "" with no
// record.
QString tj_report(frmSJ& w);

}  // namespace nutrition
