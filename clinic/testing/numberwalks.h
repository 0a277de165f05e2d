#pragma once
// The walk of testsupport/numberwalk.h through pelmora's and pelrico's
// windows and page windows: how each window is driven (what makes its save
// possible, which button saves or searches from a place) and which links of
// the pages lead to further forms.
#include "testsupport/numberwalk.h"
#include "testsupport/openedwindows.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace testsupport {
class ScriptedResponder;
}

namespace clinic {
class frmWEB;
}

namespace platform {
class Connection;
}

namespace clinic::testing {

// How one window of the programs is driven, by its class: prepare and
// submit as testsupport::WindowWalk has them, submit told the place.
struct WindowDrive {
    std::function<void(QWidget*, const testsupport::TypingPlace&)> prepare;
    std::function<void(QWidget*, const testsupport::TypingPlace&)> submit;
    bool rowsAlike = false;
    QStringList skip;
};
// The drives of the clinic's windows, by class name ("clinic::frmSJ").
// cardNo is a child of the database, whose check-ups and record the walks
// change; the card replacement gives cardToReplace a new number.
QMap<QString, WindowDrive> windowDrives(testsupport::ScriptedResponder& responder, const QString& cardNo,
                                        const QString& cardToReplace);

// Walks every window of the window registry (state().windows), each opened
// as its tree node or button opens it, with the drive of its class; a
// window without a drive is a failure of the test (a window added later has
// its drive written, and is walked). Extra windows that no registry entry
// opens (the child picker) come in extra: name and how to show it modally;
// entries that open no window of their own (the camera of a child window)
// are leftOut.
QList<testsupport::PlaceOutcome> walkRegisteredWindows(
    testsupport::ScriptedResponder& responder, testsupport::StoredValues& stored,
    const QMap<QString, WindowDrive>& drives,
    const QList<std::pair<QString, std::function<void()>>>& extra = {}, const QStringList& leftOut = {});

// Walks the forms of every page that the page window's tree shows (the
// nodes skip leaves out), and of the pages its pages' edit links lead to
// (links whose id begins with "edit").
QList<testsupport::PlaceOutcome> walkPageWindow(clinic::frmWEB* window, testsupport::ScriptedResponder& responder,
                                                testsupport::StoredValues& stored,
                                                const std::function<bool(const QString& key)>& skip = {});

// The outcomes as a report, one line each, the windows and pages that hold
// no place named as such.
QStringList outcomeLines(const QList<testsupport::PlaceOutcome>& outcomes);

// The walk of a program on the demo database (db, the test's connection to
// it): every registered window and the child picker, driven with the demo's
// children, then, with every catalogue item changeable so that each form
// reaches its reading, the forms of the page windows that pages gives
// (called once the windows are walked; it adds their outcomes). With
// VANTO_WALK_REPORT set the outcomes are printed, one line each.
QList<testsupport::PlaceOutcome> walkProgram(
    testsupport::ScriptedResponder& responder, platform::Connection& db,
    const std::function<void(testsupport::StoredValues&, QList<testsupport::PlaceOutcome>&)>& pages);

// The entry window's number cells (the items) of the demo child 张子轩 with a
// nurse's slips and the number meant, 92.5, each typed by keys and saved with
// 保存并打印 (entryNumbers): a slip is refused with its reason and neither
// stored, rated nor printed; 92.5 in any of its spellings is stored and
// printed as 92.5. Printed with VANTO_WALK_REPORT set.
void expectEntryNumbers(testsupport::ScriptedResponder& responder, platform::Connection& db, const QList<int>& items);

// 左眼视力 of the demo child 张子轩 under the five-point and the decimal
// notation, typed by keys and saved with 保存并打印 (entryNumbers): an
// acuity the notation holds is shown with its finding, stored and printed;
// the forgotten point ("43"), a value of the other notation and one no eye
// has ("92.5") are refused with the range and neither stored nor printed.
// Printed with VANTO_WALK_REPORT set.
void expectEntryAcuities(testsupport::ScriptedResponder& responder, platform::Connection& db);

// The demo child 张子轩's 左眼视力 typed by keys under the notation stored
// (decimal 1.0, 1.5, 1.2, 0.8, 0.3, 1.0+, 0; five-point 4.3, 4.9+, 5.0, 1.2,
// 0) and saved with 保存并打印; then the notation switched as another program
// stores it, and the check-up opened as the history's 查看 opens it, after a
// restart too, and the switch undone: each time the same finding (近视 or
// none) as when taken, in the window and printed, the notation it was taken
// in said beside it while the other is in force, and 保存并打印 keeps it as
// stored. "0" gets no finding anywhere. A value typed again takes the
// notation in force; a program started before a switch takes the new one in
// its next entry window; a database of before (no notations) is given the
// one in force by the upgrade and rated in it after a switch. Printed with
// VANTO_WALK_REPORT set.
void expectAcuitiesKeepTheirNotation(testsupport::ScriptedResponder& responder, platform::Connection& db);

// One value typed into a value cell of the check-up entry window and saved
// with 保存并打印.
struct EntryNumber {
    QString cell;      // the item's name
    QString typed;
    QString shown;     // the cell's value and 评价 afterwards
    QStringList said;  // the messages
    QString stored;    // the stored value, "" when none
    QString rating;    // the stored rating row of a growth item, "" when none
    QString printed;   // what the report prints of the item; "(no report)" when none was shown
    QString report;    // the whole report shown, empty when none was
    QString line() const;
};

// For each item (id) and each typed text: the value typed by keys through the
// window into the item's 测量数据 cell of a new check-up of the child cardNo,
// and 保存并打印 clicked through the window, the child's check-ups of the day
// removed before each.
QList<EntryNumber> entryNumbers(testsupport::ScriptedResponder& responder, platform::Connection& db,
                                const QString& cardNo, const QList<int>& items, const QStringList& typed);

// The demo boy 张子轩 made two years old today, and under each growth
// standard the settings page offers (1 to 5): 身高 950 and 9.25, 体重 125 and
// 135 and the head circumference (item headItem) 480, each typed by keys into
// the entry window and saved with 保存并打印, answered "否" and then "是",
// and 身高 92.5. No measurement beyond what a child can have is rated, under
// any standard: the cell shows "数值不可信", the save asks
// "<item><value>超出了该年龄儿童可能的范围，是否仍然保存？" (a standard
// without the child's row: "…范围（所用的生长标准没有该年龄的参考值，按
// WHO标准(新2006年)判断），是否仍然保存？", judged on that table), "否" stores
// nothing and prints nothing, "是" stores the value with the rating of no
// band and prints it without one; 92.5 is rated, stored and printed in the
// band its cut points give it ("未测量" without them), and asked nothing.
// Printed with VANTO_WALK_REPORT set.
// Then expectImplausibleWeightForHeight.
void expectImplausibleMeasures(testsupport::ScriptedResponder& responder, platform::Connection& db, int headItem);

// The demo boy's 龋齿 (graded by bands: 无龋齿 0..1, 轻度 1..4, 重度 from 4)
// typed by keys as 5 and 2 and saved with 保存并打印, under its three grades
// and then with its grade count lowered to two (the third row left in the
// grade table, as the grade page left without 完成 leaves it): the grade the
// window shows is the one printed, 5 in no band under two grades. Then a
// height alone and a weight alone: the report prints no W/H figure.
void expectGradesAndFiguresAsShown(testsupport::ScriptedResponder& responder, platform::Connection& db);

// The demo boy two years old, method 1, under standards 1, 3 and 4: a height
// and a weight each within what a child of two has, typed by keys into the
// entry window and saved with 保存并打印. When the weight is one no child of
// the height has (9 kg at 100 cm, 18 kg at 80 cm) the window shows
// "体重/身高数值不可信" for the verdict, the save asks
// "体重<w>超出了身高<h>的儿童可能的范围，是否仍然保存？", "否" stores
// nothing and prints nothing, "是" stores both with their bands, no growth
// problem, and prints no W/H figure ("数值不可信") and no verdict. Within
// (10 kg at 100 cm, 15 kg at 80 cm) nothing is asked and the verdict is made.
void expectImplausibleWeightForHeight(testsupport::ScriptedResponder& responder, platform::Connection& db);

// Opens every window of the window registry in turn, noting what each
// showed (testsupport::openNoting): the error windows that came up
// meanwhile are closed, and so is the window.
QList<testsupport::OpenedWindow> openRegisteredWindows(testsupport::ScriptedResponder& responder,
                                                       const QStringList& leftOut = {});

}  // namespace clinic::testing
