/*
 * Enters three functions in the shared state's window registry, each under a fixed name; a window
 * is opened only when its entry is called.
 */
#include "clinic/checkuplists/checkuplists.h"

#include "clinic/checkuplists/frmETList.h"
#include "clinic/checkuplists/frmTJGZ.h"
#include "clinic/checkuplists/frmTJH.h"
#include "clinic/core/state.h"

namespace clinic {

void registerCheckupLists() {
    auto& windows = state().windows;
    windows.add(QStringLiteral("frmTJH"), [] { showFrmTJH(); });
    windows.add(QStringLiteral("frmTJGZ"), [] { showFrmTJGZ(); });
    windows.add(QStringLiteral("frmETList"), [] { showFrmETList(); });
}

}  // namespace clinic
