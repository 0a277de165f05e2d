#pragma once
#include <QDate>
#include <QString>

#include <optional>

namespace clinic {

// The child block of a stored check-up as the list that opens it shows it.
struct CheckupChild {
    QString name;
    int sex = 0;  // 1 boy, 0 girl
    QDate birthday;
};

// Opens the check-up entry window modally: a new check-up when sOldNo is
// empty, else the stored check-up of that card number and date for editing,
// with the child block given or, without one, read from the register.
void openCheckupEntry(const QString& sOldNo = {}, const QDate& dOldCheckDate = {},
                      const std::optional<CheckupChild>& child = std::nullopt);

// Registers the window "frmSJ" that the check-up tree opens, and the
// start-up's putting back of check-up saves cut short ("recoverCheckupSaves").
void registerCheckupEntry();

}  // namespace clinic
