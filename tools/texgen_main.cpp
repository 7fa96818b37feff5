/*
 * Runs UseUtf8Arguments on the command line first, then returns RunTexGen's result as the exit
 * status.
 */
#include <iostream>

#include "base/os.h"
#include "commands.h"

int main(int argc, char** argv) {
  dk::UseUtf8Arguments(argc, argv);
  return dk::tools::RunTexGen(argc, argv, std::cout, std::cerr);
}
