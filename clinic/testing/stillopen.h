#pragma once
// The places of pelmora's and pelrico's windows and pages that the number
// walk still finds wrong, by PlaceOutcome::key(), each a fault to mend:
// - the card change's boxes refuse a whole number too large with a message
//   that their other box is empty;
// - the kindergarten editor's code refuses a slip without naming it, and a
//   name or code that an earlier place stored is refused as existing;
// - an item name that an earlier place stored is refused as existing, and
//   a page form that held the entry already says nothing on its save.
// A place that goes wrong anew fails the walk.
#include <QStringList>

namespace clinic::testing {

inline const QStringList kWalkStillOpen{
    "frmhk | QLineEdit | typed 1234567890123 | FAULT: a message that is not about what was typed",
    "frmschool | QLineEdit 幼儿园代号 | FAULT: a message that is not about what was typed",
    "frmschool.yey | QLineEdit 幼儿园名称 | typed 1234567890123 | FAULT: a message that is not about what was typed",
    "frmschool.yey | QLineEdit 幼儿园代号 | FAULT: a message that is not about what was typed",
    "frmschool.yey | QLineEdit 幼儿园代号 | typed 1234567890123 | FAULT: a message that is not about what was typed",
    "设置体检项目 | [所有体检项目] editID1 field sName | FAULT: a message that is not about what was typed",
    "设置体检项目 | [所有体检项目] editID1 field sName | typed 1234567890123 | FAULT: a message that is not about what was "
    "typed",
    "设置体检项目 | [体格检查] editID174 field sName | FAULT: held it already, and nothing was said",
    "设置体检项目 | [体格检查] editID174 field sName | typed 1234567890123 | FAULT: a message that is not about what was "
    "typed",
    "设置体检项目 | [化验检查] editSmallGrade6 field fEveryGradeStartNum2 | typed 1234567890123 | FAULT: held it already, "
    "and nothing was said",
};

}  // namespace clinic::testing
