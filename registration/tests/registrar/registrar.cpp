// A second clinic program for the tests of two programs on one child's
// register row: it starts as pelrico's main does (--pelrico) or as
// pelmora's, on the install folder, settings and server of the test that
// runs it, and drives the registration windows through their window as it
// is told, one command a line on its standard input:
//
//   new                      opens 儿童建档
//   edit CARD                opens 儿童档案修改 on the child of that number
//   type FIELD TEXT          types TEXT into a text box (no, name, tel, fage, addr)
//   birthday yyyy-MM-dd      the birthday
//   photo PATH               chooses the photo file through 选择
//   answer yes|no            the answer to the next question (yes when none)
//   die-before N             the next press dies (SIGKILL) before statement N of its change
//   stop-before N            ... or stops itself (SIGSTOP) there
//   press save|delete [MS]   presses 保  存 or 删   除 at that epoch time in ms (at once without)
//   quit
//
// It prints "ready" once started, "ok" after each command, and for a press
// "said: " and what was shown joined by " | " (an error window as
// "[错误报告] " and its report's description; a window shown while the
// child's lock was held as "[held] ").
#include "clinic/app/program.h"
#include "clinic/core/state.h"
#include "clinic/register/frmUserEdit.h"
#include "clinic/register/register.h"
#include "common/frmUser.h"
#include "platform/settings/appfolder.h"
#include "platform/ui/application.h"
#include "platform/ui/ui.h"
#include "platform/ui/windowguard.h"
#include "registration/tests/secondstart.h"
#include "testsupport/seconddriver.h"
#include "testsupport/windowkeys.h"

#include <QDateEdit>
#include <QDateTime>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>

#include <csignal>
#include <deque>
#include <iostream>
#include <memory>
#include <string>

namespace {

void say(const QString& line) { std::cout << line.toStdString() << std::endl; }

class Driver : public testsupport::SecondProgramDriver {
public:
    std::deque<platform::ui::Answer> answers;
    QString photo;

    platform::ui::Answer message(const platform::ui::Message& m) override {
        said << m.text;
        if (m.buttons == platform::ui::Buttons::Ok)
            return platform::ui::Answer::Ok;
        if (answers.empty())
            return platform::ui::Answer::Yes;
        const platform::ui::Answer a = answers.front();
        answers.pop_front();
        return a;
    }
    QString fileName(const platform::ui::FileRequest&) override { return photo; }
};

QLineEdit* field(common::frmUser& w, const QString& name) {
    if (name == QLatin1String("no"))
        return w.txtNo;
    if (name == QLatin1String("name"))
        return w.txtName;
    if (name == QLatin1String("tel"))
        return w.txtTel;
    if (name == QLatin1String("fage"))
        return w.txtFAge;
    if (name == QLatin1String("addr"))
        return w.txtAddr;
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    platform::ui::Application app(argc, argv);
    Driver driver;
    secondstart::startAsClinicProgram(app.arguments());
    if (!clinic::state().dbConnection.isOpen()) {
        say(QStringLiteral("not connected: ") + driver.said.join(QStringLiteral(" | ")));
        return 1;
    }
    driver.said.clear();
    int ran = 0, dieBefore = 0, stopBefore = 0;
    bool armed = false;
    clinic::state().childChangeHook = [&](const QString&) {
        if (!armed)
            return;
        ++ran;
        if (ran == stopBefore) {
            say(QStringLiteral("stopped: %1").arg(ran));
            std::raise(SIGSTOP);
        }
        if (ran == dieBefore) {
            say(QStringLiteral("dying: %1").arg(ran));
            std::raise(SIGKILL);
        }
    };
    std::unique_ptr<common::frmUser> window;
    clinic::frmUserEdit* edit = nullptr;
    say(QStringLiteral("ready"));
    for (std::string line; std::getline(std::cin, line);) {
        const QString command = QString::fromStdString(line).trimmed();
        const QString verb = command.section(QLatin1Char(' '), 0, 0);
        const QString arg = command.section(QLatin1Char(' '), 1, 1);
        const QString rest = command.section(QLatin1Char(' '), 2);
        if (verb == QLatin1String("quit"))
            break;
        if (verb == QLatin1String("new")) {
            window = std::make_unique<common::frmUser>(clinic::childFormVariant());
            edit = nullptr;
            window->show();
        } else if (verb == QLatin1String("edit")) {
            auto w = std::make_unique<clinic::frmUserEdit>();
            edit = w.get();
            window = std::move(w);
            window->show();
            edit->txtNo->setText(arg);
        } else if (verb == QLatin1String("type") && window && field(*window, arg)) {
            QLineEdit* e = field(*window, arg);
            e->clear();
            testsupport::typeInto(e, rest);
        } else if (verb == QLatin1String("birthday") && window) {
            window->dtBirthday->setDate(QDate::fromString(arg, Qt::ISODate));
        } else if (verb == QLatin1String("photo") && window) {
            driver.photo = arg;
            testsupport::clickOn(window->cmdPhotocSel);
        } else if (verb == QLatin1String("answer")) {
            driver.answers.push_back(arg == QLatin1String("no") ? platform::ui::Answer::No : platform::ui::Answer::Yes);
        } else if (verb == QLatin1String("die-before")) {
            dieBefore = arg.toInt();
        } else if (verb == QLatin1String("stop-before")) {
            stopBefore = arg.toInt();
        } else if (verb == QLatin1String("press") && window) {
            QPushButton* button = arg == QLatin1String("delete") && edit ? edit->cmdDel : window->cmdOK;
            const qint64 at = rest.toLongLong();
            while (QDateTime::currentMSecsSinceEpoch() < at)
                QThread::usleep(200);
            driver.said.clear();
            ran = 0;
            armed = true;
            testsupport::clickOn(button);
            armed = false;
            say(QStringLiteral("said: ") + driver.said.join(QStringLiteral(" | ")));
            continue;
        } else {
            say(QStringLiteral("unknown: ") + command);
            continue;
        }
        say(QStringLiteral("ok"));
    }
    return 0;
}
