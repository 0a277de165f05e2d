#pragma once
#include <QApplication>

namespace platform::ui {

namespace detail {
// Comes first among Application's bases: the process's locale is Chinese
// before QApplication's constructor reads it.
struct ChineseProcessLocale {
    ChineseProcessLocale();
};
}  // namespace detail

// The application object of every program and of the tests: the process
// gets the Chinese locale (useChineseLocale) before Qt starts, then
// prepareApplication gives Qt's own dialogs and the forms their Chinese and
// their font.
class Application : private detail::ChineseProcessLocale, public QApplication {
public:
    Application(int& argc, char** argv);
};

}  // namespace platform::ui
