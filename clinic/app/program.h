#pragma once

namespace clinic {

// Every module of the clinic programs: the page procedures, windows, tree
// builders and loaders that pelmora and pelrico share.
void registerClinicModules();

// pelmora's own rules, texts and toolbar in the seams that the registration
// program fills otherwise; a start puts back whatever a previous one left.
void installPelmoraVariants();

// pelmora's start: its modules and variants, then Main.
void startPelmora();

// Runs a clinic program: the application, the install folder, start(), then
// the window events while a window is shown. With VANTO_QUIT_AFTER_FIRST_PAGE
// set it ends as soon as the first page window has shown its page (the
// start-up benchmark and the run command's check).
int runClinicProgram(int argc, char** argv, const char* applicationName, void (*start)());

}  // namespace clinic
