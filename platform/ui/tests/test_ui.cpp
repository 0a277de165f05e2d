#include "platform/ui/ui.h"
#include "testsupport/filedialogs.h"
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
#include <QListView>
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

void whileModal(const std::function<void()>& call, const std::function<void(QWidget*)>& look,
                QWidget* opener = nullptr) {
    EXPECT_TRUE(testsupport::whileModal(call, look, opener));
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
    reading.rows = testsupport::fileDialogRows(dialog, rows);
    EXPECT_GE(reading.rows.size(), rows);
    reading.cut = testsupport::cutTexts(dialog);
    reading.geometry = dialog->geometry();
    reading.screen = dialog->screen()->availableGeometry();
    testsupport::screenshot(dialog, picture);
    return reading;
}

class ProgramTitle : public ::testing::Test {
protected:
    void TearDown() override { platform::ui::setProgramTitle(QString()); }
};

// A message box without a title of its own carries the program's title
// (the one the program's start-up sets), not the file's name; the window
// system is not told it as the application's name, which it would add to
// every window's title.
TEST_F(ProgramTitle, AMessageBoxWithoutATitleOfItsOwnCarriesTheProgramsTitle) {
    QCoreApplication::setApplicationName("nutrane");
    platform::ui::setProgramTitle("儿童膳食营养指导");
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), "nutrane");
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
                   const QMap<QString, QStringList> rows = testsupport::fileDialogRows(w, 2);
                   QAbstractItemModel* m = view->model();
                   for (int c = 0; c < m->columnCount(view->rootIndex()); ++c)
                       headers << m->headerData(c, Qt::Horizontal).toString();
                   folderRow = rows.value("照片");
                   fileRow = rows.value("名单.xlsx");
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

// A file dialog opens over the window it belongs to, also when it comes
// wider than Qt made it (the columns it kept from the last dialog are wider
// than its list): widening it never puts it into the screen's corner.
TEST(FileDialog, OpensOverItsWindowWhenWidened) {
    ImportFolder folder;
    QWidget window;
    // Off the screen's centre, with room for the dialog over it.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    window.setGeometry(screen.x() + 130, screen.y() + 90, 660, 500);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const auto open = [&] { platform::ui::openFileName(&window, "导入", "表格 (*.xlsx)", folder.dir.path()); };
    // The first dialog widens its columns to the long name; the next one
    // starts with them.
    whileModal(open, [&](QWidget* w) { testsupport::fileDialogRows(w, 2); });
    QRect opened;
    int naturalWidth = 0;
    whileModal(open, [&](QWidget* w) {
        opened = w->geometry();
        naturalWidth = w->sizeHint().width();
    });
    ASSERT_GT(opened.width(), naturalWidth) << "the dialog came as Qt made it";
    EXPECT_LE((opened.center() - window.geometry().center()).manhattanLength(), 40)
        << opened.x() << "," << opened.y() << " " << opened.width() << "x" << opened.height();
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

namespace {

// The home folder and the working folder of the process for a test: the
// working folder inside the home (a checkout's build folder), as a program
// started from a terminal there has them.
class UserFolders : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(base.isValid());
        savedHome = qgetenv("HOME");
        savedWorking = QDir::currentPath();
        home = base.path() + "/张小明的文件夹";
        working = home + "/vanto/build";
        other = base.path() + "/导出";
        ASSERT_TRUE(QDir().mkpath(working) && QDir().mkpath(other));
        qputenv("HOME", home.toLocal8Bit());
        ASSERT_TRUE(QDir::setCurrent(working));
    }
    void TearDown() override {
        QDir::setCurrent(savedWorking);
        qputenv("HOME", savedHome);
    }
    QTemporaryDir base;
    QString home, working, other;

private:
    QByteArray savedHome;
    QString savedWorking;
};

// The names of a file dialog's side bar that it cuts: wider than their
// cells or than the bar shows.
QStringList sideBarCuts(QWidget* dialog) {
    QStringList cut;
    auto* side = dialog->findChild<QListView*>("sidebar");
    if (!side || !side->isVisibleTo(dialog))
        return cut;
    const QAbstractItemModel* m = side->model();
    for (int r = 0; r < m->rowCount(side->rootIndex()); ++r) {
        const QModelIndex ix = m->index(r, side->modelColumn(), side->rootIndex());
        const QRect cell = side->visualRect(ix);
        const int need = side->sizeHintForIndex(ix).width();
        if (cell.isValid() && (need > cell.width() || cell.x() + need > side->viewport()->width()))
            cut << QStringLiteral("sidebar[%1]: %2").arg(r).arg(ix.data().toString());
    }
    return cut;
}

// The texts a file dialog's list and side bar cut as they are painted, from
// their first paint on, each once.
class PaintWatch : public QObject {
public:
    QStringList cut;
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() != QEvent::Paint)
            return false;
        auto* view = qobject_cast<QAbstractItemView*>(watched->parent());
        auto* dialog = view ? qobject_cast<QFileDialog*>(view->window()) : nullptr;
        if (!dialog || watched != view->viewport() ||
            (view->objectName() != "treeView" && view->objectName() != "sidebar"))
            return false;
        ++paints;
        for (const QString& text : testsupport::cutTexts(dialog) + sideBarCuts(dialog))
            if (!cut.contains(text))
                cut << text;
        return false;
    }
};

}  // namespace

// A file dialog is whole from its first paint: its folder is read in the
// background, and no row that comes is painted in columns too narrow for
// it; the side bar shows the home folder's longer name whole.
TEST_F(UserFolders, AFileDialogIsWholeFromItsFirstPaint) {
    ImportFolder folder;
    PaintWatch watch;
    QApplication::instance()->installEventFilter(&watch);
    whileModal([&] { platform::ui::openFileName(nullptr, "导入", QString(), folder.dir.path()); },
               [&](QWidget* w) {
                   EXPECT_GE(testsupport::fileDialogRows(w, 2).size(), 2);
                   // The rows that came have been painted too.
                   QTest::qWait(200);
               });
    QApplication::instance()->removeEventFilter(&watch);
    EXPECT_GT(watch.paints, 0);
    EXPECT_EQ(watch.cut, QStringList());
}

// Every file dialog starts where the user keeps files: in the folder a path
// names, else in the home folder with the name given; never in the folder
// the program was started from.
TEST_F(UserFolders, FileDialogsStartInTheUsersFolders) {
    using platform::ui::FileKind;
    QFile photo(other + "/照片.jpg");
    ASSERT_TRUE(photo.open(QIODevice::WriteOnly));
    photo.close();
    struct Case {
        FileKind kind;
        QString initial, folder, file;
    };
    const QList<Case> cases = {
        {FileKind::Save, "temp.htm", home, home + "/temp.htm"},  // a page's "另存为"
        {FileKind::Save, "", home, ""},
        {FileKind::Existing, "", home, ""},  // an import
        {FileKind::AnyName, "vantodb2026-12-16.vto", home, home + "/vantodb2026-12-16.vto"},  // a backup
        {FileKind::Existing, other + "/照片.jpg", other, other + "/照片.jpg"},  // a photo chosen before
        {FileKind::Save, other + "/已删除/名单.xlsx", home, home + "/名单.xlsx"},  // a folder no longer there
    };
    for (const Case& c : cases) {
        QString folder, file;
        whileModal([&] { platform::ui::fileName(nullptr, c.kind, QString(), QString(), c.initial); },
                   [&](QWidget* w) {
                       auto* d = qobject_cast<QFileDialog*>(w);
                       ASSERT_TRUE(d);
                       folder = d->directory().absolutePath();
                       file = d->selectedFiles().value(0);
                   });
        EXPECT_EQ(folder, c.folder) << c.initial.toStdString();
        if (!c.file.isEmpty())
            EXPECT_EQ(file, c.file) << c.initial.toStdString();
    }
}

// The print dialog's "打印到文件" names its file in the home folder, and its
// chooser starts there, not in the folder the program was started from.
TEST_F(UserFolders, ThePrintDialogsFileStartsInTheHomeFolder) {
    QPrinter printer;
    QPrintDialog print(&printer);
    QString name, chooserFolder;
    whileModal([&] { print.exec(); },
               [&](QWidget* w) {
                   auto* edit = w->findChild<QLineEdit*>("filename");
                   auto* browse = w->findChild<QAbstractButton*>("fileBrowser");
                   ASSERT_TRUE(edit && browse && browse->isVisible());
                   name = edit->text();
                   whileModal([&] { browse->click(); },
                              [&](QWidget* files) {
                                  if (auto* d = qobject_cast<QFileDialog*>(files))
                                      chooserFolder = d->directory().absolutePath();
                              },
                              w);
               });
    EXPECT_TRUE(name.startsWith(home + "/")) << name.toStdString();
    EXPECT_EQ(QFileInfo(name).absolutePath(), home);
    EXPECT_EQ(chooserFolder, home);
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
