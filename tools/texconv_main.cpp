/*
 * Passes the arguments and standard streams to RunTexConv, returning its result.
 */
#include <iostream>

#include "commands.h"

int main(int argc, char** argv) { return dk::tools::RunTexConv(argc, argv, std::cout, std::cerr); }
