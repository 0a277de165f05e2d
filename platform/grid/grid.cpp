#include "platform/grid/grid.h"

#include "platform/ui/datepicker.h"
#include "platform/ui/deferredmessages.h"
#include "platform/ui/ui.h"

#include <QApplication>
#include <QBasicTimer>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProxyStyle>
#include <QRegularExpression>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTableWidget>
#include <QTextLayout>
#include <QValidator>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <numeric>
#include <utility>

namespace platform {

namespace {

// Per-cell settings live in the item so that they move with their row when
// rows are inserted or removed.
constexpr int TagRole = Qt::UserRole + 1;
constexpr int KindRole = Qt::UserRole + 2;
constexpr int ItemsRole = Qt::UserRole + 3;
constexpr int ListOnlyRole = Qt::UserRole + 4;
constexpr int LockedRole = Qt::UserRole + 5;
constexpr int EntryRuleRole = Qt::UserRole + 6;

constexpr auto DateFormat = "yyyy-MM-dd";

QDate parseDate(const QString& text) {
    const QString t = text.trimmed();
    for (const char* f : {"yyyy-MM-dd", "yyyy-M-d", "yyyy/M/d", "yyyy.M.d", "yyyyMMdd"}) {
        const QDate d = QDate::fromString(t, QString::fromLatin1(f));
        if (d.isValid())
            return d;
    }
    return {};
}

// A plain decimal (digits, and after a point at most `decimals` more; no
// sign, no leading zero) that has 15 digits or fewer once padded to
// `decimals` reads as a double within a tenth of its last place, so that
// double rounded to `decimals` is the text padded with zeros: written here
// without the trip through a double, which a list of thousands of numbers
// would make for every cell.
bool padDecimal(QStringView text, int decimals, QString& out) {
    const qsizetype n = text.size();
    qsizetype point = n;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = text[i].unicode();
        if (u == u'.' && point == n)
            point = i;
        else if (u < u'0' || u > u'9')
            return false;
    }
    const qsizetype fraction = point < n ? n - point - 1 : 0;
    if (point == 0 || (point < n && fraction == 0) || fraction > decimals || point + decimals > 15 ||
        (point > 1 && text[0] == u'0'))
        return false;
    const qsizetype size = point + (decimals > 0 ? 1 + decimals : 0);
    out.resize(size);
    QChar* d = out.data();
    std::copy(text.begin(), text.end(), d);
    qsizetype at = n;
    if (decimals > 0 && point == n)
        d[at++] = QLatin1Char('.');
    std::fill(d + at, d + size, QLatin1Char('0'));
    return true;
}

// The text a column of `decimals` >= 0 shows for a number, into out; false
// for a text that is no number (shown as it stands).
bool formatNumber(QStringView text, int decimals, QString& out) {
    if (padDecimal(text, decimals, out))
        return true;
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (ok)
        out = QString::number(v, 'f', decimals);
    return ok;
}

// A row's text as a string of its own: a QString is shared, a view copied.
const QString& ownText(const QString& text) { return text; }
QString ownText(QStringView text) { return text.toString(); }

QString formatted(const QString& text, int decimals) {
    QString out;
    return decimals >= 0 && formatNumber(text, decimals, out) ? out : text;
}

// A line break before each mark that follows other text on its line.
QString brokenBefore(QString text, QChar mark) {
    if (mark.isNull())
        return text;
    for (qsizetype i = text.size() - 1; i > 0; --i)
        if (text[i] == mark && text[i - 1] != QLatin1Char('\n'))
            text.insert(i, QLatin1Char('\n'));
    return text;
}

using ui::EntryValidator;

// A line editor whose validator holds its text back writes nothing.
bool heldBack(const QWidget* ed) {
    const auto* le = qobject_cast<const QLineEdit*>(ed);
    return le && le->validator() && !le->hasAcceptableInput();
}

// Set on an editor that Escape closed: the user dropped the entry himself.
constexpr auto RevertedProperty = "gridReverted";

// A key's text that chooses from a list; a blank opens the list instead.
bool isTypedText(const QString& text) { return !text.isEmpty() && text.at(0).isPrint() && text != QLatin1String(" "); }

// A list cell's editor. A list-only cell takes its item from the keyboard as
// a list box does: the characters typed (keys, or the text an input method
// commits) choose the first item that starts with them, F4 and Alt+Down open
// the list, the arrows and Enter choose in it and Escape drops the entry.
// A cell with typing takes the keys as its text, exactly as typed (never
// completed to an item), and its open list chooses the same way. Up and Down
// on a closed list belong to the grid, which moves between rows as it does
// from a text cell.
class ComboEditor : public QComboBox {
public:
    ComboEditor(QWidget* parent, bool listOnly) : QComboBox(parent) {
        setEditable(!listOnly);
        setInsertPolicy(QComboBox::NoInsert);
        if (listOnly)
            setAttribute(Qt::WA_InputMethodEnabled);
        else
            setCompleter(nullptr);
        view()->installEventFilter(this);
    }
    // Lets the owner fill the list just before it opens.
    std::function<void()> beforePopup;
    // Enter in the open list, which shows its choice then; Escape there.
    std::function<void()> chosen;
    std::function<void()> dropped;

    void showPopup() override {
        if (beforePopup)
            beforePopup();
        typed_.clear();
        QComboBox::showPopup();
        if (currentIndex() >= 0)
            return;
        // A text typed that is no item marks the first item it begins;
        // otherwise no item is marked (the view would mark its first as it
        // takes the focus), so that Enter chooses none, and Down the first.
        const int i = isEditable() ? firstStartingWith(currentText()) : -1;
        view()->setCurrentIndex(i >= 0 ? model()->index(i, modelColumn(), rootModelIndex()) : QModelIndex());
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        const int key = event->key();
        const bool alt = event->modifiers() & Qt::AltModifier;
        if ((key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown) &&
            !(alt && key == Qt::Key_Down)) {
            event->ignore();
            return;
        }
        if (!isEditable()) {
            // A choice by key is written when the editor closes, so that
            // Escape still leaves the cell as it was.
            if ((key == Qt::Key_Home || key == Qt::Key_End) && count() > 0) {
                setCurrentIndex(key == Qt::Key_Home ? 0 : count() - 1);
                return;
            }
            if (isTypedText(event->text())) {
                if (const int i = typeAhead(event->text()); i >= 0)
                    setCurrentIndex(i);
                return;
            }
        }
        QComboBox::keyPressEvent(event);
    }

    void inputMethodEvent(QInputMethodEvent* event) override {
        if (isEditable()) {
            QComboBox::inputMethodEvent(event);
            return;
        }
        if (!event->commitString().isEmpty())
            if (const int i = typeAhead(event->commitString()); i >= 0)
                setCurrentIndex(i);
        event->accept();
    }

    // The keys of the open list.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != view() || event->type() != QEvent::KeyPress)
            return QComboBox::eventFilter(watched, event);
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter: {
            const QModelIndex at = view()->currentIndex();
            hidePopup();
            if (at.isValid())
                setCurrentIndex(at.row());
            if (chosen)
                chosen();
            return true;
        }
        case Qt::Key_Escape:
            hidePopup();
            if (dropped)
                dropped();
            return true;
        default:
            if (isTypedText(key->text())) {
                if (const int i = typeAhead(key->text()); i >= 0)
                    view()->setCurrentIndex(model()->index(i, modelColumn(), rootModelIndex()));
                return true;
            }
            return QComboBox::eventFilter(watched, event);
        }
    }

private:
    // The characters typed within the keyboard's search interval count as
    // one text, as in a list box.
    int typeAhead(const QString& text) {
        if (!typedAt_.isValid() || typedAt_.hasExpired(QApplication::keyboardInputInterval()))
            typed_.clear();
        typed_ += text;
        typedAt_.start();
        return firstStartingWith(typed_);
    }
    int firstStartingWith(const QString& text) const {
        if (text.isEmpty())
            return -1;
        for (int i = 0; i < count(); ++i)
            if (itemText(i).startsWith(text, Qt::CaseInsensitive))
                return i;
        return -1;
    }

    QString typed_;
    QElapsedTimer typedAt_;
};

// Draws the lines between cells in the grid's own colour.
class GridLineStyle : public QProxyStyle {
public:
    QColor color;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override {
        if (hint == SH_Table_GridLineColor && color.isValid())
            return static_cast<int>(color.rgba());
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
};

}  // namespace

class GridTable : public QTableWidget {
public:
    explicit GridTable(Grid* grid) : QTableWidget(grid), grid_(grid) {}
    bool openEditor(const QModelIndex& index) { return edit(index, AllEditTriggers, nullptr); }
    // The focus left the grid: the click's editor opens no more.
    void dropClickEdit() { clickEdit_.stop(); }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        // Keys that reach the table while a cell editor is open belong to
        // that editor: the view would only give it the focus and drop them,
        // so "+2.50" typed ahead of the focus would reach the cell as "+".
        // What the editor ignores comes back here through its parents.
        if (state() == EditingState && !forwarding_) {
            if (QWidget* ed = grid_->editor()) {
                forwarding_ = true;
                QCoreApplication::sendEvent(ed->focusProxy() ? ed->focusProxy() : ed, event);
                forwarding_ = false;
                // Where it goes from here (this table, its parents) it has
                // gone from the editor already.
                event->accept();
                return;
            }
        }
        if (grid_->enterMovesRight() && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
            state() != EditingState) {
            grid_->moveRight();
            return;
        }
        if (state() != EditingState && opensList(event) && openEditor(currentIndex())) {
            if (auto* cb = dynamic_cast<ComboEditor*>(grid_->editor()))
                cb->showPopup();
            return;
        }
        QTableWidget::keyPressEvent(event);
    }

    // The text an input method commits on a cell opens its editor as a key
    // does, and reaches it: the view would open the editor and drop the text.
    void inputMethodEvent(QInputMethodEvent* event) override {
        const bool typing = !event->commitString().isEmpty() || !event->preeditString().isEmpty();
        if (state() != EditingState && typing)
            edit(currentIndex(), AnyKeyPressed, event);
        QWidget* ed = state() == EditingState ? grid_->editor() : nullptr;
        if (!ed) {
            QTableWidget::inputMethodEvent(event);
            return;
        }
        QCoreApplication::sendEvent(ed->focusProxy() ? ed->focusProxy() : ed, event);
        event->accept();
    }

    // Tab and Backtab in an editor go on to the next cell and open its editor
    // when it has one; the view would ask every cell for one, a locked cell
    // too, and warn where none opens.
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override {
        if (hint != QAbstractItemDelegate::EditNextItem && hint != QAbstractItemDelegate::EditPreviousItem) {
            QTableWidget::closeEditor(editor, hint);
            return;
        }
        QTableWidget::closeEditor(editor, QAbstractItemDelegate::NoHint);
        const QModelIndex next =
            moveCursor(hint == QAbstractItemDelegate::EditNextItem ? MoveNext : MovePrevious, Qt::NoModifier);
        if (!next.isValid())
            return;
        setCurrentIndex(next);
        if (grid_->isCellEditable(next.row(), next.column()) &&
            grid_->cellKind(next.row(), next.column()) != Grid::CellKind::Check)
            openEditor(next);
    }

    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override {
        const EditTrigger last = std::exchange(lastTrigger_, trigger);
        if (!index.isValid() || !grid_->isCellEditable(index.row(), index.column()))
            return false;
        // The editor reads and writes the cell through its item.
        grid_->ensureItem(index.row(), index.column());
        if (trigger == SelectedClicked)
            return clickedWhileCurrent(index, event, last);
        const bool opened = QTableWidget::edit(index, trigger, event);
        // A key, a double click or the program opened it: the click's
        // editor has nothing left to open.
        if (opened && trigger != NoEditTriggers)
            clickEdit_.stop();
        return opened;
    }

    void timerEvent(QTimerEvent* event) override {
        if (event->timerId() != clickEdit_.timerId()) {
            QTableWidget::timerEvent(event);
            return;
        }
        clickEdit_.stop();
        // Only while the grid still has the focus: a click into another box
        // in the meantime has taken the keys there.
        if (state() != EditingState && clickedIndex_.isValid() && clickedIndex_ == currentIndex() &&
            grid_->hasFocusWithin())
            openEditor(clickedIndex_);
    }

private:
    // F4 and Alt+Down open a list cell's list, and F2 that of a list-only
    // cell, whose editing is the choice in its list (F2 on a cell with
    // typing opens its text, as on a text cell).
    bool opensList(const QKeyEvent* event) const {
        const QModelIndex at = currentIndex();
        if (!at.isValid() || grid_->cellKind(at.row(), at.column()) != Grid::CellKind::Combo)
            return false;
        const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
        switch (event->key()) {
        case Qt::Key_F4: return mods == Qt::NoModifier;
        case Qt::Key_Down: return mods == Qt::AltModifier;
        case Qt::Key_F2: return mods == Qt::NoModifier && grid_->comboListOnly(at.row(), at.column());
        default: return false;
        }
    }

    // A click on the cell that is current opens its editor once the
    // double-click interval is over (a double click may still come). The
    // view's own wait refuses every key typed meanwhile, so "152" typed
    // right after the click lost its first keys, or all of them: here the
    // wait is the grid's, and a key typed in it opens the editor with that
    // key, as on a cell not clicked.
    bool clickedWhileCurrent(const QModelIndex& index, QEvent* event, EditTrigger last) {
        // The delegate sees the release first: a check cell toggles on it.
        if (QTableWidget::edit(index, NoEditTriggers, event))
            return true;
        // The release that ends a double click.
        if (last == DoubleClicked || !(editTriggers() & SelectedClicked))
            return false;
        clickedIndex_ = index;
        clickEdit_.start(QApplication::doubleClickInterval(), this);
        return true;
    }

    Grid* grid_;
    bool forwarding_ = false;
    EditTrigger lastTrigger_ = NoEditTriggers;
    QBasicTimer clickEdit_;
    QPersistentModelIndex clickedIndex_;
};

class GridDelegate : public QStyledItemDelegate {
public:
    explicit GridDelegate(Grid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    QWidget* editor() const { return editor_; }

    bool commitOpen() {
        QWidget* ed = editor_;
        if (!ed)
            return false;
        emit commitData(ed);
        emit closeEditor(ed, NoHint);
        return true;
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        const int r = index.row(), c = index.column();
        QWidget* ed = nullptr;
        switch (grid_->cellKind(r, c)) {
        case Grid::CellKind::Check: return nullptr;  // toggled by a click
        case Grid::CellKind::Combo:
            // The owner fills the list before the keys typed choose from it.
            emit grid_->comboDropDown(r, c);
            ed = createCombo(parent, index);
            break;
        case Grid::CellKind::Date: {
            auto* picker = new ui::DatePicker(parent);
            // Told with the grid's other messages, and a save stops on it.
            Grid* grid = grid_;
            picker->setRefusalHandler([grid](const QString& message) { grid->refuse(message); });
            ed = picker;
            break;
        }
        case Grid::CellKind::Text: ed = QStyledItemDelegate::createEditor(parent, option, index); break;
        }
        const int maxLength = grid_->columnMaxLength(c);
        // An editor under a rule takes every key and holds back a text too
        // long for the column: cutting it at the limit would drop a digit.
        Grid::EntryRule rule = grid_->entryRule(r, c);
        if (auto* le = qobject_cast<QLineEdit*>(ed); le && (rule || maxLength > 0))
            le->setValidator(new EntryValidator(std::move(rule), maxLength, le));
        else if (auto* cb = qobject_cast<QComboBox*>(ed); cb && cb->lineEdit() && maxLength > 0)
            cb->lineEdit()->setMaxLength(maxLength);
        editor_ = ed;
        emit grid_->editBegin(r, c);
        return ed;
    }

    void setEditorData(QWidget* ed, const QModelIndex& index) const override {
        const QString text = index.data(Qt::EditRole).toString();
        if (auto* cb = dynamic_cast<ComboEditor*>(ed)) {
            fillCombo(cb, grid_->comboItems(index.row(), index.column()), text);
            // As in a text cell, the keys typed replace the text, and F2
            // shows it whole for them to do so.
            if (QLineEdit* le = cb->lineEdit())
                le->selectAll();
        } else if (auto* de = qobject_cast<QDateEdit*>(ed)) {
            const QDate d = parseDate(text);
            de->setDate(d.isValid() ? d : QDate::currentDate());
            // Leaving a blank or unreadable date untouched must not write one.
            de->setProperty("gridInitialDate", de->date());
        } else if (auto* le = qobject_cast<QLineEdit*>(ed)) {
            // A longer text already in the cell is shown whole, not cut.
            if (text.size() > le->maxLength())
                le->setMaxLength(static_cast<int>(text.size()));
            le->setText(text);
        } else {
            QStyledItemDelegate::setEditorData(ed, index);
        }
    }

    void setModelData(QWidget* ed, QAbstractItemModel* model, const QModelIndex& index) const override {
        const int r = index.row(), c = index.column();
        const QString old = index.data(Qt::EditRole).toString();
        QString text;
        if (auto* cb = dynamic_cast<ComboEditor*>(ed)) {
            if (grid_->comboListOnly(r, c)) {
                // Only an entry of the list may reach the cell; no choice
                // keeps the text the cell had.
                if (cb->currentIndex() < 0)
                    return;
                text = cb->itemText(cb->currentIndex());
                if (!grid_->comboItems(r, c).contains(text))
                    return;
            } else {
                text = cb->currentText();
            }
        } else if (auto* de = qobject_cast<QDateEdit*>(ed)) {
            // A date being typed is taken or refused first; refused, the
            // picker is back on the date it had.
            if (auto* picker = qobject_cast<ui::DatePicker*>(de))
                picker->finishEntry();
            if (de->date() == de->property("gridInitialDate").toDate())
                return;
            text = de->date().toString(QString::fromLatin1(DateFormat));
        } else if (auto* le = qobject_cast<QLineEdit*>(ed)) {
            if (heldBack(le))
                return;
            text = le->text();
            // Kept in the rule's spelling: a number " 12.7" as 12.7.
            if (const auto* v = dynamic_cast<const EntryValidator*>(le->validator()))
                text = v->kept(text);
        } else {
            return;
        }
        if (text == old)
            return;
        model->setData(index, text, Qt::EditRole);
        emit grid_->cellChanged(r, c);
    }

    void destroyEditor(QWidget* ed, const QModelIndex& index) const override {
        const bool current = ed == editor_;
        if (current)
            editor_ = nullptr;
        // However the editor closes (Enter, Tab, a click elsewhere, the focus
        // going to another control or window, a save committing it), an
        // entry held back is refused aloud; only Escape drops it quietly. A
        // text the cell already held (a longer one stored before) is no
        // entry: passing through the cell says nothing.
        if (auto* le = qobject_cast<QLineEdit*>(ed); le && heldBack(le) && !le->property(RevertedProperty).toBool() &&
                                                      le->text() != index.data(Qt::EditRole).toString())
            if (const auto* v = dynamic_cast<const EntryValidator*>(le->validator()))
                if (const std::optional<QString> why = v->refusal(le->text()))
                    grid_->refuse(*why);
        QStyledItemDelegate::destroyEditor(ed, index);
        if (current)
            emit grid_->editEnd(index.row(), index.column());
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && object == editor_) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Escape) {
                editor_->setProperty(RevertedProperty, true);
                if (auto* picker = qobject_cast<ui::DatePicker*>(editor_))
                    picker->dropEntry();
            }
            // Refused: the editor closes, the cell keeps its text and stays
            // current for the entry to be typed again. (Left to the view,
            // Tab would do nothing at all on such an entry.)
            const bool leaves = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab ||
                                key == Qt::Key_Backtab;
            if (leaves && heldBack(editor_)) {
                commitOpen();
                return true;
            }
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // Written into the cell now. The view leaves the commit to a
                // later event, and on a busy machine the events already
                // queued behind Enter would meet the cell's old text and
                // grade beside the new text.
                enter();
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        const int r = index.row(), c = index.column();
        if (r == 0)
            option->font.setBold(true);
        if ((r == 0 || c == 0) && !index.data(Qt::BackgroundRole).isValid())
            option->backgroundBrush = grid_->fixedBack_;
        if (r > 0 && !grid_->table_->item(r, c)) {
            const QString text = grid_->plainText(r, c);
            if (!text.isEmpty()) {
                option->text = text;
                option->features |= QStyleOptionViewItem::HasDisplay;
            }
        }
        if (r > 0 && c > 0 && grid_->cellKind(r, c) == Grid::CellKind::Check) {
            option->features |= QStyleOptionViewItem::HasCheckIndicator;
            option->checkState = grid_->isCellChecked(r, c) ? Qt::Checked : Qt::Unchecked;
            option->text.clear();
        } else if (r > 0) {
            option->text =
                brokenBefore(formatted(option->text, grid_->columnDecimals(c)), grid_->columnBreakBefore(c));
        }
    }

    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override {
        const int r = index.row(), c = index.column();
        if (grid_->cellKind(r, c) == Grid::CellKind::Check && r > 0 && c > 0) {
            const bool click = event->type() == QEvent::MouseButtonRelease &&
                               static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
            const bool space = event->type() == QEvent::KeyPress &&
                               static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space;
            if (click || space)
                return grid_->toggleCheck(r, c);
            return false;
        }
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }

private:
    QWidget* createCombo(QWidget* parent, const QModelIndex& index) const {
        auto* cb = new ComboEditor(parent, grid_->comboListOnly(index.row(), index.column()));
        QPersistentModelIndex pos(index);
        Grid* grid = grid_;
        cb->beforePopup = [grid, cb, pos] {
            if (!pos.isValid())
                return;
            emit grid->comboDropDown(pos.row(), pos.column());
            const QString text = cb->isEditable() ? cb->currentText()
                                                  : (cb->currentIndex() >= 0 ? cb->currentText() : QString());
            fillCombo(cb, grid->comboItems(pos.row(), pos.column()), text);
        };
        auto* self = const_cast<GridDelegate*>(this);
        cb->chosen = [self] { self->enter(); };
        cb->dropped = [self, cb] {
            cb->setProperty(RevertedProperty, true);
            emit self->closeEditor(cb, RevertModelCache);
        };
        // A pick with the mouse in the open list is written at once. The
        // combo also raises this for a typed text that equals an item, once
        // the text is done, which may be after its editor closed and wrote it.
        connect(cb, &QComboBox::activated, self, [self, cb] {
            if (self->editor_ == cb)
                emit self->commitData(cb);
        });
        return cb;
    }

    // Enter on an editor or in its open list.
    void enter() {
        commitOpen();
        if (grid_->enterMovesRight())
            grid_->moveRight();
    }

    static void fillCombo(QComboBox* cb, const QStringList& items, const QString& text) {
        const QSignalBlocker block(cb);
        cb->clear();
        cb->addItems(items);
        cb->setCurrentIndex(cb->findText(text, Qt::MatchExactly));
        if (cb->isEditable()) {
            if (QLineEdit* le = cb->lineEdit(); le && text.size() > le->maxLength())
                le->setMaxLength(static_cast<int>(text.size()));
            cb->setEditText(text);
        }
    }

    Grid* grid_;
    mutable QPointer<QWidget> editor_;
};

Grid::Grid(QWidget* parent)
    : QWidget(parent), notes_(new ui::DeferredMessages(this)), table_(new GridTable(this)),
      delegate_(new GridDelegate(this)), fixedBack_(palette().color(QPalette::Button)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(table_);
    table_->setItemDelegate(delegate_);
    table_->horizontalHeader()->hide();
    table_->verticalHeader()->hide();
    // Widths as small as the forms give (5 pixels) must hold.
    table_->horizontalHeader()->setMinimumSectionSize(1);
    table_->verticalHeader()->setMinimumSectionSize(1);
    // Rows as compact as the forms' grids: a line of text and a small margin.
    table_->verticalHeader()->setDefaultSectionSize(qMax(18, table_->fontMetrics().height() + 2));
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setSelectionBehavior(QAbstractItemView::SelectItems);
    table_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    table_->setRowCount(1);
    table_->setColumnCount(1);
    columns_.resize(1);
    plain_.resize(1);

    connect(table_, &QTableWidget::currentCellChanged, this, [this](int r, int c, int pr, int pc) {
        if (pr >= 0 && pc >= 0 && (pr != r || pc != c)) {
            // The editor of the cell being left writes its text before the
            // owner reads it.
            delegate_->commitOpen();
            emit cellLeft(pr, pc);
        }
        if (r >= 0 && c >= 0)
            emit currentCellChanged(r, c);
    });
    // Only a move to another control of the grid's window: a message box or
    // another window taking the focus leaves the grid its focus there.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if (old && isWithin(old) && !isWithin(now))
            table_->dropClickEdit();
        if (!old || !now || !isWithin(old) || isWithin(now) || now->window() != window())
            return;
        delegate_->commitOpen();
        emit focusLost();
    });
    connect(table_, &QTableWidget::cellClicked, this, &Grid::rowClicked);
    connect(table_, &QTableWidget::cellDoubleClicked, this, [this](int r, int c) {
        if (userSort_ && r == 0)
            sortByUser(c);
        else
            emit doubleClicked(r, c);
    });
}

// An editor closed while the grid goes away has no one left to tell.
Grid::~Grid() {
    destroying_ = true;
    notes_->close();
    if (QWidget* ed = delegate_->editor())
        ed->setProperty(RevertedProperty, true);
}

QTableWidget* Grid::table() const { return table_; }

bool Grid::valid(int r, int c) const { return r >= 0 && c >= 0 && r < rows() && c < cols(); }
bool Grid::validCol(int c) const { return c >= 0 && c < cols(); }

QTableWidgetItem* Grid::item(int r, int c) const { return valid(r, c) ? table_->item(r, c) : nullptr; }

QTableWidgetItem* Grid::ensureItem(int r, int c) {
    if (!valid(r, c))
        return nullptr;
    QTableWidgetItem* it = table_->item(r, c);
    if (!it) {
        PlainRow& row = plain_[size_t(r)];
        row.items = true;
        it = new QTableWidgetItem(row.takeText(c));
        if (c < row.tags.size() && !row.tags[c].isEmpty())
            it->setData(TagRole, std::exchange(row.tags[c], QString()));
        table_->setItem(r, c, it);
    }
    return it;
}

QString Grid::plainText(int r, int c) const {
    if (r < 0 || size_t(r) >= plain_.size())
        return QString();
    return plain_[size_t(r)].text(c);
}

QString Grid::PlainRow::text(int c) const { return view(c).toString(); }

QStringView Grid::PlainRow::view(int c) const {
    if (c < 0 || size_t(c) >= ends.size())
        return {};
    const int start = c ? ends[size_t(c) - 1] : 0;
    return QStringView(chars.constData() + start, ends[size_t(c)] - start);
}

void Grid::PlainRow::setText(int c, const QString& text) {
    const size_t n = ends.size();
    if (size_t(c) >= n) {
        if (text.isEmpty())
            return;
        const int end = n ? ends.back() : 0;
        ends.resize(size_t(c) + 1, end);
        chars.append(text);
        ends.back() = end + int(text.size());
        return;
    }
    const int start = c ? ends[size_t(c) - 1] : 0;
    const int old = ends[size_t(c)] - start;
    chars.replace(start, old, text);
    const int delta = int(text.size()) - old;
    for (size_t k = size_t(c); k < n; ++k)
        ends[k] += delta;
}

QString Grid::PlainRow::takeText(int c) {
    QString t = text(c);
    setText(c, QString());
    return t;
}

void Grid::PlainRow::truncate(int cols) {
    if (ends.size() > size_t(cols)) {
        ends.resize(size_t(cols));
        chars.truncate(cols ? ends.back() : 0);
    }
    if (tags.size() > cols)
        tags.resize(cols);
}

// ---- size

int Grid::rows() const { return table_->rowCount(); }
int Grid::cols() const { return table_->columnCount(); }

void Grid::setRows(int n) {
    table_->setRowCount(std::max(n, 1));
    plain_.resize(size_t(rows()));
    sortedCol_ = -1;
}

void Grid::setCols(int n) {
    n = std::max(n, 1);
    const int old = cols();
    table_->setColumnCount(n);
    columns_.resize(size_t(n));
    if (n < old)
        for (PlainRow& row : plain_)
            row.truncate(n);
    for (int c = old; c < n; ++c) {
        columns_[size_t(c)] = Column{};
        table_->setColumnHidden(c, false);
    }
}

int Grid::addRow() {
    const int r = rows();
    table_->insertRow(r);
    plain_.emplace_back();
    return r;
}

void Grid::insertRow(int at) {
    at = std::clamp(at, 1, rows());
    table_->insertRow(at);
    plain_.insert(plain_.begin() + at, PlainRow());
}

void Grid::removeRow(int r) {
    if (r >= 1 && r < rows()) {
        table_->removeRow(r);
        plain_.erase(plain_.begin() + r);
    }
}

void Grid::clearRows() {
    table_->setRowCount(1);
    plain_.resize(1);
    sortedCol_ = -1;
}

// ---- content

QString Grid::cellText(int r, int c) const {
    const QTableWidgetItem* it = item(r, c);
    if (it)
        return it->data(Qt::EditRole).toString();
    return valid(r, c) ? plainText(r, c) : QString();
}

void Grid::setCellText(int r, int c, const QString& text) {
    if (!valid(r, c))
        return;
    if (QTableWidgetItem* it = table_->item(r, c)) {
        it->setData(Qt::EditRole, text);
        return;
    }
    // The header row keeps items: it is one row, and callers read it there.
    if (r == 0) {
        plain_[0].items = true;
        table_->setItem(r, c, new QTableWidgetItem(text));
        return;
    }
    plain_[size_t(r)].setText(c, text);
    table_->viewport()->update();
}

void Grid::setRowTexts(int r, QStringList texts, int first) { writeRow(r, texts, first); }

void Grid::setRowViews(int r, const QList<QStringView>& texts, int first) { writeRow(r, texts, first); }

template <class Texts>
void Grid::writeRow(int r, const Texts& texts, int first) {
    if (r < 0 || r >= rows() || first < 0 || first >= cols())
        return;
    const int count = int(std::min<qsizetype>(texts.size(), cols() - first));
    if (r == 0) {
        for (int i = 0; i < count; ++i)
            setCellText(r, first + i, ownText(texts[i]));
        return;
    }
    PlainRow& row = plain_[size_t(r)];
    if (first == 0 && row.ends.empty() && !row.items) {
        // A new row of the list: its texts appended in one go.
        qsizetype length = 0;
        for (int i = 0; i < count; ++i)
            length += texts[i].size();
        row.chars.reserve(length);
        row.ends.reserve(size_t(count));
        for (int i = 0; i < count; ++i) {
            row.chars.append(texts[i]);
            row.ends.push_back(int(row.chars.size()));
        }
    } else {
        for (int i = 0; i < count; ++i) {
            const int c = first + i;
            if (QTableWidgetItem* it = row.items ? table_->item(r, c) : nullptr)
                it->setData(Qt::EditRole, ownText(texts[i]));
            else
                row.setText(c, ownText(texts[i]));
        }
    }
    table_->viewport()->update();
}

QString Grid::displayText(int r, int c) const {
    if (r == 0)
        return cellText(r, c);
    return brokenBefore(formatted(cellText(r, c), columnDecimals(c)), columnBreakBefore(c));
}

QString Grid::cellTag(int r, int c) const {
    if (const QTableWidgetItem* it = item(r, c))
        return it->data(TagRole).toString();
    if (!valid(r, c))
        return QString();
    const QStringList& tags = plain_[size_t(r)].tags;
    return c < tags.size() ? tags[c] : QString();
}

void Grid::setCellTag(int r, int c, const QString& tag) {
    if (!valid(r, c))
        return;
    if (r == 0 || table_->item(r, c)) {
        ensureItem(r, c)->setData(TagRole, tag);
        return;
    }
    QStringList& tags = plain_[size_t(r)].tags;
    if (tags.size() <= c && tag.isEmpty())
        return;
    // Tags are few (the ids of a fixed column): no room for the others.
    if (tags.size() <= c)
        tags.resize(c + 1);
    tags[c] = tag;
}

void Grid::setColumnDecimals(int c, int decimals) {
    if (!validCol(c))
        return;
    columns_[size_t(c)].decimals = decimals < 0 ? -1 : decimals;
    table_->viewport()->update();
}

int Grid::columnDecimals(int c) const { return validCol(c) ? columns_[size_t(c)].decimals : -1; }

void Grid::setColumnBreakBefore(int c, QChar mark) {
    if (!validCol(c))
        return;
    columns_[size_t(c)].breakBefore = mark;
    table_->viewport()->update();
}

QChar Grid::columnBreakBefore(int c) const { return validCol(c) ? columns_[size_t(c)].breakBefore : QChar(); }

void Grid::setColumnEntryRule(int c, EntryRule rule) {
    if (validCol(c))
        columns_[size_t(c)].rule = std::move(rule);
}

void Grid::setCellEntryRule(int r, int c, EntryRule rule) {
    if (r < 1 || c < 1 || !valid(r, c))
        return;
    if (rule)
        ensureItem(r, c)->setData(EntryRuleRole, QVariant::fromValue(std::move(rule)));
    else if (QTableWidgetItem* it = item(r, c))
        it->setData(EntryRuleRole, QVariant());
}

Grid::EntryRule Grid::entryRule(int r, int c) const {
    if (!validCol(c))
        return {};
    if (const QTableWidgetItem* it = item(r, c))
        if (const QVariant own = it->data(EntryRuleRole); own.isValid())
            return own.value<EntryRule>();
    return columns_[size_t(c)].rule;
}

// ---- geometry

void Grid::setColumnWidth(int c, int px) {
    if (!validCol(c))
        return;
    if (px <= 0) {
        columns_[size_t(c)].hidden = true;
        table_->setColumnHidden(c, true);
        return;
    }
    columns_[size_t(c)].hidden = false;
    columns_[size_t(c)].width = px;
    table_->setColumnHidden(c, false);
    table_->setColumnWidth(c, px);
}

int Grid::columnWidth(int c) const {
    if (!validCol(c) || columns_[size_t(c)].hidden)
        return 0;
    return table_->columnWidth(c);
}

void Grid::setRowHeight(int r, int px) {
    if (r >= 0 && r < rows())
        table_->setRowHeight(r, std::max(px, 1));
}

int Grid::rowHeight(int r) const { return (r >= 0 && r < rows()) ? table_->rowHeight(r) : 0; }

void Grid::setRowHidden(int r, bool hidden) {
    if (r >= 0 && r < rows())
        table_->setRowHidden(r, hidden);
}

bool Grid::isRowHidden(int r) const { return r >= 0 && r < rows() && table_->isRowHidden(r); }

void Grid::mergeCells(int r, int c, int rowSpan, int colSpan) {
    if (!valid(r, c))
        return;
    rowSpan = std::clamp(rowSpan, 1, rows() - r);
    colSpan = std::clamp(colSpan, 1, cols() - c);
    const bool merged = table_->rowSpan(r, c) > 1 || table_->columnSpan(r, c) > 1;
    if (rowSpan == 1 && colSpan == 1 && !merged)
        return;
    table_->setSpan(r, c, rowSpan, colSpan);
    merged_ = true;
}

namespace {
// A cell's text sits three pixels in from each side and a pixel of grid
// line further (the view's text margin is the style's focus margin and 1).
int textMargin(const QTableWidget* t) {
    return 2 * (t->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, t) + 1) + (t->showGrid() ? 1 : 0);
}

// Widths of texts summed from their characters' advances, each measured
// once: a list of 100,000 rows is measured in milliseconds, where measuring
// every text takes seconds. Kerning only narrows a text, so the sum never
// falls short.
class AdvanceCache {
public:
    explicit AdvanceCache(const QFont& font) : metrics_(font) {}
    qreal width(QStringView text) {
        qreal w = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar ch = text[i];
            if (ch.isHighSurrogate() && i + 1 < text.size()) {
                w += metrics_.horizontalAdvance(text.mid(i, 2).toString());
                ++i;
                continue;
            }
            float& a = advance(ch.unicode());
            if (a < 0)
                a = float(metrics_.horizontalAdvance(ch));
            w += a;
        }
        return w;
    }

private:
    // The table is kept in blocks of 256 characters, each made when a text
    // first needs it: a grid of a few rows, widened at every change, then
    // costs what its texts hold, not a table of every character.
    float& advance(char16_t ch) {
        auto& block = blocks_[ch >> 8];
        if (!block) {
            block = std::make_unique<std::array<float, 256>>();
            block->fill(-1.f);
        }
        return (*block)[ch & 0xff];
    }

    QFontMetricsF metrics_;
    std::array<std::unique_ptr<std::array<float, 256>>, 256> blocks_;
};
}  // namespace

void Grid::widenColumnsToTexts() {
    QFont boldFont = table_->font();
    boldFont.setBold(true);
    AdvanceCache plain(table_->font()), bold(boldFont);
    const int margin = textMargin(table_);
    const int n = rows();
    // Asked once a row, not once a cell: lists hold thousands of rows.
    std::vector<char> rowShown(static_cast<size_t>(n));
    for (int r = 0; r < n; ++r)
        rowShown[size_t(r)] = !table_->isRowHidden(r);
    // The texts of items and the numbers as shown are written here, the
    // buffers kept from cell to cell.
    QString stored, shown;
    // Row by row, every column's widest so far kept: each row's texts lie
    // together, so a list of many rows is read through once, not once a
    // column.
    const int nc = cols();
    std::vector<qreal> widest(static_cast<size_t>(nc), 0);
    for (int r = 0; r < n; ++r) {
        if (!rowShown[size_t(r)])
            continue;
        const PlainRow& row = plain_[size_t(r)];
        for (int c = 0; c < nc; ++c) {
            const Column& col = columns_[size_t(c)];
            if (col.hidden || (merged_ && table_->columnSpan(r, c) != 1))
                continue;
            const QTableWidgetItem* it = row.items ? table_->item(r, c) : nullptr;
            if (r > 0 && c > 0 && kindOf(it, c) == CellKind::Check)
                continue;
            // A plain cell is measured where its text lies, without a copy.
            QStringView text;
            if (it) {
                stored = it->data(Qt::EditRole).toString();
                text = stored;
            } else {
                text = row.view(c);
            }
            if (r > 0 && col.decimals >= 0 && formatNumber(text, col.decimals, shown))
                text = shown;
            if (text.isEmpty())
                continue;
            const bool heavy = r == 0 || (it && it->font().bold());
            AdvanceCache& font = heavy ? bold : plain;
            qreal& w = widest[size_t(c)];
            if (r > 0 && !col.breakBefore.isNull()) {
                // Each of its lines as it is shown.
                shown = brokenBefore(text.toString(), col.breakBefore);
                for (const QString& line : shown.split(QLatin1Char('\n')))
                    w = std::max(w, font.width(line));
                continue;
            }
            w = std::max(w, font.width(text));
        }
    }
    for (int c = 0; c < nc; ++c) {
        const qreal w = widest[size_t(c)];
        const int need = int(std::ceil(w)) + margin;
        if (!columns_[size_t(c)].hidden && w > 0 && need > table_->columnWidth(c))
            setColumnWidth(c, need);
    }
}

int Grid::widthForText(const QString& text, bool bold) const {
    QFont font = table_->font();
    font.setBold(bold);
    return int(std::ceil(QFontMetricsF(font).horizontalAdvance(text))) + textMargin(table_);
}

void Grid::heightenRowsToTexts() {
    QFont boldFont = table_->font();
    boldFont.setBold(true);
    const QFontMetrics plain(table_->font()), bold(boldFont);
    const int margin = textMargin(table_);
    for (int r = 0; r < rows(); ++r) {
        if (table_->isRowHidden(r))
            continue;
        int need = 0;
        for (int c = 0; c < cols(); ++c) {
            if (columns_[size_t(c)].hidden || table_->rowSpan(r, c) != 1 || table_->columnSpan(r, c) != 1)
                continue;
            if (r > 0 && c > 0 && cellKind(r, c) == CellKind::Check)
                continue;
            const QString text = displayText(r, c);
            if (text.isEmpty())
                continue;
            const QTableWidgetItem* it = table_->item(r, c);
            const QFontMetrics& fm = r == 0 || (it && it->font().bold()) ? bold : plain;
            const QRect box(0, 0, std::max(1, table_->columnWidth(c) - margin), 100000);
            need = std::max(need, fm.boundingRect(box, Qt::AlignLeft | Qt::TextWordWrap, text).height() + 1);
        }
        if (need > table_->rowHeight(r))
            table_->setRowHeight(r, need);
    }
}

// ---- colours

void Grid::setCellBackColor(int r, int c, const QColor& color) {
    if (QTableWidgetItem* it = ensureItem(r, c))
        it->setData(Qt::BackgroundRole, color.isValid() ? QVariant(QBrush(color)) : QVariant());
}

void Grid::setCellForeColor(int r, int c, const QColor& color) {
    if (QTableWidgetItem* it = ensureItem(r, c))
        it->setData(Qt::ForegroundRole, color.isValid() ? QVariant(QBrush(color)) : QVariant());
}

QColor Grid::cellBackColor(int r, int c) const {
    const QTableWidgetItem* it = item(r, c);
    const QVariant v = it ? it->data(Qt::BackgroundRole) : QVariant();
    return v.isValid() ? v.value<QBrush>().color() : QColor();
}

QColor Grid::cellForeColor(int r, int c) const {
    const QTableWidgetItem* it = item(r, c);
    const QVariant v = it ? it->data(Qt::ForegroundRole) : QVariant();
    return v.isValid() ? v.value<QBrush>().color() : QColor();
}

void Grid::setCellBold(int r, int c, bool bold) {
    if (QTableWidgetItem* it = ensureItem(r, c)) {
        QFont f = it->font();
        f.setBold(bold);
        it->setFont(f);
    }
}

void Grid::setFixedBackColor(const QColor& color) {
    fixedBack_ = color.isValid() ? color : palette().color(QPalette::Button);
    table_->viewport()->update();
}

QColor Grid::fixedBackColor() const { return fixedBack_; }

// ---- locking

void Grid::setCellLocked(int r, int c, bool locked) {
    if (QTableWidgetItem* it = ensureItem(r, c))
        it->setData(LockedRole, locked ? QVariant(true) : QVariant());
}

bool Grid::isCellLocked(int r, int c) const {
    const QTableWidgetItem* it = item(r, c);
    return it && it->data(LockedRole).toBool();
}

void Grid::setColumnMaxLength(int c, int length) {
    if (validCol(c))
        columns_[size_t(c)].maxLength = std::max(length, 0);
}

int Grid::columnMaxLength(int c) const { return validCol(c) ? columns_[size_t(c)].maxLength : 0; }

void Grid::setColumnLocked(int c, bool locked) {
    if (validCol(c))
        columns_[size_t(c)].locked = locked;
}

bool Grid::isColumnLocked(int c) const { return validCol(c) && columns_[size_t(c)].locked; }

bool Grid::isCellEditable(int r, int c) const {
    return valid(r, c) && r >= 1 && c >= 1 && !isColumnLocked(c) && !isCellLocked(r, c);
}

// ---- kinds and lists

bool Grid::hasOwnKind(int r, int c) const {
    const QTableWidgetItem* it = item(r, c);
    return it && it->data(KindRole).isValid();
}

void Grid::setColumnKind(int c, CellKind kind) {
    if (validCol(c))
        columns_[size_t(c)].kind = kind;
}

void Grid::setColumnCombo(int c, const QStringList& items, bool listOnly) {
    if (!validCol(c))
        return;
    Column& col = columns_[size_t(c)];
    col.kind = CellKind::Combo;
    col.items = items;
    col.listOnly = listOnly;
}

void Grid::setCellKind(int r, int c, CellKind kind) {
    if (QTableWidgetItem* it = ensureItem(r, c))
        it->setData(KindRole, int(kind));
}

void Grid::setCellCombo(int r, int c, const QStringList& items, bool listOnly) {
    if (QTableWidgetItem* it = ensureItem(r, c)) {
        it->setData(KindRole, int(CellKind::Combo));
        it->setData(ItemsRole, items);
        it->setData(ListOnlyRole, listOnly);
    }
}

void Grid::clearCellKind(int r, int c) {
    if (QTableWidgetItem* it = item(r, c)) {
        it->setData(KindRole, QVariant());
        it->setData(ItemsRole, QVariant());
        it->setData(ListOnlyRole, QVariant());
    }
}

bool Grid::isCellChecked(int r, int c) const {
    if (cellKind(r, c) != CellKind::Check)
        return false;
    const QString text = cellText(r, c).trimmed();
    return !text.isEmpty() && text != QLatin1String("0");
}

bool Grid::toggleCheck(int r, int c) {
    if (cellKind(r, c) != CellKind::Check || !isCellEditable(r, c))
        return false;
    setCellText(r, c, isCellChecked(r, c) ? QStringLiteral("0") : QStringLiteral("1"));
    emit cellChanged(r, c);
    return true;
}

Grid::CellKind Grid::columnKind(int c) const { return validCol(c) ? columns_[size_t(c)].kind : CellKind::Text; }

Grid::CellKind Grid::cellKind(int r, int c) const { return kindOf(item(r, c), c); }

Grid::CellKind Grid::kindOf(const QTableWidgetItem* it, int c) const {
    if (it) {
        const QVariant own = it->data(KindRole);
        if (own.isValid())
            return CellKind(own.toInt());
    }
    return columnKind(c);
}

QStringList Grid::comboItems(int r, int c) const {
    if (hasOwnKind(r, c))
        return item(r, c)->data(ItemsRole).toStringList();
    return validCol(c) ? columns_[size_t(c)].items : QStringList();
}

void Grid::setComboItems(int r, int c, const QStringList& items) {
    if (hasOwnKind(r, c))
        item(r, c)->setData(ItemsRole, items);
    else if (validCol(c))
        columns_[size_t(c)].items = items;
}

void Grid::addComboItem(int r, int c, const QString& text) {
    QStringList items = comboItems(r, c);
    items << text;
    setComboItems(r, c, items);
}

void Grid::clearComboItems(int r, int c) { setComboItems(r, c, {}); }

bool Grid::comboListOnly(int r, int c) const {
    if (hasOwnKind(r, c))
        return item(r, c)->data(ListOnlyRole).toBool();
    return validCol(c) && columns_[size_t(c)].listOnly;
}

void Grid::setComboListOnly(int r, int c, bool listOnly) {
    if (hasOwnKind(r, c))
        item(r, c)->setData(ListOnlyRole, listOnly);
    else if (validCol(c))
        columns_[size_t(c)].listOnly = listOnly;
}

// ---- sorting and grid lines

QList<int> Grid::sortRows(int c, bool descending) {
    const int n = rows();
    QList<int> from(n);
    std::iota(from.begin(), from.end(), 0);
    if (!validCol(c) || n <= 2)
        return from;
    commitEditor();
    std::vector<QString> keys(static_cast<size_t>(n));
    std::vector<double> numbers(static_cast<size_t>(n));
    std::vector<qint64> days(static_cast<size_t>(n));
    bool allNumbers = true, allDates = true, any = false;
    for (int r = 1; r < n; ++r) {
        QString& key = keys[size_t(r)];
        key = cellText(r, c).trimmed();
        if (key.isEmpty())
            continue;
        any = true;
        if (allNumbers) {
            bool ok = false;
            numbers[size_t(r)] = key.toDouble(&ok);
            allNumbers = ok && std::isfinite(numbers[size_t(r)]);
        }
        if (allDates) {
            const QDate d = parseDate(key);
            allDates = d.isValid();
            days[size_t(r)] = d.toJulianDay();
        }
    }
    allNumbers = allNumbers && any;
    allDates = allDates && any;
    auto less = [&](int a, int b) {
        const QString& x = keys[size_t(a)];
        const QString& y = keys[size_t(b)];
        if (x.isEmpty() || y.isEmpty())
            return x.isEmpty() && !y.isEmpty();
        if (allNumbers)
            return numbers[size_t(a)] < numbers[size_t(b)];
        if (allDates)
            return days[size_t(a)] < days[size_t(b)];
        return x.localeAwareCompare(y) < 0;
    };
    std::stable_sort(from.begin() + 1, from.end(), [&](int a, int b) { return descending ? less(b, a) : less(a, b); });

    const int cols = this->cols();
    std::vector<PlainRow> plain(static_cast<size_t>(n));
    std::vector<std::vector<QTableWidgetItem*>> items(static_cast<size_t>(n));
    std::vector<char> hidden(static_cast<size_t>(n));
    for (int r = 1; r < n; ++r) {
        plain[size_t(r)] = std::move(plain_[size_t(r)]);
        hidden[size_t(r)] = table_->isRowHidden(r);
        for (int k = 0; k < cols; ++k)
            if (table_->item(r, k)) {
                items[size_t(r)].resize(size_t(cols));
                items[size_t(r)][size_t(k)] = table_->takeItem(r, k);
            }
    }
    for (int r = 1; r < n; ++r) {
        const size_t src = size_t(from[r]);
        plain_[size_t(r)] = std::move(plain[src]);
        for (size_t k = 0; k < items[src].size(); ++k)
            if (items[src][k])
                table_->setItem(r, int(k), items[src][k]);
        if (bool(hidden[src]) != table_->isRowHidden(r))
            table_->setRowHidden(r, hidden[src]);
    }
    table_->viewport()->update();
    return from;
}

void Grid::sortByUser(int c) {
    const bool descending = sortedCol_ == c && !sortedDescending_;
    const QList<int> from = sortRows(c, descending);
    sortedCol_ = c;
    sortedDescending_ = descending;
    emit rowsSorted(c, descending, from);
}

void Grid::setUserSort(bool on) { userSort_ = on; }
bool Grid::userSort() const { return userSort_; }

void Grid::setGridColor(const QColor& color) {
    gridColor_ = color;
    auto* style = dynamic_cast<GridLineStyle*>(table_->style());
    if (!style) {
        style = new GridLineStyle;
        style->setParent(this);
        table_->setStyle(style);
    }
    style->color = color;
    table_->viewport()->update();
}

QColor Grid::gridColor() const { return gridColor_; }

// ---- current cell and editing

int Grid::currentRow() const { return table_->currentRow(); }
int Grid::currentCol() const { return table_->currentColumn(); }

void Grid::setCurrentCell(int r, int c) {
    if (valid(r, c))
        table_->setCurrentCell(r, c);
}

void Grid::focusCell(int r, int c) {
    if (!valid(r, c))
        return;
    setCurrentCell(r, c);
    table_->setFocus(Qt::OtherFocusReason);
}

bool Grid::editCell(int r, int c) {
    if (!isCellEditable(r, c))
        return false;
    setCurrentCell(r, c);
    return table_->openEditor(table_->model()->index(r, c));
}

bool Grid::commitEditor() { return delegate_->commitOpen(); }

bool Grid::commitForSave() {
    delegate_->commitOpen();
    return notes_->tellNow();
}

bool Grid::refusalWaiting() const { return notes_->refusalWaiting(); }

void Grid::tellLater(const QString& text) {
    if (!destroying_)
        notes_->add(text);
}

void Grid::refuse(const QString& message) {
    if (!destroying_)
        notes_->add(message, true);
}

void Grid::setEnterMovesRight(bool on) { enterMovesRight_ = on; }
bool Grid::enterMovesRight() const { return enterMovesRight_; }

// A cell editor's list is a window of its own whose parent chain still
// leads to the editor, so the chain is followed across windows.
bool Grid::isWithin(const QWidget* w) const {
    for (; w; w = w->parentWidget())
        if (w == this)
            return true;
    return false;
}

bool Grid::hasFocusWithin() const { return isWithin(QApplication::focusWidget()); }

void Grid::moveRight() {
    int r = currentRow(), c = currentCol();
    if (r < 0 || c < 0)
        return;
    for (;;) {
        if (++c >= cols()) {
            if (r + 1 >= rows())
                return;
            ++r;
            c = 0;
            continue;
        }
        if (r >= 1 && c >= 1 && columnWidth(c) > 0 && !isRowHidden(r))
            break;
    }
    setCurrentCell(r, c);
}

QWidget* Grid::editor() const { return delegate_->editor(); }

// ---- printing

void Grid::setPrintTitle(const QString& title) { printTitle_ = title; }
QString Grid::printTitle() const { return printTitle_; }
void Grid::setPrintTitleFont(const QFont& font) { printTitleFont_ = font; }
QFont Grid::printTitleFont() const { return printTitleFont_.value_or(QFont()); }

QPrinter& Grid::printer() {
    if (!printer_)
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *printer_;
}

void Grid::printGrid(const QString& title) {
    const QString t = title.isEmpty() ? printTitle_ : title;
    QPrintPreviewDialog dialog(&printer(), this);
    dialog.setWindowTitle(t);
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this,
            [this, t](QPrinter* p) { paintPages(*p, t); });
    ui::execPrintPreview(dialog);
}

void Grid::pageSetup() {
    QPageSetupDialog dialog(&printer(), this);
    ui::execDialog(dialog);
}

void Grid::print() {
    QPrintDialog dialog(&printer(), this);
    if (ui::execDialog(dialog) == QDialog::Accepted)
        paintPages(printer(), printTitle_);
}

namespace {

// The fonts of a printed list, in page pixels (1/96 inch). Without hinting a
// text's width grows in step with the scale the page is painted at, so what
// was measured to fit still fits on paper.
QFont printFont(QFont font, int pixelSize, bool bold) {
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// A printed cell's text sits this far in from each side of its lines, and a
// column wider than this many pixels on paper wraps its longer texts (unless
// it is wider on screen).
constexpr double kPrintPadding = 3;
constexpr double kPrintWrapWidth = 200;

QStringList breakIntoLines(const QString& text, const QFont& font, const QPaintDevice* device, double width,
                           const QFontMetricsF& metrics) {
    QStringList lines;
    for (QString paragraph : text.split(u'\n')) {
        paragraph.remove(u'\r');
        if (metrics.horizontalAdvance(paragraph) <= width) {
            lines << paragraph;
            continue;
        }
        QTextLayout layout(paragraph, font, device);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            lines << paragraph.mid(line.textStart(), line.textLength());
        }
        layout.endLayout();
    }
    return lines;
}

}  // namespace

Grid::PrintLayout Grid::printLayout(const QPrinter& printer, const QString& title) const {
    PrintLayout out;
    out.title = title;
    const QPaintDevice* device = &printer;
    out.font = printFont(table_->font(), 12, false);
    out.headerFont = printFont(table_->font(), 12, true);
    out.titleFont = out.headerFont;
    out.titleFont.setPixelSize(18);
    if (printTitleFont_) {
        out.titleFont = *printTitleFont_;
        // A size in points becomes the same size on paper.
        if (out.titleFont.pointSizeF() > 0)
            out.titleFont.setPixelSize(qRound(out.titleFont.pointSizeF() * 96.0 / 72.0));
    }
    const QFontMetricsF plain(out.font, device), bold(out.headerFont, device);

    // Each shown column as wide as its widest text on one line, up to the
    // wrap width (or its width on screen when that is more); a column
    // without any text keeps its width on screen.
    std::vector<int> shown;
    for (int c = 0; c < cols(); ++c)
        if (columnWidth(c) > 0)
            shown.push_back(c);
    std::vector<double> widths;
    for (int c : shown) {
        double widest = 0;
        for (int r = 0; r < rows(); ++r) {
            if (table_->isRowHidden(r) || table_->columnSpan(r, c) != 1)
                continue;
            const QFontMetricsF& m = r == 0 ? bold : plain;
            for (const QString& paragraph : displayText(r, c).split(u'\n'))
                widest = std::max(widest, m.horizontalAdvance(paragraph));
        }
        const double screen = columnWidth(c);
        const double need = std::ceil(widest + 2 * kPrintPadding + 1);
        widths.push_back(widest <= 0 ? screen : std::min(need, std::max(kPrintWrapWidth, screen)));
    }
    const double tableWidth = std::accumulate(widths.begin(), widths.end(), 0.0);

    const QRect paper = printer.pageLayout().paintRectPixels(printer.resolution());
    out.scale = printer.resolution() / 96.0;
    if (tableWidth > 0 && tableWidth * out.scale > paper.width())
        out.scale = paper.width() / tableWidth;
    out.pageSize = QSizeF(paper.width() / out.scale, paper.height() / out.scale);
    const double titleHeight =
        title.isEmpty() ? 0 : std::max(32.0, QFontMetricsF(out.titleFont, device).height() + 8);
    const double lineHeight = std::max(plain.height(), bold.height());

    auto layRow = [&](int r, double y, PrintedPage& page) {
        const QFontMetricsF& m = r == 0 ? bold : plain;
        std::vector<PrintedCell> cells;
        double x = 0, height = std::max(table_->rowHeight(r), 18);
        for (size_t i = 0; i < shown.size();) {
            const int c = shown[i];
            // A merged cell is laid out once, over the shown columns it covers.
            const int last = c + std::max(table_->columnSpan(r, c), 1);
            double w = 0;
            for (; i < shown.size() && shown[i] < last; ++i)
                w += widths[i];
            PrintedCell cell{r, c, QRectF(x, y, w, 0), {}};
            const QString text = displayText(r, c);
            if (!text.isEmpty())
                cell.lines = breakIntoLines(text, r == 0 ? out.headerFont : out.font, device,
                                            std::max(1.0, w - 2 * kPrintPadding), m);
            height = std::max(height, cell.lines.size() * lineHeight + 4);
            cells.push_back(std::move(cell));
            x += w;
        }
        for (PrintedCell& cell : cells) {
            cell.rect.setHeight(height);
            page.cells.push_back(std::move(cell));
        }
        return height;
    };

    auto startPage = [&]() {
        out.pages.emplace_back();
        out.pages.back().titleHeight = titleHeight;
        return titleHeight + layRow(0, titleHeight, out.pages.back());
    };
    double y = startPage();
    int rowsOnPage = 0;
    for (int r = 1; r < rows(); ++r) {
        if (table_->isRowHidden(r))
            continue;
        PrintedPage row;
        const double h = layRow(r, 0, row);
        if (y + h > out.pageSize.height() && rowsOnPage > 0) {
            y = startPage();
            rowsOnPage = 0;
        }
        ++rowsOnPage;
        for (PrintedCell& cell : row.cells) {
            cell.rect.translate(0, y);
            out.pages.back().cells.push_back(std::move(cell));
        }
        y += h;
    }
    return out;
}

int Grid::paintPages(QPrinter& printer, const QString& title) const {
    const PrintLayout layout = printLayout(printer, title);
    QPainter p;
    if (!p.begin(&printer))
        return 0;
    p.scale(layout.scale, layout.scale);
    const double lineHeight =
        std::max(QFontMetricsF(layout.font, &printer).height(), QFontMetricsF(layout.headerFont, &printer).height());
    for (size_t n = 0; n < layout.pages.size(); ++n) {
        if (n > 0)
            printer.newPage();
        const PrintedPage& page = layout.pages[n];
        if (page.titleHeight > 0) {
            p.setFont(layout.titleFont);
            p.setPen(Qt::black);
            p.drawText(QRectF(0, 0, layout.pageSize.width(), page.titleHeight), Qt::AlignCenter, layout.title);
        }
        for (const PrintedCell& cell : page.cells) {
            if (cell.row == 0 || cell.col == 0)
                p.fillRect(cell.rect, fixedBack_);
            const QColor back = cellBackColor(cell.row, cell.col);
            if (back.isValid())
                p.fillRect(cell.rect, back);
            p.setPen(Qt::black);
            p.drawRect(cell.rect);
            const QColor fore = cellForeColor(cell.row, cell.col);
            p.setPen(fore.isValid() ? fore : QColor(Qt::black));
            p.setFont(cell.row == 0 ? layout.headerFont : layout.font);
            // The lines were broken to fit: nothing of them may be clipped.
            double y = cell.rect.top() + (cell.rect.height() - cell.lines.size() * lineHeight) / 2;
            for (const QString& line : cell.lines) {
                p.drawText(QRectF(cell.rect.left() + kPrintPadding, y, cell.rect.width() - 2 * kPrintPadding, lineHeight),
                           Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine | Qt::TextDontClip, line);
                y += lineHeight;
            }
        }
    }
    p.end();
    return int(layout.pages.size());
}

}  // namespace platform
