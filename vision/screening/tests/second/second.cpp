// A vistrel for the tests of two programs on one install: it starts as
// vistrel does (the install folder, the settings and the server of the test
// that runs it), and drives one of its windows through the window system as
// a nurse does: the class entry window of a session and class, a child
// clicked in its list and values typed into their cells; or the walk-in
// window's history, a value typed into a cell of a row. Once "ready" is
// printed it reads a line from the standard input: the time (milliseconds
// since the epoch) at which it clicks the window's button, or "-" for at
// once. It then prints "said: " and what it was told joined by " | " (an
// error window as "[错误报告] " and its report), the save label of the
// class entry window as "label: ", and "done".
//
//   vanto_vision_second --grid --screening ID --class ID --child NAME
//       --value ROW=TEXT [--value ...] [--answer yes|no]
//   vanto_vision_second --history --row NAME --value COLUMN=TEXT
//       [--button update|delete] [--answer yes|no]
#include "platform/base/apperror.h"
#include "platform/grid/grid.h"
#include "platform/settings/appfolder.h"
#include "platform/ui/application.h"
#include "platform/ui/ui.h"
#include "testsupport/seconddriver.h"
#include "testsupport/gridkeys.h"
#include "vision/app/program.h"
#include "vision/core/classcache.h"
#include "vision/core/modMain.h"
#include "vision/core/state.h"
#include "vision/screening/checksessions.h"
#include "vision/screening/frmSJ.h"
#include "vision/screening/frmTJGrid.h"

#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QWindow>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

struct Options {
    bool grid = false, history = false;
    int session = 0, klass = 0;
    QString name;
    QList<std::pair<int, QString>> values;
    QString button = QStringLiteral("update");
    platform::ui::Answer answer = platform::ui::Answer::Yes;
};

void say(const QString& line) { std::cout << line.toStdString() << std::endl; }

// Answers every question as told and reads and closes every window.
class Driver : public testsupport::SecondProgramDriver {
public:
    explicit Driver(const Options& o) : o_(o) {}

    platform::ui::Answer message(const platform::ui::Message& m) override {
        said << m.text;
        return m.buttons == platform::ui::Buttons::Ok ? platform::ui::Answer::Ok : o_.answer;
    }

private:
    const Options& o_;
};

bool parse(const QStringList& args, Options& o) {
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        const QString next = i + 1 < args.size() ? args[i + 1] : QString();
        if (a == QLatin1String("--grid"))
            o.grid = true;
        else if (a == QLatin1String("--history"))
            o.history = true;
        else if (next.isNull())
            return false;
        else if (a == QLatin1String("--screening"))
            o.session = next.toInt(), ++i;
        else if (a == QLatin1String("--class"))
            o.klass = next.toInt(), ++i;
        else if (a == QLatin1String("--child") || a == QLatin1String("--row"))
            o.name = next, ++i;
        else if (a == QLatin1String("--value"))
            o.values << std::pair{next.section(u'=', 0, 0).toInt(), next.section(u'=', 1)}, ++i;
        else if (a == QLatin1String("--button"))
            o.button = next, ++i;
        else if (a == QLatin1String("--answer"))
            o.answer = next == QLatin1String("no") ? platform::ui::Answer::No : platform::ui::Answer::Yes, ++i;
        else
            return false;
    }
    return o.grid != o.history && !o.name.isEmpty();
}

// A press and release of the left button at the middle of w, through its
// top-level window, as the mouse does it.
void click(QWidget* w, QPoint at = {}) {
    QWidget* top = w->window();
    if (at.isNull())
        at = w->rect().center();
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, w->mapTo(top, at));
}

// Each value typed key by key into its cell, ended with Enter.
void typeValues(platform::Grid& g, const QList<std::pair<int, int>>& cells, const QStringList& texts) {
    for (int i = 0; i < cells.size(); ++i) {
        testsupport::clickCellInWindow(g, cells[i].first, cells[i].second);
        testsupport::pressKeys(&g, texts[i] + QStringLiteral(" Enter"));
    }
}

void waitForTheTime() {
    std::string line;
    std::getline(std::cin, line);
    if (line == "-")
        return;
    const qint64 at = std::stoll(line);
    while (QDateTime::currentMSecsSinceEpoch() < at)
        QThread::usleep(100);
}

}  // namespace

int run(const Options& o, Driver& driver);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    platform::ui::Application app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vistrel"));
    Options o;
    if (!parse(app.arguments(), o)) {
        std::cerr << "usage: vanto_vision_second --grid|--history ...\n";
        return 2;
    }
    Driver driver(o);
    try {
        return run(o, driver);
    } catch (const platform::AppError& e) {
        say(QStringLiteral("failed: ") + e.source() + QStringLiteral(": ") + e.description());
        return 1;
    }
}

int run(const Options& o, Driver& driver) {
    platform::ensureAppFolder();
    vision::registerVisionModules();
    vision::Main();
    vision::frmSJ* walkIn = vision::frmSJIfAny();
    if (!walkIn) {
        say(QStringLiteral("not started: ") + driver.said.join(QStringLiteral(" | ")));
        return 1;
    }
    QPushButton* button = nullptr;
    std::unique_ptr<vision::frmTJGrid> entry;
    if (o.grid) {
        // The class entry window as a double-click on the class of the
        // screening page's tree opens it (the page loads the sessions),
        // shown without its modal loop so that this program can drive it.
        vision::loadCheckSessions();
        entry = std::make_unique<vision::frmTJGrid>();
        entry->checkBodyIndex = vision::findSessionIndex(o.session);
        entry->iClassIndex = vision::findClassIndex(o.klass);
        entry->setClassStudent(entry->iClassIndex);
        entry->show();
        entry->activateWindow();
        QTest::qWaitForWindowActive(entry.get());
        const QList<QListWidgetItem*> found = entry->lstStudent->findItems(o.name, Qt::MatchStartsWith);
        if (found.isEmpty()) {
            say(QStringLiteral("no child ") + o.name);
            return 1;
        }
        QListWidget* list = entry->lstStudent;
        click(list->viewport(), list->visualItemRect(found.first()).center());
        if (entry->iS_Id <= 0) {
            say(QStringLiteral("not chosen: ") + o.name);
            return 1;
        }
        QList<std::pair<int, int>> cells;
        QStringList texts;
        for (const auto& [row, text] : o.values)
            cells << std::pair{row, 2}, texts << text;
        typeValues(*entry->FGrid, cells, texts);
        button = entry->cmdSave;
    } else {
        // Maximised on a desktop large enough for the history's buttons.
        walkIn->showNormal();
        walkIn->resize(1600, 1000);
        walkIn->activateWindow();
        QTest::qWaitForWindowActive(walkIn);
        int row = 0;
        for (int r = 1; r < walkIn->gridH->rows(); ++r)
            if (walkIn->gridH->cellText(r, 5) == o.name)
                row = r;
        if (!row) {
            say(QStringLiteral("no row ") + o.name);
            return 1;
        }
        // The row made current by a click on its name, then the values.
        testsupport::clickCellInWindow(*walkIn->gridH, row, 5);
        QList<std::pair<int, int>> cells;
        QStringList texts;
        for (const auto& [column, text] : o.values)
            cells << std::pair{row, column}, texts << text;
        typeValues(*walkIn->gridH, cells, texts);
        testsupport::clickCellInWindow(*walkIn->gridH, row, 5);
        button = o.button == QLatin1String("delete") ? walkIn->cmdDel : walkIn->cmdUpdate;
    }
    driver.said.clear();
    say(QStringLiteral("ready"));
    waitForTheTime();
    click(button);
    QTest::qWait(20);
    say(QStringLiteral("said: ") + driver.said.join(QStringLiteral(" | ")));
    if (entry)
        say(QStringLiteral("label: ") + entry->saveInfo->text());
    say(QStringLiteral("done"));
    return 0;
}
