#pragma once
#include <QString>

namespace clinic {

// The pages that keep the check-item catalogue: the big items (groups) and
// the small items (single check items) under them. Page builders return the
// page; actions show their own next page in the current page window and
// return nothing. Refusals are message boxes and change nothing. Every stored
// change reloads the catalogue and rebuilds the settings tree.
QString healthItemRoot();
QString editBigItem(int id);
void addOrUpdateBigItem(const QString& sName, int iTeacher, int id);
void deleteBigItem(int id);

QString editSmallItemRoot(int bigId);
QString editSmallItem(int id);
// id below 1 adds an item; it then receives the new item's id.
void addOrUpdateSmallItem(const QString& sName, const QString& sDanWei, int iGradeType, int iGradeNum,
                          int iBigID, int iOrder, int& id);
void deleteSmallItem(int id);

// Registers the procedures above with the page procedures by their names.
void registerItemPages();

}  // namespace clinic
