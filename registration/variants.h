#pragma once
#include "clinic/core/mdiFrmMain.h"
#include "clinic/growth/growth.h"

#include <QString>

namespace registration {

// The registration program's reference tables: standards 1 to 5, any other
// number (0 and 6 too) HWDegreeTab; head and chest on the standard's table.
QString pelricoReferenceTable(clinic::Measurement m, int whModel);

// The eleven-entry toolbar with its nine pictures.
clinic::ToolbarLayout pelricoToolbar();

// Puts pelrico's rules, report layout, toolbar and texts into the shared seams.
void installPelricoVariants();

// pelrico's own named procedure: its tree builder.
void registerRegistrationModules();

}  // namespace registration
