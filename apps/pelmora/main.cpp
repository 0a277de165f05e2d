/*
 * Passes the command line, the program name and startPelmora to clinic::runClinicProgram, whose
 * result is the exit code.
 */
#include "clinic/app/program.h"

int main(int argc, char** argv) { return clinic::runClinicProgram(argc, argv, "pelmora", clinic::startPelmora); }
