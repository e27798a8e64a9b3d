/*
 * Starts child processes for tests and collects their exit codes, with CreateProcessW on Windows
 * and posix_spawn elsewhere. A child can be another program or, through ofRole, this same program
 * started again with an option and a role name; runChildRole recognizes these in the child and
 * calls the function that addChildRole registered. A child that was started is waited for once, by
 * wait() or by the destructor, which kills it first. After that m_waited keeps the handle or
 * process id from being used again.
 */
#include "support/ChildProcess.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <thread>
#include <utility>

#include "platform/Files.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

// POSIX leaves this declaration to the program. It is passed on so that the child gets the
// parent's environment.
extern char** environ;
#endif

namespace tavrine::testing {
namespace {

constexpr const char* kChildOption = "--child";

// Built on first use, so roles can be registered while static objects of other source files are
// still being initialized.
std::map<std::string, ChildRole>& roles() {
    static std::map<std::string, ChildRole> registered;
    return registered;
}

}  // namespace

// A second role of the same name replaces the first. The constant result allows a call to
// initialize a static variable.
bool addChildRole(const std::string& name, ChildRole role) {
    roles()[name] = std::move(role);
    return true;
}

// Expects the arguments without the program name. Empty means this is no child and the caller
// should go on as usual; {"--child", "r", "x"} calls role r with {"x"}.
std::optional<int> runChildRole(const std::vector<std::string>& arguments) {
    if (arguments.size() < 2 || arguments[0] != kChildOption) return std::nullopt;
    const auto role = roles().find(arguments[1]);
    if (role == roles().end()) {
        std::fprintf(stderr, "no child role %s\n", arguments[1].c_str());
        // The code shells use for a command that was not found.
        return 127;
    }
    return role->second({arguments.begin() + 2, arguments.end()});
}

ChildProcess ChildProcess::ofRole(const std::string& role, std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {kChildOption, role});
    return ChildProcess(currentProgram(), arguments);
}

// A child still running is killed and then waited for, so none outlives its object. Moved-from
// objects count as not started and do nothing here.
ChildProcess::~ChildProcess() {
    if (!started() || m_waited) return;
    kill();
    wait();
}

// The condition is tested before the time, so it is tried at least once even with a limit of zero.
// The steady clock keeps the limit independent of changes to the system time.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

#ifdef _WIN32

namespace {

// wait() does not pass this code on: after a successful kill it returns an empty result.
constexpr DWORD kKilledExitCode = 0xDEAD;

std::wstring wide(const std::string& utf8) {
    // MultiByteToWideChar treats a length of zero as an error, so empty text is handled apart.
    if (utf8.empty()) return {};
    const int size =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), size);
    return out;
}

// One argument quoted as the C runtime splits a command line: backslashes are literal except
// before a quote, where they and the quote are escaped.
std::wstring quoted(const std::wstring& argument) {
    std::wstring out = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Before a quote, n backslashes become 2n + 1: a\"b is written as a\\\"b. Before other
        // characters they stay as they are.
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    // The closing quote follows, so trailing backslashes are doubled; otherwise the last one would
    // escape it.
    out.append(backslashes * 2, L'\\');
    return out + L"\"";
}

// A file, created afresh, that the child writes one of its standard streams to.
HANDLE createdForChild(const std::string& file) {
    // TRUE makes the handle inheritable; without it the child could not write through it.
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    return CreateFileW(platform::toPath(file).c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherited,
                       CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

std::string currentProgram() {
    std::wstring path(32768, L'\0');
    // The call returns the length without the terminator, or 0 on failure, which gives an empty
    // path.
    path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
    return platform::toUtf8(std::filesystem::path(path));
}

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                           const std::string& outputFile, const std::string& errorFile) {
    std::wstring commandLine = quoted(wide(program));
    for (const std::string& argument : arguments) commandLine += L" " + quoted(wide(argument));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    // Null means that the stream is not redirected, while a file that could not be created gives
    // INVALID_HANDLE_VALUE. The two are kept apart below, and the second prevents the start.
    const HANDLE output = outputFile.empty() ? nullptr : createdForChild(outputFile);
    const HANDLE error = errorFile.empty() ? nullptr : createdForChild(errorFile);
    const bool redirected = output != nullptr || error != nullptr;
    if (redirected) {
        // This flag replaces all three streams at once, so those not redirected are filled in with
        // the parent's own.
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = output != nullptr ? output : GetStdHandle(STD_OUTPUT_HANDLE);
        startup.hStdError = error != nullptr ? error : GetStdHandle(STD_ERROR_HANDLE);
    }
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into the command line, hence the modifiable buffer. Handles are
    // inherited only when a stream is redirected. On failure m_process stays unset and started()
    // returns false.
    if (output != INVALID_HANDLE_VALUE && error != INVALID_HANDLE_VALUE &&
        CreateProcessW(platform::toPath(program).c_str(), commandLine.data(), nullptr, nullptr,
                       redirected, 0, nullptr, nullptr, &startup, &process)) {
        CloseHandle(process.hThread);
        m_process = process.hProcess;
    }
    // The child has its own inherited handles, so the parent's are closed whether or not it
    // started.
    for (const HANDLE handle : {output, error})
        if (handle != nullptr && handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
}

// Taking the handle leaves the other object not started, so its destructor does not kill the
// child.
ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : m_process(std::exchange(other.m_process, nullptr)),
      m_killed(other.m_killed),
      m_waited(other.m_waited),
      m_exitCode(other.m_exitCode) {}

bool ChildProcess::started() const {
    return m_process != nullptr;
}

void ChildProcess::kill() {
    // If the termination fails, m_killed stays false and wait() can still report the child's own
    // exit code.
    if (started() && !m_waited) m_killed = TerminateProcess(m_process, kKilledExitCode) != 0;
}

// Empty for a child that never started or was killed. Later calls return the stored result, as the
// handle is closed here.
std::optional<int> ChildProcess::wait() {
    if (!started() || m_waited) return m_exitCode;
    WaitForSingleObject(m_process, INFINITE);
    DWORD code = 0;
    if (GetExitCodeProcess(m_process, &code) && !m_killed) m_exitCode = static_cast<int>(code);
    CloseHandle(m_process);
    m_waited = true;
    return m_exitCode;
}

#else

std::string currentProgram() {
    std::error_code error;
    // With the error argument a failure gives an empty path instead of an exception.
    return platform::toUtf8(std::filesystem::read_symlink("/proc/self/exe", error));
}

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                           const std::string& outputFile, const std::string& errorFile) {
    std::vector<std::string> words = {program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // The pointers lead into words, which must stay unchanged until the child is started.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // These opens take place in the child, on descriptors 1 and 2; the parent's own streams stay
    // as they are.
    for (const auto& [descriptor, file] : {std::pair{1, &outputFile}, std::pair{2, &errorFile}}) {
        if (!file->empty())
            posix_spawn_file_actions_addopen(&actions, descriptor, file->c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0)
        m_pid = pid;
    posix_spawn_file_actions_destroy(&actions);
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : m_pid(std::exchange(other.m_pid, -1)),
      m_waited(other.m_waited),
      m_exitCode(other.m_exitCode) {}

bool ChildProcess::started() const {
    return m_pid > 0;
}

void ChildProcess::kill() {
    // Once the child has been waited for, the system may give its id to another process, so no
    // signal is sent then.
    if (started() && !m_waited) ::kill(m_pid, SIGKILL);
}

std::optional<int> ChildProcess::wait() {
    if (!started() || m_waited) return m_exitCode;
    int status = 0;
    // A child ended by a signal, as by kill(), has no exit code, so the result stays empty as on
    // Windows.
    if (waitpid(m_pid, &status, 0) == m_pid && WIFEXITED(status)) m_exitCode = WEXITSTATUS(status);
    m_waited = true;
    return m_exitCode;
}

#endif

}  // namespace tavrine::testing
