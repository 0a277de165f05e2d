#include "platform/ui/ui.h"
#include "testsupport/qtprint.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <functional>

#include <gtest/gtest.h>

namespace {

// Runs look on the first modal window the call opens (Qt's own, no test
// responder installed), then closes it.
void whileModal(const std::function<void()>& call, const std::function<void(QWidget*)>& look) {
    bool looked = false;
    std::function<void()> poll = [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) {
            QTimer::singleShot(10, poll);
            return;
        }
        look(modal);
        looked = true;
        if (auto* d = qobject_cast<QDialog*>(modal))
            d->reject();
    };
    QTimer::singleShot(0, poll);
    call();
    EXPECT_TRUE(looked);
}

class ProgramTitle : public ::testing::Test {
protected:
    void TearDown() override { QGuiApplication::setApplicationDisplayName(QString()); }
};

// A message box without a title of its own carries the program's title
// (the display name the program's start-up sets), not the file's name.
TEST_F(ProgramTitle, AMessageBoxWithoutATitleOfItsOwnCarriesTheProgramsTitle) {
    QCoreApplication::setApplicationName("nutrane");
    QGuiApplication::setApplicationDisplayName("儿童膳食营养指导");
    QString title, button;
    whileModal([] { platform::ui::message("已保存"); },
               [&](QWidget* w) {
                   title = w->windowTitle();
                   if (auto* box = qobject_cast<QMessageBox*>(w))
                       button = box->button(QMessageBox::Ok)->text();
               });
    EXPECT_EQ(title, "儿童膳食营养指导");
    EXPECT_EQ(button, "确定");
    whileModal([] { platform::ui::message("已保存", platform::ui::Buttons::Ok, "提示"); },
               [&](QWidget* w) { title = w->windowTitle(); });
    EXPECT_EQ(title, "提示");
}

// Qt's own file dialog in Chinese on any desktop: its columns, a folder's
// type, a file's size and date.
TEST(FileDialog, ReadsInChineseWhateverTheDesktopsLanguage) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDir(dir.path()).mkdir("照片");
    QFile f(dir.filePath("名单.xlsx"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(2048, 'x'));
    f.flush();
    const QDateTime stamp(QDate(2026, 12, 15), QTime(14, 20, 36));
    ASSERT_TRUE(f.setFileTime(stamp, QFileDevice::FileModificationTime));
    f.close();
    const QLocale chinese(QLocale::Chinese, QLocale::China);

    QStringList headers, folderRow, fileRow;
    whileModal([&] { platform::ui::openFileName(nullptr, "导入", "表格 (*.xlsx)", dir.path()); },
               [&](QWidget* w) {
                   auto* view = w->findChild<QTreeView*>("treeView");
                   ASSERT_TRUE(view);
                   QAbstractItemModel* m = view->model();
                   // The list is read in the background.
                   for (int i = 0; i < 500 && m->rowCount(view->rootIndex()) < 2; ++i)
                       QTest::qWait(10);
                   for (int c = 0; c < m->columnCount(view->rootIndex()); ++c)
                       headers << m->headerData(c, Qt::Horizontal).toString();
                   for (int r = 0; r < m->rowCount(view->rootIndex()); ++r) {
                       QStringList row;
                       for (int c = 0; c < 4; ++c)
                           row << m->index(r, c, view->rootIndex()).data().toString();
                       (row[0] == "照片" ? folderRow : fileRow) = row;
                   }
               });
    EXPECT_EQ(headers, (QStringList{"名称", "体积", "类型", "修改日期"}));
    ASSERT_EQ(folderRow.size(), 4);
    EXPECT_EQ(folderRow[2], "文件夹");
    ASSERT_EQ(fileRow.size(), 4);
    EXPECT_EQ(fileRow[1], chinese.formattedDataSize(2048));
    EXPECT_EQ(fileRow[3], chinese.toString(stamp, QLocale::ShortFormat));
    EXPECT_TRUE(fileRow[3].startsWith("2026/12/15")) << fileRow[3].toStdString();
}

// A modal window that closes gives the keyboard back to the window it was
// opened over, at the control that had it: nothing else does that without a
// window manager.
TEST(ModalWindow, GivesTheKeyboardBackWhenItCloses) {
    QWidget main;
    auto* edit = new QLineEdit(&main);
    new QLineEdit(&main);
    main.show();
    main.activateWindow();
    edit->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == edit; }));
    for (int i = 0; i < 2; ++i) {
        QDialog dialog(&main);
        new QLineEdit(&dialog);
        QTimer::singleShot(50, &dialog, &QDialog::reject);
        platform::ui::execDialog(dialog);
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &main; })) << i;
        EXPECT_EQ(QApplication::focusWidget(), edit) << i;
        whileModal([] { platform::ui::message("已保存"); }, [](QWidget*) {});
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &main; })) << i;
    }
}

}  // namespace
