#pragma once

// The program's own tables in the local file: the walk-in table sj brought
// up to date at every start, and the local parameters.
namespace vision {

// Creates sj with its first fourteen columns and adds sNo, sSchool and sClass;
// a statement that fails (the table or the column is there already) is
// skipped without a message.
void createSjTable();

// schoolName, slModel, provinceName and cityName from the local appParamTab
// (keys ignoring case, the later of two rows of one key winning), with their
// defaults. Throws AppError when the table cannot be read.
void getAppParam();

}  // namespace vision
