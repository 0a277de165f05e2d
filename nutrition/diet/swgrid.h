#pragma once

class QToolButton;

// The meal-entry grid of the diet survey (the main window's SWGrid): rows
// inserted and removed, the food of a row picked from the food library, the
// grams typed as a decimal number and kept whole.
namespace nutrition {

class frmSJ;

// Inserts an empty row at the current row, which moves down with every row
// below it. Nothing happens while the header row or no cell is current.
void cmdAddRow_Click(frmSJ& w);
// Removes the current entry row with its food id; nothing for the header row.
void cmdDelRow_Click(frmSJ& w);
// The food cell's button: for column 2 of an entry row (1 <= r < rows) the
// food library opens in picking mode, and the picked food's name and id go
// into that row's food cell (its text and its tag). Any other cell opens
// nothing.
void pickFoodForRow(frmSJ& w, int r, int c);
// The button shown over the current food cell ("cmdPickFood"); null before
// the grid's handlers are attached.
QToolButton* foodPickButton(frmSJ& w);

// Connects the survey's controls (row buttons, the food cell's button, the
// grams editor, "获得膳食分析报告") when the main window is made. Registered
// once, however often it is called.
void registerDietSurvey();

}  // namespace nutrition
