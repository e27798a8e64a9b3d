#pragma once

#include <string>
#include <vector>

// What a program needs from its process that POSIX and Windows spell differently.
namespace tavrine::platform {

// The id of the running process.
int processId();

// The arguments that follow the program's name, as UTF-8. On Windows they come from the wide
// command line: the narrow `argv` is in the ANSI code page and loses what that cannot hold.
std::vector<std::string> programArguments(int argc, char** argv);

// Standard input and output pass bytes unchanged; on Windows they would otherwise turn LF into
// CR LF on the way out and CR LF into LF on the way in.
void useBinaryStandardStreams();

// True when the process has the superuser's rights (root); there is no such user on Windows.
bool isSuperUser();

}  // namespace tavrine::platform
