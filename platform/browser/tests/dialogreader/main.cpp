// A program linked as the four programs are, with the browser engine, and
// started as they are, through the application object: it opens the
// "另存为" dialog and the print dialog's "打印到文件" chooser on the folder it
// is given and writes their rows, "dialog|name|size|type|date", one a line.
// Its first line says whether the engine's libraries are loaded with it.
//   file_dialog_reader FOLDER
#include "platform/browser/browser.h"
#include "platform/ui/application.h"
#include "platform/ui/ui.h"
#include "testsupport/filedialogs.h"

#include <QAbstractButton>
#include <QFile>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextStream>

namespace {

bool engineLoaded() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6WebEngineCore.so");
}

}  // namespace

int main(int argc, char** argv) {
    platform::ui::Application app(argc, argv);
    if (argc != 2)
        return 2;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QTextStream out(stdout);
    out << "engine|" << (engineLoaded() ? "loaded" : "missing") << '|'
        << platform::Browser::staticMetaObject.className() << Qt::endl;
    const auto write = [&](const char* dialog, QWidget* w) {
        for (const QStringList& row : testsupport::fileDialogRows(w, 3))
            out << dialog << '|' << row.join(QLatin1Char('|')) << Qt::endl;
    };
    testsupport::whileModal(
        [&] { platform::ui::saveFileName(nullptr, QStringLiteral("另存为"), QString(), folder + "/temp.htm"); },
        [&](QWidget* w) { write("另存为", w); });
    QPrinter printer;
    QPrintDialog print(&printer);
    testsupport::whileModal([&] { print.exec(); },
                            [&](QWidget* w) {
                                auto* name = w->findChild<QLineEdit*>(QStringLiteral("filename"));
                                auto* browse = w->findChild<QAbstractButton*>(QStringLiteral("fileBrowser"));
                                if (!name || !browse)
                                    return;
                                name->setText(folder + QStringLiteral("/打印.pdf"));
                                testsupport::whileModal([&] { browse->click(); },
                                                        [&](QWidget* files) { write("打印到文件", files); }, w);
                            });
    return 0;
}
