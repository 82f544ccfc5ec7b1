// What a session of the default type costs to decide and to start with 100,
// 5,000 and 50,000 desktop entries installed.  The entries are read into an
// index once; after that a launch looks the program up in it and reads the
// one entry it names, so its cost must not grow with the number of entries.
// The index build is measured too: whole, and as the desktop backend does it,
// in idle slices (the longest slice is what the window waits), and the
// lookup of a start that comes while the index is being built again.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/api/session_manager.h"
#include "platform/session/desktop_entries.h"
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
      std::ofstream entry(applications / ("org.example.Program" + std::to_string(i) + ".desktop"));
      entry << "[Desktop Entry]\nType=Application\nName=Program " << i << "\nComment=A generated entry\n"
            << "Exec=/opt/bench/prog-" << i << " %U\nIcon=prog\nTerminal=" << (i % 10 == 0 ? "true" : "false")
            << "\nCategories=Utility;\n";
    }
    std::ofstream(applications / "true.desktop") << "[Desktop Entry]\nType=Application\nName=True\n"
                                                 << "Exec=/bin/true\nTerminal=false\n";
    applications_ = applications.string();
    setTime(time(nullptr) - 3600);
    setenv("XDG_DATA_HOME", (fs::path(root_) / "data").c_str(), 1);
    useDataDirs(false);
  }
  ~DesktopEntries() {
    std::error_code ignored;
    if (!root_.empty()) fs::remove_all(root_, ignored);
  }
  bool ok() const { return !root_.empty(); }
  void setTime(time_t seconds) const {
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    utimensat(AT_FDCWD, applications_.c_str(), times, 0);
  }
  // Another list of data directories makes the next decision read the index
  // again; both lists add nothing to the generated entries.
  void useDataDirs(bool second) {
    setenv("XDG_DATA_DIRS", (fs::path(root_) / (second ? "none2" : "none")).c_str(), 1);
  }

 private:
  std::string root_;
  std::string applications_;
};

// The index built when idle, as the desktop backend has it, for as long as
// the object lives.
struct IndexBuiltWhenIdle {
  IndexBuiltWhenIdle() { platform::buildDesktopIndexWhenIdle(true); }
  ~IndexBuiltWhenIdle() { platform::buildDesktopIndexWhenIdle(false); }
};

double threadMicroseconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
}

// Builds in slices of the desktop backend's budget (400 us); the longest in
// us, of the wall clock and of this thread's own time, which a loaded
// machine does not stretch.
double buildInSlices(int& slices, double* longestCpu = nullptr) {
  double longest = 0, cpu = 0;
  slices = 0;
  while (platform::desktopIndexWorkPending()) {
    const auto start = std::chrono::steady_clock::now();
    const double startCpu = threadMicroseconds();
    platform::advanceDesktopIndex(400);
    cpu = std::max(cpu, threadMicroseconds() - startCpu);
    longest = std::max(
        longest, std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    ++slices;
  }
  if (longestCpu) *longestCpu = std::max(*longestCpu, cpu);
  return longest;
}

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
  // Two programs in turn: a start's second question about its program is
  // answered from the first one's scan, which each of these makes anew.
  const std::string named[2] = {"/opt/bench/prog-" + std::to_string(state.range(0) / 2 + 1),
                                "/opt/bench/prog-" + std::to_string(state.range(0) / 3 + 1)};
  benchmark::DoNotOptimize(platform::programKind(named[0]));  // builds the index
  int turn = 0;
  for (auto _ : state) benchmark::DoNotOptimize(platform::programKind(named[++turn % 2]));
  state.counters["rss_MiB"] = residentMiB();
  state.counters["index_KiB"] = static_cast<double>(platform::desktopIndexBytes()) / 1024;
}
BENCHMARK(BM_DefaultSessionDecision)->Arg(100)->Arg(5000)->Arg(50000)->Unit(benchmark::kMicrosecond);

// A program no entry names: the index says nothing and its ELF file is read.
void BM_DefaultSessionDecisionUnlisted(benchmark::State& state) {
  DesktopEntries entries(static_cast<int>(state.range(0)));
  if (!entries.ok()) return state.SkipWithError("no temporary directory");
  benchmark::DoNotOptimize(platform::programKind("/bin/sh"));
  for (auto _ : state) benchmark::DoNotOptimize(platform::programKind("/bin/sh"));
}
BENCHMARK(BM_DefaultSessionDecisionUnlisted)->Arg(100)->Arg(5000)->Arg(50000)->Unit(benchmark::kMicrosecond);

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
BENCHMARK(BM_DesktopIndexBuild)->Arg(100)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

// The same build in the desktop backend's idle slices: the time is the whole
// build's, longest_slice_us what the window waited at most.
void BM_DesktopIndexBuildInSlices(benchmark::State& state) {
  DesktopEntries entries(static_cast<int>(state.range(0)));
  if (!entries.ok()) return state.SkipWithError("no temporary directory");
  IndexBuiltWhenIdle inBackground;
  double longest = 0, longestCpu = 0;
  int slices = 0;
  for (auto _ : state) {
    state.PauseTiming();
    platform::buildDesktopIndexWhenIdle(true);
    state.ResumeTiming();
    longest = std::max(longest, buildInSlices(slices, &longestCpu));
  }
  state.counters["longest_slice_us"] = longest;
  state.counters["longest_slice_cpu_us"] = longestCpu;
  state.counters["slices"] = slices;
  state.counters["index_KiB"] = static_cast<double>(platform::desktopIndexBytes()) / 1024;
  state.counters["rss_MiB"] = residentMiB();
}
BENCHMARK(BM_DesktopIndexBuildInSlices)->Arg(100)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

// A decision right after the directory changed, with the index built when
// idle: the one program's lookup, not the index.
void BM_DefaultSessionDecisionAfterAChange(benchmark::State& state) {
  DesktopEntries entries(static_cast<int>(state.range(0)));
  if (!entries.ok()) return state.SkipWithError("no temporary directory");
  IndexBuiltWhenIdle inBackground;
  int slices = 0;
  (void)buildInSlices(slices);
  const std::string named[2] = {"/opt/bench/prog-" + std::to_string(state.range(0) / 2 + 1),
                                "/opt/bench/prog-" + std::to_string(state.range(0) / 3 + 1)};
  int turn = 0;
  time_t changed = time(nullptr) - 3000;
  for (auto _ : state) {
    state.PauseTiming();
    entries.setTime(++changed);
    state.ResumeTiming();
    benchmark::DoNotOptimize(platform::programKind(named[++turn % 2]));
  }
}
BENCHMARK(BM_DefaultSessionDecisionAfterAChange)
    ->Arg(100)
    ->Arg(5000)
    ->Arg(50000)
    ->Unit(benchmark::kMicrosecond);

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
BENCHMARK(BM_DefaultSessionLaunch)
    ->Arg(100)
    ->Arg(5000)
    ->Arg(50000)
    ->Iterations(300)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// For instruction counts (valgrind --tool=callgrind
// --toggle-collect='platform::programKind*'): 200 decisions exactly, with
// the index built beforehand in idle slices as the desktop backend has it,
// so the count divided by 200 is what one start pays.
void BM_DefaultSessionDecisionCounted(benchmark::State& state) {
  DesktopEntries entries(static_cast<int>(state.range(0)));
  if (!entries.ok()) return state.SkipWithError("no temporary directory");
  IndexBuiltWhenIdle inBackground;
  int slices = 0;
  (void)buildInSlices(slices);
  const std::string named[2] = {"/opt/bench/prog-" + std::to_string(state.range(0) / 2 + 1),
                                "/opt/bench/prog-" + std::to_string(state.range(0) / 3 + 1)};
  int turn = 0;
  for (auto _ : state) benchmark::DoNotOptimize(platform::programKind(named[++turn % 2]));
}
BENCHMARK(BM_DefaultSessionDecisionCounted)->Arg(0)->Arg(100)->Arg(50000)->Iterations(200);

}  // namespace
