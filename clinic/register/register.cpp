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
    // The camera window hands its saved frame to the child window that opened
    // it, when its opener's name is "frmUser" or "frmUserEdit" exactly (with
    // case); under any other name the snapshot is only saved to its file.
    windows.add(QStringLiteral("frmCam"), [] {
        // Taken and cleared: the opener may be gone by the next opening.
        ValueListComboHost* host = std::exchange(childEditorRequest().host, nullptr);
        const QString comeFrom = std::exchange(childEditorRequest().camComeFrom, QString());
        const QString path = common::frmCam::capture(dynamic_cast<QWidget*>(host));
        auto* child = dynamic_cast<frmUser*>(host);
        if (!child || path.isEmpty())
            return;
        if ((comeFrom == u"frmUser" || comeFrom == u"frmUserEdit") && child->formName() == comeFrom)
            child->setCapturedPhoto(path);
    });
}

}  // namespace clinic
