// The windows of Qt's own that every program opens through this layer (the
// message boxes, the input box, the file dialogs, the print preview and
// dialog, a date picker's calendar)
// take a click on each of their controls where it is drawn: the window
// system finds the control itself at every point of it that shows.
#include "platform/ui/datepicker.h"
#include "platform/ui/ui.h"
#include "testsupport/filedialogs.h"
#include "testsupport/layoutcheck.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QFile>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <functional>

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* window;
    std::function<void()> open;
    // A file dialog is looked at once its folder has been read.
    bool listsFiles = false;
};

TEST(QtsOwnWindows, NothingLiesOverTheirControls) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const char* name : {"2025年秋季小班儿童名单.xlsx", "体检汇总.xlsx"}) {
        QFile f(folder.filePath(QString::fromUtf8(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString text = QStringLiteral("确实要删除这个儿童的本次体检数据吗？删除后不能恢复。");
    const Case cases[] = {
        {"message, OK", [&] { platform::ui::message(text); }},
        {"message, Yes and No", [&] { platform::ui::message(text, platform::ui::Buttons::YesNo, "提示"); }},
        {"message, OK and Cancel",
         [&] { platform::ui::message(text, platform::ui::Buttons::OkCancel, "提示", platform::ui::Icon::Warning); }},
        {"input box", [] { platform::ui::inputBox("请输入新的名称：", "更名", "沐城市实验幼儿园"); }},
        {"open file dialog", [&] { platform::ui::openFileName(nullptr, "导入", "表格 (*.xlsx)", folder.path()); },
         true},
        {"save file dialog",
         [&] { platform::ui::saveFileName(nullptr, "导出", "表格 (*.xlsx)", folder.filePath("儿童档案.xlsx")); },
         true},
        {"print preview",
         [] {
             QPrintPreviewDialog preview;
             QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, [](QPrinter* printer) {
                 QPainter p(printer);
                 p.drawText(QPointF(100, 100), QStringLiteral("儿童体检历史列表"));
             });
             platform::ui::execPrintPreview(preview);
         }},
        {"print dialog",
         [] {
             QPrinter printer;
             QPrintDialog print(&printer);
             print.exec();
         }},
    };
    for (const Case& c : cases) {
        QStringList covered;
        const bool opened = testsupport::whileModal(c.open, [&](QWidget* w) {
            if (c.listsFiles)
                testsupport::fileDialogRows(w, 2);
            testsupport::screenshot(w, QString::fromUtf8(c.window));
            covered = testsupport::coveredControls(w);
        });
        EXPECT_TRUE(opened) << c.window;
        EXPECT_EQ(covered.join('|').toStdString(), "") << c.window;
    }
}

// The calendar a date picker drops down, opened by a click on its arrow.
TEST(QtsOwnWindows, NothingLiesOverTheControlsOfADatePickersCalendar) {
    QWidget window;
    auto* picker = new platform::ui::DatePicker(&window);
    picker->setDate(QDate(2024, 3, 20));
    (new QVBoxLayout(&window))->addWidget(picker);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QStyleOptionComboBox o;
    o.initFrom(picker);
    o.editable = true;
    o.subControls = QStyle::SC_All;
    const QRect arrow = picker->style()->subControlRect(QStyle::CC_ComboBox, &o, QStyle::SC_ComboBoxArrow, picker);
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      picker->mapTo(&window, arrow.center()));
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_TRUE(popup);
    ASSERT_TRUE(popup->findChild<QCalendarWidget*>());
    testsupport::screenshot(popup, "datePicker-calendar");
    EXPECT_EQ(testsupport::coveredControls(popup).join('|').toStdString(), "");
    popup->close();
}

}  // namespace
