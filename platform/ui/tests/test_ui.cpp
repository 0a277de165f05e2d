#include "platform/ui/ui.h"
#include "testsupport/layoutcheck.h"
#include "testsupport/qtprint.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QLineEdit>
#include <QLocale>
#include <QMap>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <functional>

#include <gtest/gtest.h>

namespace {

// Runs look on the first modal window the call opens (Qt's own, no test
// responder installed), then closes it. A window opened over another modal
// one (opener) is looked for above it.
void whileModal(const std::function<void()>& call, const std::function<void(QWidget*)>& look,
                QWidget* opener = nullptr) {
    bool looked = false;
    std::function<void()> poll = [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == opener) {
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

// A folder of an import as a school doctor keeps it: a folder of photos
// and a class's list under a long name, last changed at a known time.
struct ImportFolder {
    QTemporaryDir dir;
    QString list;
    const QDateTime stamp{QDate(2026, 12, 15), QTime(14, 20, 36)};

    ImportFolder() {
        // Qt's file dialogs keep their columns' widths for the next one:
        // each dialog here opens as on a fresh desktop.
        QSettings(QSettings::UserScope, "QtProject").remove("FileDialog");
        EXPECT_TRUE(dir.isValid());
        QDir(dir.path()).mkdir("照片");
        list = dir.filePath("2025年秋季小班儿童名单（含插班生）.xlsx");
        QFile f(list);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(204800, 'x'));
        f.flush();
        EXPECT_TRUE(f.setFileTime(stamp, QFileDevice::FileModificationTime));
    }
};

// A file dialog as its user reads it once its folder has been read: each
// row's four column texts by name, the texts it cuts, its place on the screen.
struct DialogReading {
    QMap<QString, QStringList> rows;
    QStringList cut;
    QRect geometry, screen;
};

DialogReading readFileDialog(QWidget* dialog, int rows, const QString& picture) {
    DialogReading reading;
    auto* view = dialog->findChild<QTreeView*>("treeView");
    EXPECT_TRUE(view);
    if (!view)
        return reading;
    QAbstractItemModel* m = view->model();
    // The list is read in the background, and the dialog fitted to it then.
    EXPECT_TRUE(QTest::qWaitFor([&] { return m->rowCount(view->rootIndex()) >= rows; }));
    QTest::qWaitFor([&] { return testsupport::cutTexts(dialog).isEmpty(); }, 2000);
    for (int r = 0; r < m->rowCount(view->rootIndex()); ++r) {
        QStringList row;
        for (int c = 0; c < 4; ++c)
            row << m->index(r, c, view->rootIndex()).data().toString();
        reading.rows[row[0]] = row;
    }
    reading.cut = testsupport::cutTexts(dialog);
    reading.geometry = dialog->geometry();
    reading.screen = dialog->screen()->availableGeometry();
    testsupport::screenshot(dialog, picture);
    return reading;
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

// The whole process speaks Chinese from its start, whatever the desktop's
// language: Qt's idea of the system's locale, and with it every date Qt's
// file system model writes, in every file dialog (also the ones Qt opens).
TEST(ChineseLocale, QtsSystemLocaleAndItsFileDatesAreChinese) {
    for (const char* name : {"LANG", "LC_ALL", "LANGUAGE"})
        EXPECT_EQ(qgetenv(name), "zh_CN.UTF-8") << name;
    EXPECT_EQ(QLocale::system().name(), "zh_CN");
    EXPECT_EQ(QLocale().name(), "zh_CN");
    EXPECT_TRUE(QCoreApplication::testAttribute(Qt::AA_DontUseNativeDialogs));

    ImportFolder folder;
    QFileSystemModel model;
    model.setRootPath(folder.dir.path());
    const auto date = [&] { return model.index(folder.list, 3).data().toString(); };
    EXPECT_TRUE(QTest::qWaitFor([&] { return !date().isEmpty(); }));
    EXPECT_EQ(date(), "2026/12/15 14:20");
    EXPECT_EQ(model.index(folder.list, 1).data().toString(), QLocale::system().formattedDataSize(204800));
    EXPECT_EQ(model.index(folder.list, 1).data().toString(), "200.00 KiB");
}

// The open dialog of an import shows its columns whole: a long file name,
// the size, the type and the date modified, without reaching past the
// screen.
TEST(FileDialog, OpensWideEnoughForItsColumns) {
    ImportFolder folder;
    DialogReading d;
    whileModal([&] { platform::ui::openFileName(nullptr, "导入", "表格 (*.xlsx)", folder.dir.path()); },
               [&](QWidget* w) { d = readFileDialog(w, 2, "fileDialog-open"); });
    ASSERT_TRUE(d.rows.contains(QFileInfo(folder.list).fileName()));
    EXPECT_EQ(d.cut, QStringList());
    EXPECT_TRUE(d.screen.contains(d.geometry)) << d.geometry.width() << " wide";
}

// Qt's print dialog's "打印到文件" chooser is Qt's own file dialog in Chinese:
// its dates are written in the process's Chinese locale, and it opens wide
// enough for them.
TEST(FileDialog, ThePrintDialogsFileChooserReadsChinese) {
    ImportFolder folder;
    QPrinter printer;
    QPrintDialog print(&printer);
    DialogReading d;
    QString chooserTitle;
    whileModal([&] { print.exec(); },
               [&](QWidget* w) {
                   auto* name = w->findChild<QLineEdit*>("filename");
                   auto* browse = w->findChild<QAbstractButton*>("fileBrowser");
                   ASSERT_TRUE(name && browse && browse->isVisible());
                   name->setText(folder.dir.filePath("打印.pdf"));
                   whileModal([&] { browse->click(); },
                              [&](QWidget* files) {
                                  chooserTitle = files->windowTitle();
                                  EXPECT_TRUE(qobject_cast<QFileDialog*>(files));
                                  d = readFileDialog(files, 2, "fileDialog-printToFile");
                              },
                              w);
               });
    EXPECT_EQ(chooserTitle, "打印为文件...");
    const QStringList file = d.rows.value(QFileInfo(folder.list).fileName());
    ASSERT_EQ(file.size(), 4);
    EXPECT_EQ(file[3], "2026/12/15 14:20");
    EXPECT_EQ(d.rows.value("照片").value(2), "文件夹");
    EXPECT_EQ(d.cut, QStringList());
    EXPECT_TRUE(d.screen.contains(d.geometry)) << d.geometry.width() << " wide";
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
