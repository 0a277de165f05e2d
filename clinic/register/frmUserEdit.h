#pragma once
#include "common/frmUser.h"

#include <optional>

namespace common {
class ChildChange;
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
    // Under the lock: empty when the rows of the number are the ones the
    // window read (or ones the user agreed, when asked, to replace); the
    // reason, followed by notDone, when the child is gone (or the lock could
    // not be taken back); nothing when the user answered "否".
    std::optional<QString> confirmUnchanged(common::ChildChange& change, const QString& no, const QString& question,
                                            const QString& notDone);

    // The card number the window read the child of, and the version of its
    // register rows then.
    struct Read {
        QString cardNo;
        QString version;
    };
    Read read_;
    const QString kBusy = QStringLiteral("该儿童的记录正在别处修改，还没有完成，这次没有更新。请稍后再试。");
};

// Opens the window modally, loaded with the child of that card number when
// one is given (the tree node "儿童档案修改", the follow-up list).
void showFrmUserEdit(const QString& cardNo = QString());

}  // namespace clinic
