#pragma once

// The program's own tables in the local file: the walk-in table sj brought
// up to date at every start, and the local parameters.
namespace vision {

// Creates sj with its first fourteen columns and adds sNo, sSchool, sClass
// and the notations of its two acuities, and checkBodyAllTab's notation;
// a statement that fails (the table or the column is there already) is
// skipped without a message.
void createSjTable();

// schoolName, slModel, provinceName and cityName from the local appParamTab
// (keys ignoring case, the later of two rows of one key winning), with their
// defaults. Throws AppError when the table cannot be read.
void getAppParam();

// Gives every stored acuity that names no notation (sj's iSLModel1 and
// iSLModel2, checkBodyAllTab's iSLModel) the notation in force: rows of a
// file from before the notation was kept. Run once the parameters are read.
// Throws AppError when the file cannot be written.
void recordAcuityNotations();

// slModel as appParamTab holds it now: another vistrel on this file may have
// changed it. Left as it was when the file cannot be read.
void followStoredSLModel();

}  // namespace vision
