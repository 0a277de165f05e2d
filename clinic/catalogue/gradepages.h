#pragma once
#include <QString>
#include <QStringList>

namespace clinic {

// The grade page of one small item: one row per grade (a band of values for a
// numeric item, an option for a choice item) in the form addSmallGrade.
QString editSmallGrade(int id);
// Replaces all stored grades of the item with the submitted ones, given as
// name, value, name, value... Refusals, and an item id that is not in the
// catalogue (reported as an error), leave the table untouched; afterwards
// the catalogue and the settings tree are rebuilt and the item's big-item
// page is shown.
void addOrUpdateSmallGrade(const QStringList& flatPairs);

// The advice-phrase page of one small item: the list and the add form.
QString editSmallInfo(int smallId);
// The block with the form that adds (phraseId below 1) or edits a phrase.
// smallId becomes the phrase's own item when the phrase is found.
QString addOrEditSmallInfo(int& smallId, int phraseId);
void addOrUpdateSmallInfo(const QString& sInfo, int iSmallId, int id);
void deleteSmallInfo(int id);

// Registers the procedures above with the page procedures by their names.
void registerGradePages();

}  // namespace clinic
