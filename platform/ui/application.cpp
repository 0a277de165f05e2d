/*
 * Sets the locale, then starts Qt, then prepares the application; the bases' declaration order,
 * not the initializer list's, fixes this sequence.
 */
#include "platform/ui/application.h"

#include "platform/base/processlocale.h"
#include "platform/ui/ui.h"

namespace platform::ui {

detail::ChineseProcessLocale::ChineseProcessLocale() { useChineseLocale(); }

Application::Application(int& argc, char** argv) : detail::ChineseProcessLocale(), QApplication(argc, argv) {
    prepareApplication();
}

}  // namespace platform::ui
