#pragma once
#include <QString>

// What the child routines of the register share among their files.
namespace vision::roster_detail {

inline const QString kChildModule = QStringLiteral("mod_xx_xs");

// A class deleted after the window's tree was built: nothing may be filed
// under it, since no list shows it.
inline const QString kClassGone = QStringLiteral("这个班级已经不存在（可能已被删除），请关闭窗口后重新打开！");

}  // namespace vision::roster_detail
