/*
 * Checks that a saved setting is found again whatever the case of its section and key, and that
 * the program's own settings file grants no read access to group or others. Each test first
 * creates a TempEnvironment and compares the resulting paths with those it gives.
 */
#include "platform/settings/appfolder.h"
#include "platform/settings/settings.h"
#include "testsupport/testdatabase.h"

#include <QFile>
#include <QFileInfo>

namespace st = platform::settings;

TEST(Settings, KeysAndSectionsIgnoreCase) {
    testsupport::TempEnvironment env;
    st::save("tolvan", "mcv", "nowLogon", QString("张三"));
    EXPECT_EQ(st::get("TOLVAN", "MCV", "NOWLOGON"), QString());  // application names are file names
    EXPECT_EQ(st::get("tolvan", "MCV", "nowlogon"), QString("张三"));
    // This has to replace the value saved above under another spelling, which the next read
    // confirms.
    st::save("tolvan", "Mcv", "NOWLOGON", "adm");
    EXPECT_EQ(st::get("tolvan", "mcv", "nowLogon"), QString("adm"));
    EXPECT_EQ(st::get("tolvan", "mcv", "missing", "dflt"), QString("dflt"));
    st::remove("tolvan", "MCV", "nowlogon");
    EXPECT_EQ(st::get("tolvan", "mcv", "nowlogon"), QString());
    EXPECT_TRUE(st::storePath("tolvan").startsWith(env.path("config")));
}

TEST(Settings, ProgramSettingsFileIsPrivate) {
    testsupport::TempEnvironment env;
    platform::setProgramSetting("database/userPassword", "secret");
    EXPECT_EQ(platform::programSetting("database/userPassword"), QString("secret"));
    QFile::Permissions p = QFileInfo(platform::programSettingsPath()).permissions();
    EXPECT_FALSE(p & (QFileDevice::ReadGroup | QFileDevice::ReadOther));
    EXPECT_EQ(platform::appFolder(), env.appFolder());
}
