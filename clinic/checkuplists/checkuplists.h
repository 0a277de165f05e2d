#pragma once

namespace clinic {

// Makes the check-up lists known by name to the trees that open them:
// "frmTJH" (check-up history), "frmTJGZ" (follow-up list) and "frmETList"
// (child list).
void registerCheckupLists();

}  // namespace clinic
