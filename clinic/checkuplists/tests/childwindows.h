#pragma once
// The register's windows as a user drives them on a child: 换卡或补卡,
// 儿童档案修改's delete and 儿童建档, each pressed through its window.
#include "clinic/checkuplists/tests/savecrash.h"
#include "clinic/register/frmHK.h"
#include "clinic/register/frmUserEdit.h"
#include "clinic/register/register.h"
#include "common/frmUser.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>

namespace savecrashtest {

// 换卡或补卡 for the child picked: the old number as the picker fills it.
inline void changeCard(const QString& oldNo, const QString& newNo) {
    clinic::frmHK w;
    w.show();
    w.txtOldNo->setText(oldNo);
    w.txtNewNo->setText(newNo);
    clickThroughWindow(w.cmdOK);
}

// 儿童档案修改's delete of the child, confirmed.
inline void deleteChild(const QString& no) {
    clinic::frmUserEdit w;
    w.show();
    w.txtNo->setText(no);
    clickThroughWindow(w.cmdDel);
}

// 儿童建档 of a child of that number, with the photo when given.
inline void registerChild(const QString& no, const QString& photo = {}) {
    common::frmUser w(clinic::childFormVariant());
    w.show();
    w.txtNo->setText(no);
    w.txtName->setText(QStringLiteral("李新"));
    w.dtBirthday->setDate(QDate(2020, 5, 6));
    if (!photo.isEmpty())
        w.txtPhoto->setText(photo);
    clickThroughWindow(w.cmdOK);
}

}  // namespace savecrashtest
