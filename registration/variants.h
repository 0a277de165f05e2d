#pragma once
#include "clinic/checkup/frmSJrules.h"
#include "clinic/core/mdiFrmMain.h"
#include "clinic/growth/growth.h"

#include <QString>

namespace registration {

// The registration program's reference tables: standards 1 to 5, any other
// number (0 and 6 too) HWDegreeTab; head and chest on the standard's table.
QString pelricoReferenceTable(clinic::Measurement m, int whModel);

// pelmora's evaluation, and for a positive height (1) or weight (2) its
// change since the child's latest earlier value of the item, rounded to two
// decimals; no change without such a value.
clinic::ValueEvaluation pelricoGridChange_sj(clinic::EntryMeasures& window, const clinic::ValueToEvaluate& v);

// The eleven-entry toolbar with its nine pictures.
clinic::ToolbarLayout pelricoToolbar();

// Puts pelrico's rules, report layout, toolbar and texts into the shared seams.
void installPelricoVariants();

// pelrico's own named procedure: its tree builder.
void registerRegistrationModules();

}  // namespace registration
