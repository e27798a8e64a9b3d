/*
 * Offers the same four functions on both platforms, with one set of bodies for Windows and one for
 * POSIX. useBinaryStandardStreams has to run before the first standard input or output, since it
 * cannot undo a translation already made.
 */
#include "platform/Process.h"

#ifdef _WIN32
#include <windows.h>
// After <windows.h>, which it needs.
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>
#else
#include <unistd.h>
#endif

namespace tavrine::platform {

#ifdef _WIN32

namespace {

std::string utf8Of(const wchar_t* wide) {
    // The length -1 makes the size include the terminating zero: "ab" gives 3. So 1 means empty
    // text and 0 a failure, and both return an empty string.
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1) return {};
    std::string utf8(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, utf8.data(), size, nullptr, nullptr);
    utf8.pop_back();  // the terminating zero
    return utf8;
}

}  // namespace

int processId() {
    return static_cast<int>(GetCurrentProcessId());
}

std::vector<std::string> programArguments(int, char**) {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    for (int i = 1; wide != nullptr && i < count; ++i) arguments.push_back(utf8Of(wide[i]));
    // All the strings lie in this one block, so it is freed once, after they are copied. LocalFree
    // accepts the null of a failed parse.
    LocalFree(wide);
    return arguments;
}

void useBinaryStandardStreams() {
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
}

bool isSuperUser() {
    return false;
}

#else

int processId() {
    return static_cast<int>(getpid());
}

std::vector<std::string> programArguments(int argc, char** argv) {
    // argc can be 0, and then argv + 1 would lie behind the end of the range.
    return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
}

void useBinaryStandardStreams() {}

bool isSuperUser() {
    return geteuid() == 0;
}

#endif

}  // namespace tavrine::platform
