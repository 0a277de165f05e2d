#include "platform/ui/application.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
void setDefault(const char* name, const QByteArray& value) {
    if (qEnvironmentVariableIsEmpty(name))
        qputenv(name, value);
}
}  // namespace

// Window and browser tests need one application object for the whole run,
// offscreen, and the settings of the private test server.
int main(int argc, char** argv) {
    setDefault("QT_QPA_PLATFORM", "offscreen");
    setDefault("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
    setDefault("VANTO_NO_DESKTOP_OPEN", "1");
    setDefault("VANTO_SOURCE_ROOT", VANTO_SOURCE_ROOT_DEFAULT);
    setDefault("VANTO_TESTDB_APP", VANTO_TESTDB_APP_DEFAULT);
    // Qt keeps the state of its own dialogs (a file dialog's column widths)
    // in the user's settings: each test program has settings of its own, so
    // that programs running side by side never read each other's.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    // As every program's main makes it.
    platform::ui::Application app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
