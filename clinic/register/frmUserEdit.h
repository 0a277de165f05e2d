#pragma once
#include "common/childrecords/readrecords.h"
#include "common/frmUser.h"

#include <optional>

namespace common {
class ChildChange;
class ReadRecords;
}

class QPushButton;
class QToolButton;

namespace clinic {

// Looks up a registered child by card number, changes its record, gives it a
// new photo or none, and deletes it with its check-up results and
// vaccinations. Shares the registration window's frames, fields, combos and
// photo buttons; only the commands differ.
class frmUserEdit : public common::frmUser {
public:
    explicit frmUserEdit(QWidget* parent = nullptr);

    QPushButton* cmdSearch;
    QPushButton* cmdDel;
    // Beside the card number, where the registration window proposes a number.
    QToolButton* cmdSearchNo;

    // Deletes the file of that name from the photo folder; ignores every error.
    void delFile(const QString& sFileName);

    void Form_Load();
    void txtNo_Change();
    void cmdSearch_Click();
    void cmdOK_Click();
    void cmdDel_Click();
    QString formName() const override { return QStringLiteral("frmUserEdit"); }

private:
    void load();
    void save();
    // The update and the delete under the child's lock: what they say once
    // the lock is gone (nothing when the user answered "否").
    std::optional<QString> store(const QString& no, const QString& name, const QString& chosen,
                                 const QString& newPhoto);
    std::optional<QString> remove();
    // The child the window read: the card number and its register rows as
    // they were then, which a change checks before it stores over them.
    common::ReadRecords read_;
};

// Opens the window modally, loaded with the child of that card number when
// one is given (the tree node "儿童档案修改", the follow-up list).
void showFrmUserEdit(const QString& cardNo = QString());

}  // namespace clinic
