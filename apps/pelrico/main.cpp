/*
 * Passes the command line, the program name and startPelrico to clinic::runClinicProgram, whose
 * result is the exit code.
 */
#include "clinic/app/program.h"
#include "registration/modMain.h"

int main(int argc, char** argv) {
    return clinic::runClinicProgram(argc, argv, "pelrico", registration::startPelrico);
}
