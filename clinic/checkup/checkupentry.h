#pragma once
#include <QDate>
#include <QString>

namespace clinic {

// Opens the check-up entry window modally: a new check-up when sOldNo is
// empty, else the stored check-up of that card number and date for editing.
void openCheckupEntry(const QString& sOldNo = {}, const QDate& dOldCheckDate = {});

// Registers the window "frmSJ" that the check-up tree opens.
void registerCheckupEntry();

}  // namespace clinic
