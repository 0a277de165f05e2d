#include "registration/modMain.h"

#include "clinic/app/program.h"
#include "clinic/core/dbswitch.h"
#include "clinic/core/mdiFrmMain.h"
#include "clinic/core/modMain.h"
#include "clinic/core/pagewindows.h"
#include "clinic/core/state.h"
#include "common/connect.h"
#include "common/errors.h"
#include "common/storednumbers.h"
#include "common/values.h"
#include "platform/base/apperror.h"
#include "platform/ui/ui.h"
#include "registration/frmAllTree.h"
#include "registration/variants.h"

namespace registration {

namespace {
const QString kModule = QStringLiteral("modMain");
}

void getAppParam() {
    clinic::AppState& st = clinic::state();
    try {
        clinic::readAppParams({
            {"iSLModel", clinic::storedChoice(st.slModel, "iSLModel")},
            {"iWeightHeight", clinic::storedChoice(st.whModel, "iWeightHeight")},
            {"sHistolName", [&](const platform::Value& v) { st.hospitalName = v.toString(); }},
        });
    } catch (const platform::AppError& e) {
        common::reportError(e, QStringLiteral("getAppParam()"), kModule);
    }
    common::reportUnusableValues(QStringLiteral("getAppParam()"), kModule);
}

namespace {

// The malnutrition method, which getAppParam leaves alone: without it every
// verdict would run the obesity test only while the settings name a method.
void getYingYangModel() {
    clinic::AppState& st = clinic::state();
    try {
        clinic::readAppParams(
            {{"iYingYangModel", clinic::storedChoice(st.yingYangModel, "iYingYangModel")}});
    } catch (const platform::AppError& e) {
        common::reportError(e, QStringLiteral("getYingYangModel()"), kModule);
    }
    common::reportUnusableValues(QStringLiteral("getYingYangModel()"), kModule);
}

}  // namespace

void Main() {
    clinic::AppState& st = clinic::state();
    platform::ui::setProgramTitle(clinic::productName());
    try {
        st.currentUser = QStringLiteral("adm");
        // A backup or restore cut short may have left the server stopped.
        if (!clinic::resumeStoppedServer())
            platform::ui::endProgram();
        common::connectDatabase(QStringLiteral("vanto"));
        // The user adm is accepted without a look-up, so the tables are
        // brought up to date at once. Then the stored settings and the
        // catalogue, as after an import: without them the settings pages
        // would pre-select nothing (and a save there overwrite the stored
        // choice), the catalogue window would list no item and every rating
        // would use the fallback table.
        if (st.dbConnection.isOpen()) {
            clinic::upgradeDatabase();
            getAppParam();
            getYingYangModel();
            st.procedures.call(QStringLiteral("getHealthItem"));
        }
        clinic::newFrmWeb(QStringLiteral("jk_sjtj"), QStringLiteral("儿童建档管理"), true, QStringLiteral("jk_sjtj"));
    } catch (const platform::AppError& e) {
        common::reportError(e, QStringLiteral("Main()"), kModule);
    }
}

void startPelrico() {
    clinic::registerClinicModules();
    registerRegistrationModules();
    installPelricoVariants();
    Main();
}

}  // namespace registration
