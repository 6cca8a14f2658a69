/*
 * Joins the arguments with single blanks into one command line and returns RunVek's result as exit
 * status.
 */
#include <string>

#include "app/posix_platform.h"
#include "app/run.h"

int main(int argc, char** argv) {
  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandLine += ' ';
    commandLine += argv[i];
  }
  vek::PosixConsole console;
  vek::PosixFileSystem files;
  vek::Platform platform{console, files};
  return vek::RunVek(platform, commandLine);
}
