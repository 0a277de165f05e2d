#pragma once
#include "testsupport/storedvalues.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace platform {
class Browser;
class Connection;
}

namespace testsupport {

class ScriptedResponder;

// A walk through every place of a program where a person types, to find the
// places that take a number and see that each reads it by the one rule. It
// knows no number place beforehand: it types a nurse's slip, "12,7" (a comma
// for the point), into every place it finds by walking the window's widgets,
// the cells of its grids and the fields of its page forms, through the
// window as a person types, asks for the save (or search) straight from it,
// and judges what was said and what was stored:
//   - refused: a message says so and nothing is stored, nor said saved (the
//     message names "12,7", or the verdict says it does not);
//   - stored as typed: a table column or file now holds exactly "12,7" (a
//     text place);
//   - kept as typed: nothing is said nor stored and the place still shows
//     "12,7" (a search box); or it held "12,7" before and a save said saved
//     stores it again; or the place is one its save only shows, and the save
//     stores the same for it as for any text (WindowWalk::shownOnly);
// anything else (127, 12.7, 12 or 0 stored, "12,7" lost without a word, a
// save told as done without it, a message about something else, a value
// stored beside a text that reads the text as a number) is a fault of the
// place. A window's tab pages are walked each, the tab clicked as staff do. So a window added
// later, or a place missed, is found by the same walk.
inline const QString kNumberSlip = QStringLiteral("12,7");
// After the slip, each place is given what no place takes for a number that
// fits: a whole number beyond any INT, and a number of 300 digits. A number
// place refuses both with a message about them; a text place stores them
// as typed, or refuses what is longer than it keeps.
inline const QStringList kEntrySlips{kNumberSlip, QStringLiteral("1234567890123"),
                                     QStringLiteral("1234567890").repeated(30)};
// An acuity with its point forgotten ("43" for 4.3): no acuity of either
// notation. A place that staff know as an acuity (its label names an eye's
// 视力, and it is not the advice written beside it) refuses it with a
// message about it, as a nurse expects; taken in any way, it is a fault of
// the place.
inline const QString kAcuitySlip = QStringLiteral("43");
bool isAcuityPlace(const QString& where);
// Two texts that are no number, typed into a text place after the slip was
// stored as typed: what its save stores beside the text must be the same for
// the slip as for them (a rating read from "12,7" as 127 is not).
inline const QStringList kNeutralTexts{QStringLiteral("x"), QStringLiteral("y")};

// One place where a person types.
struct TypingPlace {
    QString where;                                // "gridSZFY(1,2) 身高 测量数据", "txtFHeight 父亲身高"
    QWidget* widget = nullptr;                    // the box, or the grid of the cell
    std::function<void(const QString&)> type;     // types the text there through the window, the place left open
    std::function<QString()> shown;               // what the place shows now
};

// The places of a shown window, in the order of its widgets: every text cell
// of every grid shown (a data cell that is editable and shown, of text or of
// a list that takes typing), every line edit, spin box and text box that is
// shown, enabled and writable (an editable combo's text too); not a grid's
// cell editor, not the text of a date picker, not a place of another window.
// With rowsAlike, the first data row of each grid column only.
QList<TypingPlace> typingPlaces(QWidget* window, bool rowsAlike = false);

// typingPlaces of every page of the window's tab bars: each tab clicked in
// turn through the window, its places typed into with that tab clicked
// first; the tabs are left as they were.
QList<TypingPlace> typingPlacesOfEveryTab(QWidget* window, bool rowsAlike = false);

// What the walk made of one place.
struct PlaceOutcome {
    QString window;
    QString place;
    QString verdict;     // "refused", "stored as typed", "kept as typed", or what went wrong
    bool sound = false;  // one of the three
    QStringList said;    // the messages of the place, in order
    QStringList stored;  // what it stored ("vanto.table.column: value")
    QString typed = kNumberSlip;  // what was typed there
    // A line for a report: window, place, verdict and what was said or stored.
    QString line() const;
    // The window, place, entry and verdict alone: what names a place whose
    // fault is known.
    QString key() const;
};

// How the walk drives one window.
struct WindowWalk {
    QString window;  // its name in the outcomes
    // Shows the window and calls inWindow with it while it is open (for a
    // modal window: through the responder's handler); the walk types into
    // its places there. Called again when a submit closed the window.
    std::function<void(const std::function<void(QWidget*)>& inWindow)> open;
    // Before each place (and once the window has opened, before its places
    // are looked for, with an empty place), in the open window: what makes a
    // save of it possible (a child picked, the fields a save requires).
    std::function<void(QWidget*, const TypingPlace& place)> prepare;
    // The save or search asked for straight from the place, as staff ask for
    // it: a click on its button through the window.
    std::function<void(QWidget*, const TypingPlace& place)> submit;
    // Places left out, by the start of their where.
    QStringList skip;
    // Places whose text the save only shows, by the start of their where: a
    // box of the child's particulars that no row or page this save stores
    // holds (the report prints other particulars). Each is walked as any
    // place; where its save stores something, but not the entry, the place
    // is saved again with two texts that are no number, and it is "kept as
    // typed (its save does not read it)" only when the three saves stored
    // the very same values, the place still shows the entry and nothing was
    // said; otherwise the verdict stands.
    QStringList shownOnly;
    // The rows of the window's grids are records of one kind (a list
    // editor's): the first row of each column is walked.
    bool rowsAlike = false;
    // The places of every tab page are walked; false where the window's
    // tabs are walked as windows of their own (each with its own save).
    bool everyTab = true;
};

// An open for a WindowWalk of a modal window that action opens (a click on
// its button): the walk goes on while the window's own loop runs.
std::function<void(const std::function<void(QWidget*)>&)> openModal(ScriptedResponder& responder,
                                                                    std::function<void()> action);

// Walks every place of the window: prepare, the slip typed, submit, and the
// judgement from what the responder was told and what stored now holds.
QList<PlaceOutcome> walkWindow(const WindowWalk& walk, StoredValues& stored, ScriptedResponder& responder);
// walkWindow, and for a window with no place to type in one outcome saying
// so, so that the outcomes name every window walked.
QList<PlaceOutcome> walkWindowListed(const WindowWalk& walk, StoredValues& stored, ScriptedResponder& responder);

// How the walk reaches the pages of a page window and their forms.
struct PageWalk {
    QString window;  // the page window's name in the outcomes
    QString page;    // the page's name in the outcomes ("small item 13")
    platform::Browser* browser = nullptr;
    // Shows the page afresh and waits until it is loaded and bound.
    std::function<void()> show;
    // Clicks an element of the page as staff do and waits until what it asked
    // for has been done (the next page shown, a message said).
    std::function<void(const QString& elementId)> click;
    // Before a field is walked (its name), on the page shown afresh: what
    // makes the form's submit possible (the other fields it requires).
    std::function<void(const QString& fieldName)> prepare;
    // The forms walked already, by their page's title and their fields'
    // names: the same form again (another way to it, another record's) reads
    // its fields by the same code, and is left out.
    QSet<QString>* walked = nullptr;
};

// Every field of the page's forms where a person types (a text input, a text
// area), each typed into with the slip as a user types it, and its form's
// submit button clicked; judged as walkWindow judges.
QList<PlaceOutcome> walkPageForms(const PageWalk& walk, StoredValues& stored, ScriptedResponder& responder);

// The walk's entries that earlier places stored as typed, given up in the
// database of the connection (MariaDB or a SQLite file) for values of their
// own, so that the next place is judged on what the walk did not leave: a
// name or code stored before would refuse the next as taken, and a form
// showing a record the walk changed would hold the entry before it is
// typed, its save telling nothing. A text becomes "w" and a number distinct
// for its row, within the column's length; a number column holding the long
// whole number holds 1. tables limits it (their names as the database has
// them); none: every table. Called before a place's window or page is read
// afresh, and before what the place stores is watched.
void giveUpEntries(platform::Connection& connection, const QStringList& tables = {});

// The outcomes that are not sound, one line each; empty when all are.
QStringList unsound(const QList<PlaceOutcome>& outcomes);
// The outcomes that are not sound beyond the places known to be still open
// (by key()): a place that goes wrong anew is told, a known one is not.
QStringList unsoundBeyond(const QList<PlaceOutcome>& outcomes, const QStringList& stillOpen);

}  // namespace testsupport
