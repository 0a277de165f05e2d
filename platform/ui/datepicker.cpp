#include "platform/ui/datepicker.h"

#include "platform/ui/deferredmessages.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QStyleOptionFrame>
#include <QStylePainter>
#include <QSignalBlocker>
#include <QValidator>
#include <algorithm>

namespace platform::ui {

namespace {

constexpr int Year = 0, Day = 2;

bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Full-width digits and separators, as a Chinese input method types them,
// mean what their ASCII forms mean.
QChar plainForm(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'０' && u <= u'９')
        return QChar(u'0' + (u - u'０'));
    switch (u) {
    case u'－': return u'-';
    case u'／': return u'/';
    case u'．':
    case u'。': return u'.';
    default: return c;
    }
}

bool isSeparator(QChar c) { return c == u'-' || c == u'/' || c == u'.'; }

// A part that can take no further digit: the year at four, a month or a day
// at two or once no month (day) begins with its digit.
bool isFull(int part, const QString& text) {
    if (part == Year)
        return text.size() >= 4;
    const QChar last = part == 1 ? u'1' : u'3';
    return text.size() >= 2 || (text.size() == 1 && isAsciiDigit(text[0]) && text[0] > last);
}

bool isModifierKey(int key) {
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
        return true;
    default:
        return false;
    }
}

// Keys that act on the date the picker holds (Enter, the steps, the
// calendar, shortcuts): the entry ends before them.
bool endsEntry(const QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_F4:
        return true;
    default:
        return (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) &&
               !isModifierKey(e->key());
    }
}

QString quoted(const QString& text) { return QStringLiteral("“") + text + QStringLiteral("”"); }

const QString kHowToType = QStringLiteral("请按年-月-日填写，如2024-01-10。");

}  // namespace

DatePicker::DatePicker(QWidget* parent) : QDateEdit(parent), messages_(new DeferredMessages(this)) {
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    setCalendarPopup(true);
    // Clicks land on the edit's own line edit, not on the picker.
    lineEdit()->installEventFilter(this);
    // A date the program sets replaces what was being typed.
    connect(this, &QDateTimeEdit::dateTimeChanged, this, [this] {
        if (!holding_)
            entry_.reset();
    });
}

void DatePicker::setRefusalHandler(std::function<void(const QString&)> handler) {
    refusalHandler_ = std::move(handler);
}

void DatePicker::showLocked(bool locked) {
    // A date that is shown and not changed here looks like the read-only
    // boxes beside it: no part marked for typing, and (below) no arrow.
    if (locked)
        lineEdit()->deselect();
    update();
}

bool DatePicker::showsBlank() const { return !specialValueText().isEmpty() && date() == minimumDate(); }

void DatePicker::selectCurrentPart() {
    const int part = currentSectionIndex();
    if (!showsBlank() && part >= 0 && part < sectionCount())
        setSelectedSection(sectionAt(part));
}

// ---- the entry

DatePicker::Entry& DatePicker::entry() {
    if (entry_)
        return *entry_;
    Entry en;
    en.before = date();
    en.blank = showsBlank();
    if (!en.blank) {
        const QStringList shown = date().toString(QStringLiteral("yyyy-MM-dd")).split(u'-');
        std::copy_n(shown.begin(), 3, en.parts.begin());
        en.reached = Day;
        // The part selected (all of the text, after Enter: from the year),
        // else the one the cursor is in.
        const QLineEdit* le = lineEdit();
        en.part = le->hasSelectedText() ? int(le->text().left(le->selectionStart()).count(u'-'))
                                        : currentSectionIndex();
        en.part = std::clamp(en.part, Year, Day);
    }
    entry_ = en;
    return *entry_;
}

void DatePicker::toPart(int part) {
    Entry& en = entry();
    en.part = std::clamp(part, Year, Day);
    en.reached = std::max(en.reached, en.part);
    en.fresh = true;
    en.movedOn = false;
}

void DatePicker::typeText(const QString& text) {
    for (const QChar typed : text) {
        const QChar c = plainForm(typed);
        if (isSeparator(c)) {
            // A blank has no part to move past.
            if (!entry_ && showsBlank())
                continue;
            Entry& en = entry();
            if (en.movedOn)
                en.movedOn = false;
            else if (en.part < Day)
                toPart(en.part + 1);
            continue;
        }
        Entry& en = entry();
        QString& part = en.parts[size_t(en.part)];
        if (en.fresh)
            part.clear();
        part += c;
        en.fresh = false;
        en.movedOn = false;
        if (en.part < Day && isAsciiDigit(c) && isFull(en.part, part)) {
            toPart(en.part + 1);
            en.movedOn = true;
        }
    }
    follow();
}

void DatePicker::erase(bool backwards) {
    Entry& en = entry();
    QString& part = en.parts[size_t(en.part)];
    if (en.fresh && !part.isEmpty())
        part.clear();
    else if (backwards && !part.isEmpty())
        part.chop(1);
    else if (backwards && en.part > Year)
        --en.part;
    en.fresh = false;
    en.movedOn = false;
    follow();
}

bool DatePicker::typeKey(const QKeyEvent* e) {
    if (e->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier))
        return false;
    switch (e->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        erase(e->key() == Qt::Key_Backspace);
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
        if (!entry_)
            return false;
        switch (e->key()) {
        case Qt::Key_Left: toPart(entry_->part - 1); break;
        case Qt::Key_Right: toPart(entry_->part + 1); break;
        case Qt::Key_Home: toPart(Year); break;
        default: toPart(entry_->blank ? entry_->reached : Day); break;
        }
        showEntry();
        return true;
    default:
        break;
    }
    const QString text = e->text();
    if (text.isEmpty() || std::any_of(text.begin(), text.end(), [](QChar c) { return !c.isPrint(); }))
        return false;
    typeText(text);
    return true;
}

// The parts joined as the picker shows them; start: where the part keys go
// to begins.
static QString joined(const std::array<QString, 3>& parts, int last, int current, int* start) {
    QString text;
    for (int i = Year; i <= last; ++i) {
        if (i > Year)
            text += u'-';
        if (i == current && start)
            *start = int(text.size());
        text += parts[size_t(i)];
    }
    return text;
}

QString DatePicker::entryText() const {
    const Entry& en = *entry_;
    QString text = joined(en.parts, en.blank ? en.reached : Day, en.part, nullptr);
    // A part on the blank that nothing was typed into is no part of it.
    while (en.blank && text.endsWith(u'-'))
        text.chop(1);
    return text;
}

std::optional<QDate> DatePicker::entryDate(QString* why) const {
    const Entry& en = *entry_;
    auto refusedWith = [&](const QString& message) -> std::optional<QDate> {
        if (why)
            *why = message;
        return std::nullopt;
    };
    auto refused = [&](const QString& reason) { return refusedWith(quoted(entryText()) + reason); };
    bool digits = true, whole = en.parts[Year].size() == 4;
    for (const QString& part : en.parts) {
        whole = whole && !part.isEmpty();
        digits = digits && std::all_of(part.begin(), part.end(), isAsciiDigit);
    }
    if (!digits)
        return refusedWith(notADateRefusal(entryText()));
    if (!whole)
        return refused(QStringLiteral("不是一个完整的日期，没有填入。") + kHowToType);
    const QDate d(en.parts[0].toInt(), en.parts[1].toInt(), en.parts[2].toInt());
    if (!d.isValid())
        return refusedWith(noSuchDateRefusal(entryText()));
    // On a picker with a blank its minimum is the blank, not a date.
    const QDate lowest = specialValueText().isEmpty() ? minimumDate() : minimumDate().addDays(1);
    if (d < lowest || d > maximumDate())
        return refused(QStringLiteral("不在能填的日期范围内（") + lowest.toString(QStringLiteral("yyyy-MM-dd")) +
                       QStringLiteral("至") + maximumDate().toString(QStringLiteral("yyyy-MM-dd")) +
                       QStringLiteral("），没有填入。"));
    return d;
}

void DatePicker::hold(const QDate& d) {
    if (date() == d)
        return;
    holding_ = true;
    setDate(d);
    holding_ = false;
}

void DatePicker::follow() {
    const std::optional<QDate> d = entryDate(nullptr);
    hold(d ? *d : entry_->before);
    // A handler of the change may have ended the entry (a box took the focus).
    if (entry_)
        showEntry();
}

// The keys as typed, which the edit's own text could not show (it holds
// back every key that would make an impossible date): the line edit's text
// is set past the edit's check of it.
static void setShownText(QLineEdit* le, const QString& text) {
    const QSignalBlocker block(le);
    const QPointer<const QValidator> check = le->validator();
    le->setValidator(nullptr);
    le->setText(text);
    le->setValidator(check);
}

void DatePicker::showEntry() {
    const Entry& en = *entry_;
    int start = 0;
    const QString text = joined(en.parts, en.blank ? en.reached : Day, en.part, &start);
    QLineEdit* le = lineEdit();
    setShownText(le, text);
    const int length = int(en.parts[size_t(en.part)].size());
    const QSignalBlocker block(le);
    if (en.fresh && length > 0)
        le->setSelection(start, length);
    else
        le->setCursorPosition(start + length);
}

void DatePicker::endEntry() {
    const int part = entry_->part;
    entry_.reset();
    setShownText(lineEdit(), showsBlank() ? specialValueText() : textFromDateTime(dateTime()));
    if (!showsBlank())
        setSelectedSection(sectionAt(part));
}

void DatePicker::refuse(const QString& message) {
    if (refusalHandler_)
        refusalHandler_(message);
    else
        messages_->add(message, true);
}

bool DatePicker::finishEntry() {
    if (!entry_)
        return true;
    const Entry en = *entry_;
    QString why;
    const std::optional<QDate> d = entryDate(&why);
    hold(d ? *d : en.before);
    if (entry_)
        endEntry();
    const bool nothingTyped =
        en.blank && std::all_of(en.parts.begin(), en.parts.end(), [](const QString& p) { return p.isEmpty(); });
    if (d || nothingTyped)
        return true;
    refuse(why);
    return false;
}

void DatePicker::dropEntry() {
    if (!entry_)
        return;
    hold(entry_->before);
    if (entry_)
        endEntry();
}

bool DatePicker::commitForSave() {
    const bool taken = finishEntry();
    if (refusalHandler_)
        return taken;
    return messages_->tellNow();
}

// ---- events

// What an input method commits is typed as keys are.
bool DatePicker::event(QEvent* event) {
    if (event->type() == QEvent::ReadOnlyChange)
        showLocked(isReadOnly());
    if (event->type() == QEvent::Paint && isReadOnly()) {
        // Drawn as a text box is: its panel, without the calendar's arrow.
        QStylePainter painter(this);
        QStyleOptionFrame panel;
        panel.initFrom(this);
        panel.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &panel, this);
        panel.midLineWidth = 0;
        panel.state |= QStyle::State_Sunken;
        painter.drawPrimitive(QStyle::PE_PanelLineEdit, panel);
        return true;
    }
    if (event->type() == QEvent::InputMethod && !isReadOnly()) {
        auto* e = static_cast<QInputMethodEvent*>(event);
        if (!e->commitString().isEmpty() && e->preeditString().isEmpty()) {
            typeText(e->commitString());
            e->accept();
            return true;
        }
    }
    return QDateEdit::event(event);
}

bool DatePicker::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lineEdit()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            auto* e = static_cast<QMouseEvent*>(event);
            if (e->button() != Qt::LeftButton)
                break;
            if (entry_) {
                // The part under the click in the text as typed.
                const QString text = lineEdit()->text();
                const int at = lineEdit()->cursorPositionAt(e->position().toPoint());
                toPart(int(text.left(at).count(u'-')));
                showEntry();
                return true;
            }
            // The line edit places the cursor and the edit takes the part
            // under it as its current one; then that part is selected whole.
            lineEdit()->event(event);
            selectCurrentPart();
            return true;
        }
        case QEvent::MouseMove:
            // Dragging would select across parts; a date picker keeps the part.
            if (static_cast<QMouseEvent*>(event)->buttons() & Qt::LeftButton)
                return true;
            break;
        default:
            break;
        }
    }
    return QDateEdit::eventFilter(watched, event);
}

bool DatePicker::focusNextPrevChild(bool next) {
    if (entry_) {
        const int to = entry_->part + (next ? 1 : -1);
        if (to >= Year && to <= Day) {
            toPart(to);
            showEntry();
            return true;
        }
        // From the first or the last part Tab leaves the picker.
        finishEntry();
        return QWidget::focusNextPrevChild(next);
    }
    return QDateEdit::focusNextPrevChild(next);
}

void DatePicker::keyPressEvent(QKeyEvent* event) {
    if (isReadOnly()) {
        QDateEdit::keyPressEvent(event);
        return;
    }
    if (typeKey(event)) {
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Escape && entry_) {
        // Taken: it goes no further, so the window does not close on it.
        dropEntry();
        event->accept();
        return;
    }
    if (endsEntry(event))
        finishEntry();
    QDateEdit::keyPressEvent(event);
}

// The arrows and the calendar act on the date held.
void DatePicker::mousePressEvent(QMouseEvent* event) {
    finishEntry();
    QDateEdit::mousePressEvent(event);
}

void DatePicker::wheelEvent(QWheelEvent* event) {
    finishEntry();
    QDateEdit::wheelEvent(event);
}

void DatePicker::focusOutEvent(QFocusEvent* event) {
    finishEntry();
    QDateEdit::focusOutEvent(event);
}

}  // namespace platform::ui
