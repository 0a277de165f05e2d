#include "clinic/register/register.h"

#include "clinic/core/state.h"
#include "common/frmCam.h"
#include "clinic/register/childregister.h"
#include "clinic/register/frmHK.h"
#include "clinic/register/frmUser.h"
#include "clinic/register/frmUserEdit.h"

#include <utility>

namespace clinic {

void registerChildRegister() {
    auto& windows = state().windows;
    windows.add(QStringLiteral("frmUser"), [] { showFrmUser(); });
    windows.add(QStringLiteral("frmHK"), [] { showFrmHK(); });
    windows.add(QStringLiteral("frmUserEdit"), [] { showFrmUserEdit(); });
    // The camera window hands its saved frame to the child window that opened it.
    windows.add(QStringLiteral("frmCam"), [] {
        // Taken and cleared: the opener may be gone by the next opening.
        ValueListComboHost* host = std::exchange(childEditorRequest().host, nullptr);
        const QString path = common::frmCam::capture(dynamic_cast<QWidget*>(host));
        if (host && !path.isEmpty())
            host->setCapturedPhoto(path);
    });
}

}  // namespace clinic
