#pragma once
// Opening documents, web and mail addresses, and starting programs named in course text.
//
// Nothing here goes through a shell or runs text as a command line. Addresses and documents go
// to the desktop opener as its one argument; a command naming a ".EXE " or ".COM " program is
// started from an argument vector: the program, then the words of the rest (blanks separate,
// double quotes group, nothing else is special).
#include <string>
#include <vector>

// Returned by RunExternal when the document, address or program was handed over.
inline constexpr int kRunExternalStarted = 33;

// Opens the command's document, address or program. The words of a command naming a program are
// read from the text, so a document's path (its folders may hold ".COM " or ".EXE ") never goes
// through here: OpenDocument takes it. The show mode (1 maximised, 2 minimised)
// is a wish the desktop opener has no way to pass on. Returns kRunExternalStarted (above 31) on
// success; otherwise shows "Can't Run Application..." and returns the failure's code (2 file
// not found, 3 path not found, 5 access denied, 8 out of memory, 11 not a program, 0 other).
int RunExternal(const char* command, int showMode);

// Hands an existing file or folder to the desktop opener as its one argument, whatever its path
// holds (blanks, ".COM ", ".EXE ", a leading "-"); nothing in it is read as a program or its
// arguments. The same results and failure report as RunExternal (2 for a file that is not there).
int OpenDocument(const char* path, int showMode);

// Starts a program with exactly these arguments (argv[0] is the program): no word is split,
// joined or quoted on the way. The same results and failure report as RunExternal, whose
// "Cmd Line" shows the words joined by blanks.
int RunProgram(const std::vector<std::string>& argv, int showMode);
