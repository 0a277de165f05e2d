#pragma once
#include "platform/ui/entryrule.h"

#include <QFont>
#include <optional>
#include <QColor>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVarLengthArray>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QPrinter;
class QTableWidget;
class QTableWidgetItem;

namespace platform {

namespace ui {
class DeferredMessages;
}

class GridTable;
class GridDelegate;

// The grid control of the entry windows and lists. Row 0 is the header row
// and column 0 a fixed column; both are ordinary addressable cells that the
// user cannot edit. rows() and cols() count them.
//
// Only edits made by the user through a cell editor raise cellChanged:
// writes by the program never do, so a handler that writes cells does not
// re-enter itself.
class Grid : public QWidget, public ui::SaveCommit {
    Q_OBJECT
public:
    enum class CellKind { Text, Combo, Date, Check };

    explicit Grid(QWidget* parent = nullptr);
    ~Grid() override;

    // Size. Both are at least 1 (the header row, the fixed column).
    int rows() const;
    int cols() const;
    void setRows(int n);
    void setCols(int n);
    // Appends an empty row and returns its number.
    int addRow();
    // Inserts an empty row at `at` (clamped to 1..rows()), moving the rows
    // from there down with their texts, tags and cell settings.
    void insertRow(int at);
    void removeRow(int r);
    // Removes every data row; the header row stays.
    void clearRows();

    // Cell content. A cell's stored text is what cellText returns; a column
    // with decimals only shows it rounded (displayText).
    QString cellText(int r, int c) const;
    void setCellText(int r, int c, const QString& text);
    // Writes a data row's texts from column `first` on in one call, in place
    // of one call per cell: lists of thousands of rows fill this way. Texts
    // beyond the last column are dropped.
    void setRowTexts(int r, QStringList texts, int first = 0);
    // The same from texts that lie elsewhere, copied into the grid.
    void setRowViews(int r, const QList<QStringView>& texts, int first = 0);
    QString displayText(int r, int c) const;
    QString cellTag(int r, int c) const;
    void setCellTag(int r, int c, const QString& tag);
    // -1 (the default) shows the text as stored; n >= 0 shows numbers with n
    // decimals.
    void setColumnDecimals(int c, int decimals);
    int columnDecimals(int c) const;
    // A column whose data cells show a line break before each mark that
    // follows other text: a name and its note in brackets on lines of their
    // own, neither broken where the column wraps. What the cells hold stays
    // as written; a null mark shows the texts as they are.
    void setColumnBreakBefore(int c, QChar mark);
    QChar columnBreakBefore(int c) const;
    // What a cell's text editor takes: its entry rule (platform/ui/entryrule.h)
    // reads the entry (the editor's whole text) as taken, in the spelling the
    // cell keeps (a number's: blanks trimmed, full-width digits as ASCII), or
    // refused with the message that names it. An entry the rule refuses, or
    // one longer than the column's maximum length, is refused as a whole: no
    // key is ever dropped (that would join the digits around it), the text
    // stays in sight while it is typed, and when the editor closes other than
    // by Escape the cell keeps its earlier text, raises no cellChanged, and
    // the user is told the message once, as tellLater tells; the next save
    // stops (platform::ui::commitForSave). The grid reads no number of its
    // own: a number column's rule comes from the layer that knows numbers.
    using EntryReading = ui::EntryReading;
    using EntryRule = ui::EntryRule;
    // A column's rule, or one cell's over its column's (a cell whose meaning
    // changes by row, such as an item row's value); an empty rule removes it.
    // The rule in force is the cell's, else the column's.
    void setColumnEntryRule(int c, EntryRule rule);
    void setCellEntryRule(int r, int c, EntryRule rule);
    EntryRule entryRule(int r, int c) const;

    // Geometry. A width of 0 hides the column, and columnWidth then reads 0.
    void setColumnWidth(int c, int px);
    int columnWidth(int c) const;
    void setRowHeight(int r, int px);
    int rowHeight(int r) const;
    void setRowHidden(int r, bool hidden);
    bool isRowHidden(int r) const;
    void mergeCells(int r, int c, int rowSpan, int colSpan);
    // Widens every shown column whose texts (the bold header's too) its width
    // would cut on one line; never narrows one. Cells merged across columns
    // are left out.
    void widenColumnsToTexts();
    // The width a column needs to show text on one line, in the header's
    // bold or the cells' font: for texts a column will hold later.
    int widthForText(const QString& text, bool bold = false) const;
    // Makes every shown row tall enough for its texts wrapped at their
    // columns' widths; never lowers one. For grids of a few rows.
    void heightenRowsToTexts();

    // Colours. An invalid colour returns the cell to the grid's default.
    void setCellBackColor(int r, int c, const QColor& color);
    void setCellForeColor(int r, int c, const QColor& color);
    QColor cellBackColor(int r, int c) const;
    QColor cellForeColor(int r, int c) const;
    void setCellBold(int r, int c, bool bold);
    // Background of the header row and the fixed column.
    void setFixedBackColor(const QColor& color);
    QColor fixedBackColor() const;

    // Locking. A cell is editable when it is a data cell (r >= 1, c >= 1)
    // and neither it nor its column is locked.
    void setCellLocked(int r, int c, bool locked = true);
    bool isCellLocked(int r, int c) const;
    void setColumnLocked(int c, bool locked = true);
    bool isColumnLocked(int c) const;
    bool isCellEditable(int r, int c) const;

    // The most characters a cell editor of the column takes; 0: no limit. A
    // longer text already in a cell is shown whole when its editor opens.
    void setColumnMaxLength(int c, int length);
    int columnMaxLength(int c) const;

    // Cell kinds. A cell without a kind of its own takes its column's kind;
    // a combo cell of its own has its own list, otherwise it shares the
    // column's list. listOnly: only an entry of the list can be chosen.
    //
    // A combo cell takes its item from the keyboard as a list box does. In a
    // list-only cell the characters typed (keys, or the text an input method
    // commits) choose the first item that starts with them, ignoring case;
    // characters typed within the keyboard's search interval count as one
    // text. In a cell with typing they are its text, exactly as typed. F4
    // and Alt+Down open the list (F2 too in a list-only cell; on a cell with
    // typing it opens the text) with the cell's item marked, in a cell with
    // typing else the first item its text begins (with none marked, Down
    // marks the first); the arrows and typed characters move in it, Enter
    // chooses. A choice by key is written when the editor closes (Enter, Tab,
    // leaving the cell), a pick with the mouse at once; Escape, in the list
    // or on the editor, leaves the cell as it was. Up and Down on a closed
    // list move between rows, as from a text cell.
    void setColumnKind(int c, CellKind kind);
    void setColumnCombo(int c, const QStringList& items, bool listOnly);
    void setCellKind(int r, int c, CellKind kind);
    void setCellCombo(int r, int c, const QStringList& items, bool listOnly);
    // The cell follows its column's kind again.
    void clearCellKind(int r, int c);
    CellKind columnKind(int c) const;
    CellKind cellKind(int r, int c) const;
    // The list a combo cell offers (its own or its column's).
    QStringList comboItems(int r, int c) const;
    void setComboItems(int r, int c, const QStringList& items);
    void addComboItem(int r, int c, const QString& item);
    void clearComboItems(int r, int c);
    bool comboListOnly(int r, int c) const;
    void setComboListOnly(int r, int c, bool listOnly);

    // A check cell shows a box, ticked unless its text is empty or "0" (so a
    // stored 2 shows ticked and stays 2 until the user unticks it). The
    // user's click toggles it to "1" or "0" and raises cellChanged.
    bool isCellChecked(int r, int c) const;
    // What a user's click on an editable check cell does; false for any
    // other cell.
    bool toggleCheck(int r, int c);
    // Orders the data rows by the texts of column c, each row moving whole
    // (texts, tags, cell settings, hidden state); the header row stays. A
    // column whose non-empty cells are all numbers compares as numbers, all
    // dates as dates, otherwise as text; empty cells come first (last when
    // descending), and rows of equal keys keep their order. The result gives, for each row of the new
    // order, the row it was before (entry 0 is the header row, 0).
    QList<int> sortRows(int c, bool descending = false);
    // The user's sort: a double-click on a cell of the header row orders the
    // rows by its column, a second one on the same column reverses the
    // order; such a double-click raises rowsSorted, not doubleClicked.
    void setUserSort(bool on);
    bool userSort() const;
    // What that double-click on column c's title does.
    void sortByUser(int c);
    // Colour of the lines between cells; invalid: the style's.
    void setGridColor(const QColor& color);
    QColor gridColor() const;

    // Current cell; -1 when there is none.
    int currentRow() const;
    int currentCol() const;
    void setCurrentCell(int r, int c);
    // Makes (r, c) current and gives the grid the keyboard focus, so that
    // what is typed next goes into that cell, the one drawn selected: for a
    // command that hands the user a cell to fill (a row it has just added).
    void focusCell(int r, int c);

    // Editing. editCell makes (r, c) current and opens its editor; false
    // when the cell is not editable. commitEditor writes an open editor's
    // text into its cell (raising cellChanged when it differs) and closes
    // it, before the program changes the grid's rows; a save reads the grid
    // after platform::ui::commitForSave of its window, which also says what
    // was refused. False when no editor was open.
    bool editCell(int r, int c);
    bool commitEditor();
    QWidget* editor() const;
    // True while an entry refused has not been told yet: what a save that
    // cannot tell now (one run inside a focus change) checks to stop.
    bool refusalWaiting() const;
    // Shows a message once no editor of the grid is being closed and no
    // mouse button is down: a box shown from inside a focus change or a
    // commit would run its event loop inside the grid's own handling (and
    // one shown between a button's press and release would swallow the
    // click). For what a cellChanged handler has to say.
    void tellLater(const QString& text);

    // With enterMovesRight, Enter on a cell or in its editor (which it
    // commits) makes the next visible cell to the right current, and after
    // the last one the first data cell of the next row; the last cell stays.
    void setEnterMovesRight(bool on);
    bool enterMovesRight() const;

    // True while the keyboard focus is in the grid: its table, an open cell
    // editor or the list that editor popped up.
    bool hasFocusWithin() const;

    // Printing: the cell texts of the visible rows and columns as a table,
    // the title and the header row on every page.
    void setPrintTitle(const QString& title);
    QString printTitle() const;
    // The title's font; unset, the table's font in bold at 18 pixels.
    void setPrintTitleFont(const QFont& font);
    QFont printTitleFont() const;
    // Print preview of the grid; an empty title uses printTitle().
    void printGrid(const QString& title = QString());
    // Page setup of the grid's printer, kept for later printing.
    void pageSetup();
    // The print dialog, then printing on the chosen printer.
    void print();
    // Paints the pages on printer and returns how many were painted.
    int paintPages(QPrinter& printer, const QString& title) const;

    // What paintPages puts on paper. Every shown column is as wide as its
    // widest text on one line, up to a width past which its texts wrap, so
    // no text is cut; the table is then scaled down to the paper's width
    // when it is wider. Places are in page pixels (1/96 inch) before that
    // scale; the title and the header row start every page.
    struct PrintedCell {
        int row;
        int col;
        QRectF rect;
        QStringList lines;  // the cell's text as broken into printed lines
    };
    struct PrintedPage {
        double titleHeight = 0;
        std::vector<PrintedCell> cells;
    };
    struct PrintLayout {
        QString title;
        QFont titleFont, headerFont, font;
        double scale = 1;
        QSizeF pageSize;  // the printable area, in page pixels
        std::vector<PrintedPage> pages;
    };
    PrintLayout printLayout(const QPrinter& printer, const QString& title) const;

    QTableWidget* table() const;

signals:
    void cellChanged(int row, int col);
    void currentCellChanged(int row, int col);
    // Before a combo cell's list is used: as its editor opens (the keys
    // typed choose from what the list holds then) and again before the list
    // drops down. The owner may fill it (setComboItems/addComboItem), and
    // set listOnly as the editor opens; the list offers what it holds then.
    void comboDropDown(int row, int col);
    void rowClicked(int row, int col);
    void doubleClicked(int row, int col);
    // After the user's sort; from as sortRows returns it.
    void rowsSorted(int col, bool descending, const QList<int>& from);
    void editBegin(int row, int col);
    void editEnd(int row, int col);
    // The current cell moved away from (row, col); an editor open on it has
    // been committed first, so the cell holds what was typed.
    void cellLeft(int row, int col);
    // The focus went from the grid (see hasFocusWithin) to another control
    // of its window; an open editor has been committed first.
    void focusLost();

private:
    struct Column {
        CellKind kind = CellKind::Text;
        QStringList items;
        bool listOnly = false;
        bool locked = false;
        int decimals = -1;
        QChar breakBefore;
        EntryRule rule;
        int maxLength = 0;
        int width = 0;
        bool hidden = false;
    };

    bool valid(int r, int c) const;
    // The text and tag of a data cell that has no item of its own. A list of
    // many rows keeps them here, not one table item each: making and freeing
    // 100,000 rows of items costs seconds. A row's texts share one string, so
    // that a row costs a few allocations, not one per cell. A cell gets its
    // item when it needs more (a colour, a kind, a lock, an editor).
    struct PlainRow {
        QString chars;          // the cells' texts one after another
        // Where each cell's text ends; later cells are empty. Kept in the row
        // for the columns of a list: a row then costs no allocation of them.
        QVarLengthArray<int, 12> ends;
        QStringList tags;
        // A cell of the row has had an item of its own; until then none
        // needs looking up.
        bool items = false;
        QString text(int c) const;
        QStringView view(int c) const;
        void setText(int c, const QString& text);
        QString takeText(int c);
        void truncate(int cols);
    };
    QString plainText(int r, int c) const;
    template <class Texts>
    void writeRow(int r, const Texts& texts, int first);
    bool validCol(int c) const;
    // What a save runs before it reads the grid (platform::ui::commitForSave
    // of its window): commits an open editor, then says at once what the
    // grid still has to tell. False when that was a refused entry: what was
    // typed is not in the grid. An entry refused earlier, whose message the
    // user has seen, does not stop a save.
    bool commitForSave() override;
    QTableWidgetItem* item(int r, int c) const;
    QTableWidgetItem* ensureItem(int r, int c);
    bool hasOwnKind(int r, int c) const;
    // The kind of a cell whose item (nullptr: none) is already at hand.
    CellKind kindOf(const QTableWidgetItem* it, int c) const;
    QPrinter& printer();
    bool isWithin(const QWidget* w) const;
    void moveRight();
    // An entry that a cell editor did not take: its message waits as
    // tellLater's do, and stops the next save.
    void refuse(const QString& message);

    ui::DeferredMessages* notes_ = nullptr;
    bool destroying_ = false;

    GridTable* table_ = nullptr;
    GridDelegate* delegate_ = nullptr;
    std::vector<Column> columns_;
    std::vector<PlainRow> plain_;
    QColor fixedBack_;
    QColor gridColor_;
    bool userSort_ = false;
    int sortedCol_ = -1;
    bool sortedDescending_ = false;
    QString printTitle_;
    std::optional<QFont> printTitleFont_;
    std::unique_ptr<QPrinter> printer_;
    bool enterMovesRight_ = false;
    // Whether cells were ever merged: until then no cell spans columns.
    bool merged_ = false;

    friend class GridDelegate;
    friend class GridTable;
};

// Adapts a Grid to an interface with rows(), cols(), columnWidth(c) and
// text(r, c) (the export's source), without this layer depending on it:
// GridSourceFor<common::GridSource> source(grid);
template <class Interface>
class GridSourceFor final : public Interface {
public:
    explicit GridSourceFor(const Grid& grid) : grid_(grid) {}
    int rows() const override { return grid_.rows(); }
    int cols() const override { return grid_.cols(); }
    int columnWidth(int c) const override { return grid_.columnWidth(c); }
    QString text(int r, int c) const override { return grid_.cellText(r, c); }

private:
    const Grid& grid_;
};

}  // namespace platform
