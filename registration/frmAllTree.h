#pragma once
#include <QString>

namespace registration::frmAllTree {

// The registration window's tree: the child register and the value lists.
// Returns the welcome page the check-up window shows too.
QString init_jk_sjtj_tree();

}  // namespace registration::frmAllTree
