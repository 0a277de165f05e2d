/*
 * Gives each test a database, a local file and a logged-on user, and drives the start-up and the
 * child picker as a user would. SetUp has to come first, since it puts in place the local file
 * that connect, localScalar, localExec and localColumns open. startWithChild chains the rest:
 * runMain, waitForMainWindow, then pickChild, which answers the picker through the responder.
 * Connections and main window are read from the program state, which SetUp and TearDown both
 * reset.
 */
#include "nutrition/testing/nutranetest.h"

#include "common/connect.h"
#include "nutrition/core/frmSJ.h"
#include "common/frmSelUser.h"
#include "nutrition/core/modMain.h"
#include "platform/base/apperror.h"
#include "platform/browser/browser.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid.h"
#include "platform/settings/appfolder.h"
#include "platform/settings/settings.h"
#include "platform/ui/ui.h"
#include "testsupport/browserwaiters.h"

#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QFile>

namespace nutrition::testing {

void NutraneTest::SetUp() {
    DatabaseTest::SetUp();
    nutrition::resetState();
    platform::ensureAppFolder();
    const QString file = localFile();
    QDir().mkpath(QFileInfo(file).absolutePath());
    // QFile::copy does not overwrite, so a copy left by an earlier test would make the next step
    // fail.
    QFile::remove(file);
    ASSERT_TRUE(QFile::copy(QStringLiteral(VANTO_NUTRANE_LOCAL_FILE), file)) << VANTO_NUTRANE_LOCAL_FILE;
    // The copy inherits the permissions of its source, which may be read-only, while localExec
    // needs to write to it.
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    exec("INSERT INTO xx_lsxx (sName, sPopedom) VALUES ('adm','')");
    platform::settings::save("tolvan", "mcv", "nowlogon", "adm");
}

void NutraneTest::TearDown() {
    nutrition::resetState();
    DatabaseTest::TearDown();
}

QString NutraneTest::localFile() const {
    return env->appFolder() + QStringLiteral("/vanto-data/data/") + nutrition::localDbFile;
}

void NutraneTest::connect() {
    common::connectDatabase(QStringLiteral("vanto"));
    ASSERT_TRUE(st().dbConnection.isOpen());
    common::openLocalDatabase(st().localConnection, localFile());
}

QString NutraneTest::localScalar(const QString& sql, const platform::Params& params) {
    platform::Connection c;
    common::openLocalDatabase(c, localFile());
    platform::Recordset rs;
    rs.open(sql, c, params);
    return rs.eof() ? QString() : rs.field(0).toString();
}

void NutraneTest::localExec(const QString& sql, const platform::Params& params) {
    platform::Connection c;
    common::openLocalDatabase(c, localFile());
    c.execute(sql, params);
}

QStringList NutraneTest::localColumns(const QString& table) {
    platform::Connection c;
    common::openLocalDatabase(c, localFile());
    platform::Recordset rs;
    rs.open(QStringLiteral("select name from pragma_table_info(?)"), c, {table});
    QStringList names;
    for (; !rs.eof(); rs.moveNext())
        names << rs.field(0).toString();
    return names;
}

bool NutraneTest::runMain() {
    // Main signals the end of the program by throwing ProgramEnded, so a plain return means that
    // the program goes on running.
    try {
        nutrition::Main();
    } catch (const platform::ui::ProgramEnded&) {
        return true;
    }
    return false;
}

nutrition::frmSJ* NutraneTest::waitForMainWindow() {
    nutrition::frmSJ* w = st().mainWindow;
    // ASSERT_TRUE works only in functions returning void; hence EXPECT_TRUE and a separate check
    // before the pointer is used.
    EXPECT_TRUE(w);
    if (w)
        EXPECT_TRUE(browsertest::waitUntil(
            [&] { return w->WebEdit->snapshot().loaded && w->WebEdit->isIdle() && st().columnsUpgraded; }));
    return w;
}

QString NutraneTest::pickChild(nutrition::frmSJ* w, testsupport::ScriptedResponder& r, const QString& typedName) {
    QString comeFrom;
    // The answer has to be registered before cmdSearchNo_Click opens the picker. An ASSERT failing
    // inside the lambda leaves only the lambda, and comeFrom then stays empty.
    r.onDialog([&](QDialog* d) {
        auto* picker = qobject_cast<common::frmSelUser*>(d);
        ASSERT_TRUE(picker);
        comeFrom = picker->sComeFrom;
        picker->txtName->setText(typedName);
        picker->cmdSearch_Click();
        picker->gridChild->setCurrentCell(1, 2);
        picker->cmdOK_Click();
    });
    w->cmdSearchNo_Click();
    return comeFrom;
}

nutrition::frmSJ* NutraneTest::startWithChild(testsupport::ScriptedResponder& r, const QString& typedName) {
    EXPECT_FALSE(runMain());
    nutrition::frmSJ* w = waitForMainWindow();
    if (w)
        pickChild(w, r, typedName);
    return w;
}

}  // namespace nutrition::testing
