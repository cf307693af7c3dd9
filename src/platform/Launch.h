#pragma once
// Starting other programs. A program is only ever started from an argument vector: no shell
// sees any of the words, so no text from a course can add commands, redirections or options.
#include <string>
#include <sys/types.h>
#include <vector>

namespace platform {

// Starts argv[0] (looked up on PATH when it holds no "/") with the arguments argv[1...], its
// standard input on /dev/null and default signal handling. Returns 0 and the process id in *pid
// (the caller reaps it), or the errno of the failure (ENOENT, EACCES, ...).
int StartProgram(const std::vector<std::string>& argv, pid_t* pid);

// As StartProgram, without waiting: the process is reaped in the background when it ends.
int StartDetached(const std::vector<std::string>& argv);

// The desktop's opener of documents and addresses: the program named by $CORVANE_OPENER when
// set (tests put a recorder there), else "xdg-open". It is given exactly one argument.
std::string DesktopOpener();

}  // namespace platform
