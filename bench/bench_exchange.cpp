// Export and import of a 100,000-node tree (folders nested up to 8 deep) as plain files, for two
// sizes of code: about 21 MB and three times as much. Prints the time of each and how far the peak
// memory of a fresh process rose during it, which should not follow the size of the code: codes
// are read and written one at a time. Beside it, the floor: writing as many files of the same
// sizes, and nothing else. The import runs as tavrine-store runs it (one commit, no undo step) and
// as the program's command does, whose undo step keeps the change set, and so the codes.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "BenchStores.h"
#include "app/Shell.h"
#include "commands/ExchangeCommands.h"
#include "exchange/Export.h"
#include "exchange/Import.h"
#include "support/FakeDesktop.h"
#include "text/Gbk.h"

namespace {

using namespace tavrine;
namespace fs = std::filesystem;

constexpr int kNodes = 100000;
constexpr int kMaxDepth = 8;

// The process's resident memory now, or its peak since the last reset, in MB.
double memoryMb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with(field))
            return std::atof(line.c_str() + std::string(field).size()) / 1024.0;
    return 0;
}

struct Figures {
    double ms;
    double peakRiseMb;
};

// Times `work`, and how far the peak resident memory rose above what was resident before it.
Figures measure(const std::function<void()>& work) {
    std::ofstream("/proc/self/clear_refs") << "5";  // resets the peak to the present
    const double before = memoryMb("VmRSS:");
    const auto start = std::chrono::steady_clock::now();
    work();
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return {ms, memoryMb("VmHWM:") - before};
}

// The import dialog answers with one directory; the progress never stops it.
class ScriptedExchange : public exchange::ExchangePort {
  public:
    explicit ScriptedExchange(std::string dir) : m_dir(std::move(dir)) {}
    std::optional<ExportChoice> chooseExportDirectory(const std::string&) override {
        return std::nullopt;
    }
    std::optional<std::string> chooseImportDirectory() override { return m_dir; }
    std::optional<std::string> choosePageFile(const std::string&) override { return std::nullopt; }
    void beginProgress(const std::string&, int) override {}
    bool showProgress(int) override { return true; }
    void endProgress() override {}

  private:
    std::string m_dir;
};

// Runs `work` in a process of its own, so that what an earlier run left on the heap hides
// nothing of its peak.
Figures inChild(const std::function<Figures()>& work) {
    int channel[2];
    if (pipe(channel) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        const Figures f = work();
        (void)!write(channel[1], &f, sizeof f);
        _exit(0);
    }
    Figures f{};
    close(channel[1]);
    if (read(channel[0], &f, sizeof f) != sizeof f) f = {};
    close(channel[0]);
    waitpid(pid, nullptr, 0);
    return f;
}

void report(const char* what, const Figures& f) {
    std::printf("  %-46s %8.0f ms   peak memory +%6.1f MB\n", what, f.ms, f.peakRiseMb);
}

// The files an export writes, and the directories, without the store, names or manifest.
Figures writeFilesOnly(const fs::path& exported, const fs::path& copy) {
    std::vector<std::pair<fs::path, std::uintmax_t>> files;
    for (const auto& e : fs::recursive_directory_iterator(exported))
        files.emplace_back(fs::relative(e.path(), exported), e.is_directory() ? 0 : e.file_size());
    return measure([&] {
        for (const auto& [relative, size] : files) {
            if (size == 0 && relative.extension() != ".txt") {
                fs::create_directories(copy / relative);
                continue;
            }
            std::ofstream(copy / relative, std::ios::binary) << std::string(size, 'x');
        }
    });
}

void runScale(const fs::path& root, int scale) {
    const fs::path dir = root / ("scale" + std::to_string(scale));
    fs::create_directories(dir);
    const double mb =
        bench::writeRandomTree((dir / "source.edb").string(), kNodes, kMaxDepth, scale,
                               [](int k) { return text::utf8ToGbk("片段") + std::to_string(k); });
    std::printf("%d nodes, %.1f MB of code\n", kNodes, mb);
    const fs::path out = dir / "export";
    report("export of the whole tree", inChild([&] {
               store::SnippetStore source((dir / "source.edb").string());
               tree::NodeTree tree;
               source.OpenStore(tree);
               return measure([&] {
                   exchange::exportBranch(source, tree, 0, out, exchange::CodeEncoding::Utf8,
                                          [](int) { return true; });
               });
           }));
    report("(floor: the same files and directories only)",
           inChild([&] { return writeFilesOnly(out, dir / "floor"); }));
    report("import, as tavrine-store does it", inChild([&] {
               store::SnippetStore target((dir / "target.edb").string());
               tree::NodeTree tree;
               target.CreateStore();
               target.OpenStore(tree);
               return measure([&] {
                   std::string error;
                   const auto plan = exchange::planImport(out, error);
                   store::RecordFile::Transaction transaction(target.records());
                   exchange::importPlan(target, tree, 0, *plan, [](int) { return true; });
                   target.SaveTreeStructure(tree);
                   transaction.commit();
               });
           }));
    report("import, as the program's command does it", inChild([&] {
               testing::FakeDesktop desktop;
               ScriptedExchange port(out.string());
               fs::create_directories(dir / "program");
               state::Ports ports = desktop.ports();
               ports.exchange = &port;
               app::Shell shell((dir / "program").string(), ports);
               shell.OnMainWindowCreated();
               return measure([&] {
                   commands::ImportDirectory(shell.state().storeSession, shell.state().status,
                                             shell.state().ports.exchange);
               });
           }));
}

}  // namespace

int main() {
    char dirTemplate[] = "/tmp/tavrine-bench-XXXXXX";
    const fs::path root = mkdtemp(dirTemplate);
    for (const int scale : {1, 3}) runScale(root, scale);
    fs::remove_all(root);
    return 0;
}
