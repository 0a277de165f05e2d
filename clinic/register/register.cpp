#include "clinic/register/register.h"

#include "clinic/core/state.h"
#include "clinic/register/frmUser.h"

namespace clinic {

void registerChildRegister() { state().windows.add(QStringLiteral("frmUser"), [] { showFrmUser(); }); }

}  // namespace clinic
