#include "clinic/register/register.h"

#include "clinic/core/state.h"
#include "clinic/register/frmHK.h"
#include "clinic/register/frmUser.h"
#include "clinic/register/frmUserEdit.h"

namespace clinic {

void registerChildRegister() {
    auto& windows = state().windows;
    windows.add(QStringLiteral("frmUser"), [] { showFrmUser(); });
    windows.add(QStringLiteral("frmHK"), [] { showFrmHK(); });
    windows.add(QStringLiteral("frmUserEdit"), [] { showFrmUserEdit(); });
}

}  // namespace clinic
