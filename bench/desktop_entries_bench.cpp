// What a session of the default type costs to decide and to start with 10 and
// with 5,000 desktop entries installed.  The entries are read into an index
// once; after that a launch looks the program up in it, so its cost must not
// grow with the number of entries.  The index build itself is measured too.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/api/session_manager.h"
#include "platform/session/program_kind.h"

namespace {

namespace fs = std::filesystem;

// N generated entries in a data directory of their own, every tenth for a
// terminal, and one that names /bin/true as graphical.  The directory's time
// is set well in the past: an index read just after a change is read again.
class DesktopEntries {
 public:
  explicit DesktopEntries(int count) {
    std::string pattern = (fs::temp_directory_path() / "tarvo-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return;
    root_ = pattern;
    const fs::path applications = fs::path(root_) / "data" / "applications";
    fs::create_directories(applications);
    fs::create_directories(fs::path(root_) / "none");
    fs::create_directories(fs::path(root_) / "none2");
    for (int i = 0; i < count; ++i) {
      std::ofstream entry(applications / ("bench-" + std::to_string(i) + ".desktop"));
      entry << "[Desktop Entry]\nType=Application\nName=Program " << i << "\nComment=A generated entry\n"
            << "Exec=/opt/bench/prog-" << i << " %U\nIcon=prog\nTerminal=" << (i % 10 == 0 ? "true" : "false")
            << "\nCategories=Utility;\n";
    }
    std::ofstream(applications / "true.desktop") << "[Desktop Entry]\nType=Application\nName=True\n"
                                                 << "Exec=/bin/true\nTerminal=false\n";
    const struct timespec anHourAgo[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
    utimensat(AT_FDCWD, applications.c_str(), anHourAgo, 0);
    setenv("XDG_DATA_HOME", (fs::path(root_) / "data").c_str(), 1);
    useDataDirs(false);
  }
  ~DesktopEntries() {
    std::error_code ignored;
    if (!root_.empty()) fs::remove_all(root_, ignored);
  }
  bool ok() const { return !root_.empty(); }
  // Another list of data directories makes the next decision read the index
  // again; both lists add nothing to the generated entries.
  void useDataDirs(bool second) {
    setenv("XDG_DATA_DIRS", (fs::path(root_) / (second ? "none2" : "none")).c_str(), 1);
  }

 private:
  std::string root_;
};

// The process's resident memory, in MiB: the index lives in it, and every
// fork of a launch copies its page tables.
double residentMiB() {
  std::ifstream status("/proc/self/status");
  std::string key;
  long kib = 0;
  while (status >> key) {
    if (key == "VmRSS:" && status >> kib) break;
    status.ignore(1 << 10, '\n');
  }
  return static_cast<double>(kib) / 1024;
}

void BM_DefaultSessionDecision(benchmark::State& state) {
  DesktopEntries entries(static_cast<int>(state.range(0)));
  if (!entries.ok()) return state.SkipWithError("no temporary directory");
  const std::string named = "/opt/bench/prog-" + std::to_string(state.range(0) / 2 + 1);
  benchmark::DoNotOptimize(platform::programKind(named));  // builds the index
  for (auto _ : state) benchmark::DoNotOptimize(platform::programKind(named));
  state.counters["rss_MiB"] = residentMiB();
}
BENCHMARK(BM_DefaultSessionDecision)->Arg(10)->Arg(5000)->Unit(benchmark::kMicrosecond);

// A program no entry names: the index says nothing and its ELF file is read.
void BM_DefaultSessionDecisionUnlisted(benchmark::State& state) {
  DesktopEntries entries(static_cast<int>(state.range(0)));
  if (!entries.ok()) return state.SkipWithError("no temporary directory");
  benchmark::DoNotOptimize(platform::programKind("/bin/sh"));
  for (auto _ : state) benchmark::DoNotOptimize(platform::programKind("/bin/sh"));
}
BENCHMARK(BM_DefaultSessionDecisionUnlisted)->Arg(10)->Arg(5000)->Unit(benchmark::kMicrosecond);

// The first decision after the entries changed: the whole index is read.
void BM_DesktopIndexBuild(benchmark::State& state) {
  DesktopEntries entries(static_cast<int>(state.range(0)));
  if (!entries.ok()) return state.SkipWithError("no temporary directory");
  bool second = false;
  for (auto _ : state) {
    state.PauseTiming();
    entries.useDataDirs(second = !second);
    state.ResumeTiming();
    benchmark::DoNotOptimize(platform::programKind("/opt/bench/prog-1"));
  }
}
BENCHMARK(BM_DesktopIndexBuild)->Arg(10)->Arg(5000)->Unit(benchmark::kMillisecond);

// A whole start of a default-type session, of a program an entry names as
// graphical: the decision, the checks, the fork and exec.
void BM_DefaultSessionLaunch(benchmark::State& state) {
  DesktopEntries entries(static_cast<int>(state.range(0)));
  if (!entries.ok()) return state.SkipWithError("no temporary directory");
  benchmark::DoNotOptimize(platform::programKind("/bin/true"));
  for (auto _ : state) {
    STARTDATA request{};
    request.Length = STARTDATA_FULL_LENGTH;
    request.PgmTitle = const_cast<PSZ>("bench");
    request.PgmName = const_cast<PSZ>("/bin/true");
    request.SessionType = SSF_TYPE_DEFAULT;
    ULONG session = 0;
    PID pid = 0;
    if (DosStartSession(&request, &session, &pid) != 0) state.SkipWithError("start failed");
  }
}
BENCHMARK(BM_DefaultSessionLaunch)->Arg(10)->Arg(5000)->Iterations(300)->Unit(benchmark::kMicrosecond);

}  // namespace
