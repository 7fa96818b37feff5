/*
 * Passes the command line and standard streams to RunMapCheck, whose result becomes the exit
 * status.
 */
#include <iostream>

#include "commands.h"

int main(int argc, char** argv) { return dk::tools::RunMapCheck(argc, argv, std::cout, std::cerr); }
