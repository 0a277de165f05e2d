/*
 * Drives grids and other widgets with synthetic keys, clicks and input method events. There are
 * two routes: typeOnCell, pressEnter and clickCell send straight to the grid's editor, table or
 * viewport, while pressKeys, clickCellInWindow and clickInWindow go through the top-level window,
 * where Qt picks the receiving widget. Input method text goes to the application's focus object
 * instead. expectCellEntries runs a table of cases over the direct route. QtWarnings swaps in a
 * message handler that fills a mutex-guarded list, and puts the former handler back when it ends.
 */
#include "testsupport/gridkeys.h"

#include <QLineEdit>
#include <QSignalSpy>

#include "platform/grid/grid.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>
#include <QKeyEvent>
#include <QMutex>
#include <QTableWidget>
#include <QTest>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <iterator>
#include <utility>

namespace testsupport {

namespace {

// The key code of a printable ASCII character is its upper-case form.
int keyOf(QChar ch) { return ch.unicode() < 128 ? ch.toUpper().unicode() : int(Qt::Key_unknown); }

void sendKey(platform::Grid& grid, int key, const QString& text) {
    // Chosen once per key, so the release follows its press even when the press opens an editor.
    // For "12" the table gets 1, and the editor that 1 opened gets 2.
    QWidget* to = grid.editor() ? grid.editor() : grid.table();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(to, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(to, &release);
}

void postKey(QObject* receiver, int key, const QString& text) {
    // The event queue takes ownership and deletes the event after delivery, so it has to come from
    // new.
    QCoreApplication::postEvent(receiver, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
    QCoreApplication::postEvent(receiver, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
}

// Null until the top-level widget has a native window, so the widget must have been shown before
// keys or clicks go this way.
QWindow* topWindow(QWidget* w) { return w->window()->windowHandle(); }

QPoint inWindow(QWidget* w, QPoint at) { return w->mapTo(w->window(), at); }

struct NamedKey {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};
// Names match whole words, case included: "F3" or "f2" is not found here and is typed as two
// characters.
constexpr NamedKey kNamedKeys[] = {
    {"F2", Qt::Key_F2, Qt::NoModifier},
    {"F4", Qt::Key_F4, Qt::NoModifier},
    {"Alt+Down", Qt::Key_Down, Qt::AltModifier},
    {"Up", Qt::Key_Up, Qt::NoModifier},
    {"Down", Qt::Key_Down, Qt::NoModifier},
    {"Tab", Qt::Key_Tab, Qt::NoModifier},
    {"Backtab", Qt::Key_Backtab, Qt::ShiftModifier},
    {"Enter", Qt::Key_Return, Qt::NoModifier},
    {"Escape", Qt::Key_Escape, Qt::NoModifier},
    {"Home", Qt::Key_Home, Qt::NoModifier},
    {"End", Qt::Key_End, Qt::NoModifier},
};

// Guards the list, since Qt calls the message handler on whichever thread prints.
QMutex warningsLock;
QStringList* warnings = nullptr;
QtMessageHandler chained = nullptr;

void recordWarning(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    {
        QMutexLocker lock(&warningsLock);
        if (warnings && type != QtDebugMsg && type != QtInfoMsg &&
            !message.startsWith(QLatin1String("This plugin does not support")))
            *warnings << message;
    }
    // Every message is passed on, recorded or not, after the lock on the list is released.
    if (chained)
        chained(type, context, message);
    else
        fprintf(stderr, "%s\n", qPrintable(message));
}

}  // namespace

void pressKeys(QWidget* w, const QString& keys) {
    // A blank always ends a word, even after a prefix: "ime:a b" commits "a" and then types "b".
    for (const QString& word : keys.split(u' ', Qt::SkipEmptyParts)) {
        QWindow* window = topWindow(w);
        const bool commit = word.startsWith(QLatin1String("ime:"));
        if (commit || word.startsWith(QLatin1String("pre:"))) {
            const QString text = word.mid(4);
            if (!(commit ? sendInputMethodText(text) : sendInputMethodText(QString(), text)))
                ADD_FAILURE() << "no input method at the focus for " << word.toStdString();
            continue;
        }
        const auto named = std::find_if(std::begin(kNamedKeys), std::end(kNamedKeys),
                                        [&](const NamedKey& k) { return word == QLatin1String(k.name); });
        if (named != std::end(kNamedKeys)) {
            QTest::keyClick(window, named->key, named->modifiers);
            continue;
        }
        for (const QChar ch : word) {
            if (ch.unicode() < 128)
                QTest::keyClick(window, ch.toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, window, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        }
    }
}

bool sendInputMethodText(const QString& commit, const QString& preedit) {
    QObject* to = QGuiApplication::focusObject();
    if (!to)
        return false;
    QInputMethodQueryEvent query(Qt::ImEnabled);
    QCoreApplication::sendEvent(to, &query);
    // An object that leaves the query unanswered gives an invalid value, which reads as false.
    if (!query.value(Qt::ImEnabled).toBool())
        return false;
    QInputMethodEvent event(preedit, {});
    event.setCommitString(commit);
    QCoreApplication::sendEvent(to, &event);
    QCoreApplication::processEvents();
    return true;
}

void clickCellInWindow(platform::Grid& grid, int r, int c) {
    QTableWidget* t = grid.table();
    const QModelIndex at = t->model()->index(r, c);
    // Scrolling comes first because visualRect gives the cell's place at the current scroll
    // position.
    t->scrollTo(at);
    QTest::mouseClick(topWindow(t), Qt::LeftButton, Qt::NoModifier,
                      inWindow(t->viewport(), t->visualRect(at).center()));
}

void clickInWindow(QWidget* w) {
    QTest::mouseClick(topWindow(w), Qt::LeftButton, Qt::NoModifier, inWindow(w, w->rect().center()));
}

// One instance at a time, as the list and the chained handler are single globals. The lock is held
// until both are set, so a message from another thread waits in recordWarning and then finds them
// ready.
QtWarnings::QtWarnings() {
    QMutexLocker lock(&warningsLock);
    warnings = new QStringList;
    previous_ = qInstallMessageHandler(recordWarning);
    chained = previous_;
}

QtWarnings::~QtWarnings() {
    // The handler goes back before the list is deleted; a call still inside recordWarning then
    // meets a null list and records nothing.
    qInstallMessageHandler(previous_);
    QMutexLocker lock(&warningsLock);
    delete std::exchange(warnings, nullptr);
    chained = nullptr;
}

QStringList QtWarnings::texts() const {
    QMutexLocker lock(&warningsLock);
    return warnings ? *warnings : QStringList();
}

void typeOnCell(platform::Grid& grid, const QString& text) {
    for (const QChar ch : text)
        sendKey(grid, keyOf(ch), QString(ch));
}

void pressEnter(platform::Grid& grid) {
    sendKey(grid, Qt::Key_Return, QStringLiteral("\r"));
    QCoreApplication::processEvents();
}

void clickCell(platform::Grid& grid, int r, int c) {
    QTableWidget* t = grid.table();
    const QModelIndex at = t->model()->index(r, c);
    t->scrollTo(at);
    QTest::mouseClick(t->viewport(), Qt::LeftButton, Qt::NoModifier, t->visualRect(at).center());
}

void releaseTestMouse() {
    if (QGuiApplication::mouseButtons() == Qt::NoButton)
        return;
    // A throwaway widget takes the release, so no widget under test sees it.
    QWidget w;
    QTest::mouseRelease(&w, Qt::LeftButton);
}

void expectCellEntries(platform::Grid& grid, int c, const QList<CellEntryCase>& cases,
                       const std::function<QStringList()>& told) {
    for (const CellEntryCase& k : cases) {
        SCOPED_TRACE(k.typed);
        // Drains what earlier steps told the user, so the later call returns this entry's messages
        // alone.
        told();
        grid.setCellText(1, c, QStringLiteral("5"));
        grid.setCurrentCell(1, c);
        // Created after the cell is set to "5", so the spy counts only what the typed entry
        // causes.
        QSignalSpy changed(&grid, &platform::Grid::cellChanged);
        typeOnCell(grid, QString::fromUtf8(k.typed));
        auto* e = qobject_cast<QLineEdit*>(grid.editor());
        // A failed assertion returns from the function and skips the remaining cases, as the next
        // line needs the editor.
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->text(), QString::fromUtf8(k.shown));
        pressEnter(grid);
        EXPECT_EQ(grid.editor(), nullptr);
        EXPECT_EQ(grid.cellText(1, c), QString::fromUtf8(k.cell));
        // An empty told marks an accepted entry: one cellChanged and no message. Otherwise no
        // signal and exactly that one message are expected.
        EXPECT_EQ(changed.count(), k.told.isEmpty() ? 1 : 0);
        EXPECT_EQ(told(), k.told.isEmpty() ? QStringList() : QStringList{k.told});
        EXPECT_EQ(std::make_pair(grid.currentRow(), grid.currentCol()), std::make_pair(1, c));
    }
}

// As a case's told this is compared whole, so its wording and punctuation must match the grid's
// message exactly.
QString notANumber(const QString& text) {
    return QStringLiteral("“") + text + QStringLiteral("”不是一个数字，没有填入。请只用数字和小数点“.”。");
}

QString negative(const QString& text) {
    return QStringLiteral("“") + text + QStringLiteral("”是负数，没有填入。这里只能填0或更大的数。");
}

// The receiver stays fixed, unlike in sendKey. For "12" six events are queued, a press and release
// each for 1, 2 and Return, before the first is handled.
void typeBurstWithEnter(QObject* receiver, const QString& text) {
    for (const QChar ch : text)
        postKey(receiver, keyOf(ch), QString(ch));
    postKey(receiver, Qt::Key_Return, QStringLiteral("\r"));
    QCoreApplication::processEvents();
}

}  // namespace testsupport
