// A clinic program for the tests of a backup or restore cut short: it
// starts as pelrico's main does (--pelrico) or as pelmora's, on the install
// folder, settings and server of the test that runs it, prints what its
// start said, and then backs up or restores as it is told, one command a
// line on its standard input:
//
//   export FILE              backs the connected database up into FILE
//   import FILE              restores it from FILE (the question answered 是)
//   die-at STEP              the next export or import dies (SIGKILL) at that
//                            step of its work (clinic::state().databaseCopyHook)
//   stop-at STEP             ... or stops itself (SIGSTOP) there
//   quit
//
// It prints "said: " and what its start said, "connected: yes|no", then
// "ready"; after each export or import "said: " and what was shown, joined
// by " | " (an error window as "[错误报告] " and its report). A start that
// ends the program prints "said: " and what it said, "connected: no",
// "ended" and "ready", and ends.
#include "clinic/core/dbswitch.h"
#include "clinic/core/state.h"
#include "platform/ui/application.h"
#include "platform/ui/ui.h"
#include "registration/tests/secondstart.h"
#include "testsupport/seconddriver.h"

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>

namespace {

void say(const QString& line) { std::cout << line.toStdString() << std::endl; }

class Driver : public testsupport::SecondProgramDriver {
public:
    QString file;

    platform::ui::Answer message(const platform::ui::Message& m) override {
        said << m.text;
        return m.buttons == platform::ui::Buttons::Ok ? platform::ui::Answer::Ok : platform::ui::Answer::Yes;
    }
    QString fileName(const platform::ui::FileRequest&) override { return file; }
    void endProgram() override {
        say(QStringLiteral("said: ") + said.join(QStringLiteral(" | ")));
        say(QStringLiteral("connected: no"));
        say(QStringLiteral("ended"));
        say(QStringLiteral("ready"));
        std::_Exit(3);
    }
};

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    platform::ui::Application app(argc, argv);
    Driver driver;
    secondstart::startAsClinicProgram(app.arguments());
    say(QStringLiteral("said: ") + driver.said.join(QStringLiteral(" | ")));
    say(QStringLiteral("connected: ") + (clinic::state().dbConnection.isOpen() ? QStringLiteral("yes") : QStringLiteral("no")));
    QString dieAt, stopAt;
    clinic::state().databaseCopyHook = [&](const QString& step) {
        if (step == stopAt) {
            stopAt.clear();
            say(QStringLiteral("stopped: ") + step);
            std::raise(SIGSTOP);
        }
        if (step == dieAt) {
            say(QStringLiteral("dying: ") + step);
            std::raise(SIGKILL);
        }
    };
    say(QStringLiteral("ready"));
    for (std::string line; std::getline(std::cin, line);) {
        const QString command = QString::fromStdString(line).trimmed();
        const QString verb = command.section(QLatin1Char(' '), 0, 0);
        const QString arg = command.section(QLatin1Char(' '), 1);
        if (verb == QLatin1String("quit"))
            break;
        if (verb == QLatin1String("die-at") || verb == QLatin1String("stop-at")) {
            (verb == QLatin1String("die-at") ? dieAt : stopAt) = arg;
            say(QStringLiteral("ok"));
            continue;
        }
        if (verb != QLatin1String("export") && verb != QLatin1String("import")) {
            say(QStringLiteral("unknown: ") + command);
            continue;
        }
        driver.said.clear();
        driver.file = arg;
        if (verb == QLatin1String("export"))
            clinic::exportDatabase();
        else
            clinic::importDatabase();
        say(QStringLiteral("said: ") + driver.said.join(QStringLiteral(" | ")));
    }
    return 0;
}
