#include "platform/ui/datepicker.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

namespace platform::ui {

namespace {

bool plainKey(const QKeyEvent* e) { return !(e->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)); }

bool isSeparator(const QKeyEvent* e) {
    const QString t = e->text();
    return plainKey(e) && (t == u"-" || t == u"/" || t == u".");
}

bool isDigit(const QKeyEvent* e) { return plainKey(e) && e->text().size() == 1 && e->text().at(0).isDigit(); }

}  // namespace

DatePicker::DatePicker(QWidget* parent) : QDateEdit(parent) {
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    setCalendarPopup(true);
    // Clicks land on the edit's own line edit, not on the picker.
    lineEdit()->installEventFilter(this);
}

bool DatePicker::showsBlank() const { return !specialValueText().isEmpty() && date() == minimumDate(); }

void DatePicker::selectCurrentPart() {
    const int part = currentSectionIndex();
    if (!showsBlank() && part >= 0 && part < sectionCount())
        setSelectedSection(sectionAt(part));
}

void DatePicker::nextPart() {
    const int part = currentSectionIndex();
    // On the last part the edit's own step would leave the picker.
    if (!showsBlank() && part >= 0 && part + 1 < sectionCount())
        focusNextPrevChild(true);
}

bool DatePicker::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lineEdit()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
                break;
            // The line edit places the cursor and the edit takes the part
            // under it as its current one; then that part is selected whole.
            movedOnByItself_ = false;
            lineEdit()->event(event);
            selectCurrentPart();
            return true;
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

void DatePicker::keyPressEvent(QKeyEvent* event) {
    if (isSeparator(event)) {
        event->accept();
        if (movedOnByItself_)
            movedOnByItself_ = false;
        else
            nextPart();
        return;
    }
    movedOnByItself_ = false;
    const bool digit = isDigit(event);
    if (digit && showsBlank() && !isReadOnly()) {
        setDate(QDate::currentDate());
        setSelectedSection(sectionAt(0));
    }
    const int before = currentSectionIndex();
    QDateEdit::keyPressEvent(event);
    movedOnByItself_ = digit && currentSectionIndex() > before;
}

void DatePicker::focusInEvent(QFocusEvent* event) {
    movedOnByItself_ = false;
    QDateEdit::focusInEvent(event);
}

void DatePicker::focusOutEvent(QFocusEvent* event) {
    movedOnByItself_ = false;
    QDateEdit::focusOutEvent(event);
}

}  // namespace platform::ui
