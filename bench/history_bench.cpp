// The command history: loading a file of 500 and of 20,000 lines (one that
// another program wrote, each line a command), and what a start costs the
// window's thread for it now that the file is written on a thread of its own.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "launch/command_history.h"

namespace {

namespace fs = std::filesystem;

class HistoryFile {
 public:
  explicit HistoryFile(int lines) {
    std::string pattern = (fs::temp_directory_path() / "tarvo-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return;
    root_ = pattern;
    fs::create_directories(fs::path(root_) / "tarvo");
    std::ofstream out(fs::path(root_) / "tarvo" / "history");
    for (int i = 0; i < lines; ++i) out << "program-" << i << " --option value-" << i % 977 << "\n";
    setenv("XDG_STATE_HOME", root_.c_str(), 1);
  }
  ~HistoryFile() {
    std::error_code ignored;
    if (!root_.empty()) fs::remove_all(root_, ignored);
  }
  bool ok() const { return !root_.empty(); }

 private:
  std::string root_;
};

void BM_HistoryLoad(benchmark::State& state) {
  HistoryFile file(static_cast<int>(state.range(0)));
  if (!file.ok()) return state.SkipWithError("no temporary directory");
  for (auto _ : state) {
    commandHistory = initialCommandHistory();
    loadCommandHistory(50);
    benchmark::DoNotOptimize(commandHistory.commands.data());
  }
  commandHistory = initialCommandHistory();
}
BENCHMARK(BM_HistoryLoad)->Arg(500)->Arg(20000)->Unit(benchmark::kMillisecond);

// What the window's thread spends on the history at a start: the list
// changed and handed over; the write itself is waited for outside the time.
void BM_HistoryAtAStart(benchmark::State& state) {
  HistoryFile file(500);
  if (!file.ok()) return state.SkipWithError("no temporary directory");
  commandHistory = initialCommandHistory();
  loadCommandHistory(50);
  int n = 0;
  for (auto _ : state) {
    rememberCommand("started command " + std::to_string(++n % 700), 50);
    state.PauseTiming();
    finishCommandHistoryWrites();
    state.ResumeTiming();
  }
  commandHistory = initialCommandHistory();
}
BENCHMARK(BM_HistoryAtAStart)->Iterations(200)->Unit(benchmark::kMicrosecond);

}  // namespace
