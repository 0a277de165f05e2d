// A second pelmora for the tests of two programs on one database: it starts
// as pelmora's main does (the install folder, the settings and the server of
// the test that runs it), opens the check-up entry window, types the values
// it is given and presses "保  存" through the window, once or in rounds at
// set times, and prints what it was told. It can stop itself (SIGSTOP) or
// die (SIGKILL) before a chosen statement of the save, as a program that
// hangs or whose machine goes down does. The windows of all rounds are
// opened before the first.
//
//   vanto_checkup_saver --card C2001 --date 2021-03-20 --value 1=65 [--value 2=7.5]
//       [--vaccines N] [--stored] [--answer yes|no] [--lock-wait SECONDS]
//       [--stop-before N] [--die-before N] [--stop-when-open] [--list]
//       [--rounds K --at EPOCH_MS|- --period MS]
//
// --stored opens the stored check-up of the card number and date (as the
// history does), else a new one; --rounds saves K times, round i on the
// date plus i days at EPOCH_MS + i * PERIOD ("-": the time is read from the
// standard input after "ready" is printed). --card may name one card number
// for each round, separated by commas. Each round prints "said: " and
// the texts shown joined by " | " (an error window as "[错误报告] " and its
// report's description; a window shown while the child's lock was held as
// "[held] "), then "done".
//
// --vaccines N marks the first N vaccine cells of the immunisation grid
// given (double-clicked, as the nurse does) before the save.
//
// --stop-when-open stops it before the statement that follows its journal
// row: the change open, the child's lock held.
//
// --writer names another writer of a child's records, done once through its
// window instead of the entry window's save: "delete" (the history's delete
// of the check-up of --card and --date), "register" (儿童建档 of --card as
// --name), "edit" (儿童档案修改 of --card, its telephone set to --tel) or
// "cardchange" (换卡或补卡 of --card to --new-card).
#include "clinic/catalogue/catalogue.h"
#include "clinic/checkup/checkupentry.h"
#include "clinic/checkup/frmSJ.h"
#include "clinic/checkuplists/frmTJH.h"
#include "clinic/core/modMain.h"
#include "clinic/core/state.h"
#include "clinic/register/frmHK.h"
#include "clinic/register/frmUserEdit.h"
#include "clinic/register/register.h"
#include "common/frmSelUser.h"
#include "common/frmUser.h"
#include "platform/grid/grid.h"
#include "platform/ui/application.h"
#include "platform/ui/ui.h"
#include "platform/ui/windowguard.h"
#include "testsupport/seconddriver.h"

#include <QDateEdit>
#include <QDateTime>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QToolButton>
#include <QWindow>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Options {
    QString card;  // of the window being opened
    QStringList cards;
    QDate date;
    QList<std::pair<int, QString>> values;
    bool stored = false;
    platform::ui::Answer answer = platform::ui::Answer::Yes;
    int lockWait = -1;
    int stopBefore = 0, dieBefore = 0;
    bool list = false;
    bool stopWhenOpen = false;  // stop before the statement after the journal row's
    int rounds = 1;
    qint64 at = 0, period = 0;
    QString writer = QStringLiteral("save");
    QString name, tel, newCard;
    int vaccines = 0;
};

// One line each: a text of several lines is joined by " / ".
void say(QString line) {
    line.replace(QStringLiteral("\r\n"), QStringLiteral(" / ")).replace(QLatin1Char('\n'), QStringLiteral(" / "));
    std::cout << line.toStdString() << std::endl;
}

// Answers every question as told, picks the child in the picker, and reads
// and closes the error window.
class Driver : public testsupport::SecondProgramDriver {
public:
    // A window opened while the child's lock was held is a fault: the tests
    // see it among the texts shown ("[held]").
    explicit Driver(const Options& o) : o_(o) {}

    platform::ui::Answer message(const platform::ui::Message& m) override {
        said << m.text;
        if (m.buttons == platform::ui::Buttons::Ok)
            return platform::ui::Answer::Ok;
        return o_.answer;
    }
    void dialogShown(QDialog* d) override {
        if (noteErrorWindow(d)) {
            d->reject();
            return;
        }
        if (auto* p = dynamic_cast<common::frmSelUser*>(d)) {
            p->txtNo->setText(o_.card);
            p->cmdSearch->click();
            p->gridChild->setCurrentCell(1, 1);
            p->cmdOK->click();
            return;
        }
        d->reject();
    }

private:
    const Options& o_;
};

bool parse(const QStringList& args, Options& o) {
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        const QString next = i + 1 < args.size() ? args[i + 1] : QString();
        if (a == QLatin1String("--stored"))
            o.stored = true;
        else if (a == QLatin1String("--list"))
            o.list = true;
        else if (a == QLatin1String("--stop-when-open"))
            o.stopWhenOpen = true;
        else if (next.isNull())
            return false;
        else if (a == QLatin1String("--card"))
            o.cards = next.split(u','), o.card = o.cards.value(0), ++i;
        else if (a == QLatin1String("--date"))
            o.date = QDate::fromString(next, Qt::ISODate), ++i;
        else if (a == QLatin1String("--value"))
            o.values << std::pair{next.section(u'=', 0, 0).toInt(), next.section(u'=', 1)}, ++i;
        else if (a == QLatin1String("--answer"))
            o.answer = next == QLatin1String("no") ? platform::ui::Answer::No : platform::ui::Answer::Yes, ++i;
        else if (a == QLatin1String("--lock-wait"))
            o.lockWait = next.toInt(), ++i;
        else if (a == QLatin1String("--stop-before"))
            o.stopBefore = next.toInt(), ++i;
        else if (a == QLatin1String("--die-before"))
            o.dieBefore = next.toInt(), ++i;
        else if (a == QLatin1String("--rounds"))
            o.rounds = next.toInt(), ++i;
        else if (a == QLatin1String("--at"))
            o.at = next == QLatin1String("-") ? -1 : next.toLongLong(), ++i;
        else if (a == QLatin1String("--period"))
            o.period = next.toLongLong(), ++i;
        else if (a == QLatin1String("--writer"))
            o.writer = next, ++i;
        else if (a == QLatin1String("--name"))
            o.name = next, ++i;
        else if (a == QLatin1String("--tel"))
            o.tel = next, ++i;
        else if (a == QLatin1String("--vaccines"))
            o.vaccines = next.toInt(), ++i;
        else if (a == QLatin1String("--new-card"))
            o.newCard = next, ++i;
        else
            return false;
    }
    return !o.card.isEmpty() && o.date.isValid() && o.rounds > 0;
}

// A press and release of the left button at the middle of the button,
// through its window, as the mouse does it.
void click(QPushButton* b) {
    QWidget* top = b->window();
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, b->mapTo(top, b->rect().center()));
}

void type(platform::Grid* g, int item, const QString& value) {
    for (int r = 1; r < g->rows(); ++r)
        if (g->cellText(r, 6) == QString::number(item)) {
            g->setCurrentCell(r, 2);
            g->editCell(r, 2);
            if (auto* e = qobject_cast<QLineEdit*>(g->editor()))
                e->setText(value);
            g->commitEditor();
            return;
        }
}

// The window of a round: opened, the child picked (a new check-up) or the
// stored check-up read, the values typed.
std::unique_ptr<clinic::frmSJ> openWindow(const Options& o, const QDate& date) {
    auto w = std::make_unique<clinic::frmSJ>();
    if (o.stored) {
        w->sOldNo = o.card;
        w->dOldCheckDate = date;
    }
    w->Form_Load();
    w->show();
    if (!o.stored) {
        w->dtCheckDate->setDate(date);
        w->cmdSearchNo->click();
    }
    for (const auto& [item, value] : o.values)
        for (platform::Grid* g : {w->gridSZFY, w->gridWG, w->gridCRB})
            type(g, item, value);
    int marked = 0;
    for (int c = 1; c < w->gridYFJZ->cols() && marked < o.vaccines; ++c)
        for (int r = 1; r < w->gridYFJZ->rows() && marked < o.vaccines; ++r)
            if (!w->gridYFJZ->cellTag(r, c).isEmpty()) {
                w->gridYFJZ->setCurrentCell(r, c);
                w->gridYFJZ_DblClick();
                ++marked;
            }
    return w;
}

// "保  存" pressed at the time given; what the program said then.
QStringList saveAt(Driver& d, clinic::frmSJ& w, qint64 at, bool& armed) {
    d.said.clear();
    while (QDateTime::currentMSecsSinceEpoch() < at)
        QThread::usleep(200);
    armed = true;
    click(w.cmdSaveAll);
    armed = false;
    return d.said;
}

// The other writers, each through its window: the texts it showed.
QStringList writeOnce(Driver& d, const Options& o, bool& armed) {
    d.said.clear();
    const auto press = [&](QPushButton* b) {
        armed = true;
        click(b);
        armed = false;
    };
    if (o.writer == QLatin1String("delete")) {
        clinic::frmTJH h;
        h.show();
        click(h.cmdSearch);
        for (int r = 1; r < h.gridChild->rows(); ++r)
            if (h.gridChild->cellText(r, 1) == o.card &&
                h.gridChild->cellText(r, 5) == o.date.toString(QStringLiteral("yyyy-MM-dd")))
                h.gridChild->setCurrentCell(r, 1);
        d.said.clear();
        press(h.cmdDel);
    } else if (o.writer == QLatin1String("register")) {
        common::frmUser w(clinic::childFormVariant());
        w.show();
        w.txtNo->setText(o.card);
        w.txtName->setText(o.name);
        w.dtBirthday->setDate(o.date);
        press(w.cmdOK);
    } else if (o.writer == QLatin1String("edit")) {
        clinic::frmUserEdit w;
        w.show();
        w.txtNo->setText(o.card);
        w.txtTel->setText(o.tel);
        d.said.clear();
        press(w.cmdOK);
    } else if (o.writer == QLatin1String("cardchange")) {
        clinic::frmHK w;
        w.show();
        w.txtOldNo->setText(o.card);
        w.txtNewNo->setText(o.newCard);
        d.said.clear();
        press(w.cmdOK);
    }
    return d.said;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    platform::ui::Application app(argc, argv);
    Options o;
    if (!parse(app.arguments(), o)) {
        std::cerr << "usage: vanto_checkup_saver --card NO --date yyyy-MM-dd --value ITEM=VALUE ...\n";
        return 2;
    }
    Driver driver(o);
    clinic::registerCatalogue();
    clinic::registerCheckupEntry();
    clinic::Main();
    if (!clinic::state().dbConnection.isOpen()) {
        say(QStringLiteral("not connected: ") + driver.said.join(QStringLiteral(" | ")));
        return 1;
    }
    if (o.lockWait >= 0)
        clinic::state().childLockWaitSeconds = o.lockWait;
    // The statements of the save are counted from the press of the button.
    int ran = 0;
    bool armed = false, opened = false;
    clinic::state().childChangeHook = [&](const QString& sql) {
        if (!armed)
            return;
        ++ran;
        if (o.list)
            say(QStringLiteral("sql: ") + sql);
        if (o.stopWhenOpen && opened) {
            opened = false;
            say(QStringLiteral("stopped: %1").arg(ran));
            std::raise(SIGSTOP);
        }
        if (sql.startsWith(QLatin1String("insert into checkbodysjsavetab")))
            opened = true;
        if (ran == o.stopBefore) {
            say(QStringLiteral("stopped: %1").arg(ran));
            std::raise(SIGSTOP);
        }
        if (ran == o.dieBefore) {
            say(QStringLiteral("dying: %1").arg(ran));
            std::raise(SIGKILL);
        }
    };
    if (o.writer != QLatin1String("save")) {
        say(QStringLiteral("ready"));
        say(QStringLiteral("said: ") + writeOnce(driver, o, armed).join(QStringLiteral(" | ")));
        say(QStringLiteral("done"));
        return 0;
    }
    // Every round's window is opened (and reads what is stored) before the
    // first round, as windows open on several machines before their saves.
    std::vector<std::unique_ptr<clinic::frmSJ>> windows;
    for (int i = 0; i < o.rounds; ++i) {
        o.card = o.cards.value(i, o.cards.last());
        windows.push_back(openWindow(o, o.date.addDays(i)));
    }
    say(QStringLiteral("ready"));
    // "--at -": the time of the first round comes on the standard input,
    // once the test has seen this program ready.
    if (o.at < 0) {
        std::string line;
        std::getline(std::cin, line);
        o.at = std::stoll(line);
    }
    for (int i = 0; i < o.rounds; ++i) {
        ran = 0;
        const QStringList said = saveAt(driver, *windows[i], o.at + i * o.period, armed);
        say(QStringLiteral("said: ") + said.join(QStringLiteral(" | ")));
    }
    say(QStringLiteral("done"));
    return 0;
}
