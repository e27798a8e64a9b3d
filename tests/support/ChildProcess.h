#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Tests whose work must run in a process of its own (to be killed, or to hold a lock against the
// test) start a copy of their own test program with `--child ROLE ARGUMENTS...`; its main (see
// TestMain.cpp) then runs the role registered under that name instead of the tests.
namespace tavrine::testing {

// A role's work; its result is the child's exit code. Arguments are UTF-8.
using ChildRole = std::function<int(const std::vector<std::string>& arguments)>;

// Registers `role` under `name`; true, so that a test file can do it as it starts:
// `const bool registered = addChildRole("name", work);`.
bool addChildRole(const std::string& name, ChildRole role);

// The exit code of the role that `arguments` (those after the program's name) ask for, or
// nothing when they ask for none.
std::optional<int> runChildRole(const std::vector<std::string>& arguments);

// The path of the running program, UTF-8.
std::string currentProgram();

// A running program. Ended at once (killed) when the object goes while it still runs.
class ChildProcess {
  public:
    // Starts `program` with `arguments`; with `outputFile` (`errorFile`), its standard output
    // (error) goes to that file.
    ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                 const std::string& outputFile = {}, const std::string& errorFile = {});
    // A copy of this test program running the role `role`.
    static ChildProcess ofRole(const std::string& role, std::vector<std::string> arguments);
    ~ChildProcess();
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&&) = delete;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const;
    // Ends the program at once, as a crash or a power cut would: it runs no more code.
    void kill();
    // Waits until the program has ended: its exit code, or nothing when it was killed or never
    // started.
    std::optional<int> wait();

  private:
#ifdef _WIN32
    void* m_process = nullptr;
    bool m_killed = false;
#else
    int m_pid = -1;
#endif
    bool m_waited = false;
    std::optional<int> m_exitCode;
};

// Waits until `done()` holds, asking every few milliseconds (another process makes it come true);
// false when it has not within `limit`.
bool waitUntil(const std::function<bool()>& done,
               std::chrono::milliseconds limit = std::chrono::seconds(60));

}  // namespace tavrine::testing
