#pragma once

#include <string>
#include <vector>

namespace tavrine::app {

// What the command line asks for: run the window on a library, or print a text and end.
struct CommandLine {
    bool runWindow = true;
    // The store named by `--store FILE` or a lone FILE; empty for the usual place.
    std::string storePath;
    // When the window does not run: the UTF-8 text to print, on standard output when `exitCode`
    // is 0, else on standard error.
    std::string reply;
    int exitCode = 0;
};

// Reads the arguments that follow the program's name.
CommandLine parseCommandLine(const std::vector<std::string>& arguments);

}  // namespace tavrine::app
