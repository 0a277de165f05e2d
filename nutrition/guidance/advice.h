#pragma once
#include <QString>

namespace nutrition {

class frmSJ;

// The trace-element advice of the guidance page: a table with a heading row
// of eleven food groups and, for every element whose 评价 cell in GridTJ
// reads "↓", one row listing in each group the seven foods richest in it,
// from the common foods or from all foods as cmbCY says. Stores cmbCY's
// index in the settings first. A failing statement throws.
QString oneWLYS(frmSJ& w);

}  // namespace nutrition
