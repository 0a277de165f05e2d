#include "clinic/register/register.h"

#include "clinic/core/mdiFrmMain.h"
#include "clinic/core/state.h"
#include "clinic/register/frmHK.h"
#include "clinic/register/frmUserEdit.h"
#include "common/childregister.h"
#include "platform/ui/ui.h"

namespace clinic {

void registerChildRegister() {
    auto& windows = state().windows;
    windows.add(QStringLiteral("frmUser"), [] { showFrmUser(); });
    windows.add(QStringLiteral("frmHK"), [] { showFrmHK(); });
    windows.add(QStringLiteral("frmUserEdit"), [] { showFrmUserEdit(); });
    windows.add(QStringLiteral("frmCam"), [] { common::showCamForChildWindow(); });
}

common::ChildFormVariant childFormVariant() {
    common::ChildFormVariant v;
    v.editors = &state().windows;
    v.savedMessage = QStringLiteral("新增成功！可以到“散居儿童体检”里为其添加体检数据。");
    v.selectFile = &mdiFrmMain::selectFile;
    return v;
}

void showFrmUser() {
    common::frmUser w(childFormVariant());
    platform::ui::execDialog(w);
}

namespace {

// The clinic windows' picker opener: the tag at the time of the choice says
// which controls take the child.
class TargetOpener : public common::ChildPickerOpener {
public:
    explicit TargetOpener(const ChildPickerTarget& t) : t_(t) {}

    void takeChild(const common::PickedChild& c) override {
        const QString& comeFrom = common::frmSelUser::sComeFrom;
        // Each write is a step of its own: a missing control or a row without
        // a birthday skips that step only.
        if (comeFrom.compare(QStringLiteral("frmhk_seloldno"), Qt::CaseInsensitive) == 0) {
            if (t_.txtNo)
                t_.txtNo->setText(c.sNo);
            if (t_.txtName)
                t_.txtName->setText(c.sName);
            if (t_.cmbSex)
                t_.cmbSex->setEditText(c.sex);
            if (t_.dtBirthday && c.birthday.isValid())
                t_.dtBirthday->setDate(c.birthday);
        } else if (comeFrom.compare(QStringLiteral("frmUserEdit"), Qt::CaseInsensitive) == 0) {
            if (t_.txtNo)
                t_.txtNo->setText(c.sNo);
        } else if (comeFrom.compare(QStringLiteral("frmSJ"), Qt::CaseInsensitive) == 0) {
            if (t_.txtName)
                t_.txtName->setText(c.sName);
            if (t_.cmbSex)
                t_.cmbSex->setEditText(c.sex);
            if (t_.dtBirthday && c.birthday.isValid())
                t_.dtBirthday->setDate(c.birthday);
            // Last: the opener loads what depends on the child when it changes.
            if (t_.txtNo)
                t_.txtNo->setText(c.sNo);
        }
    }

private:
    ChildPickerTarget t_;
};

}  // namespace

void showChildPicker(const QString& comeFrom, const ChildPickerTarget& target, QWidget* parent) {
    TargetOpener opener(target);
    common::showChildPicker(comeFrom, opener, parent);
}

}  // namespace clinic
