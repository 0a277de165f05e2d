// A bare Qt WebEngine program that loads one page file and ends when it has
// loaded: the yardstick of the start-up benchmark.
#include <QApplication>
#include <QUrl>
#include <QWebEngineView>
#include <cstdlib>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    QWebEngineView view;
    QObject::connect(&view, &QWebEngineView::loadFinished, [] { std::_Exit(0); });
    view.load(QUrl::fromLocalFile(QString::fromLocal8Bit(argv[1])));
    view.show();
    return app.exec();
}
