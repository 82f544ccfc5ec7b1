// What a Tab in the command field costs with 10, 1,000, 10,000 and 65,000
// programs on PATH: the first one, which reads the names, and a later one,
// which only looks at the directories' times and searches the names it has;
// the later one with every program a match ("prog-").
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "launch/command_completion.h"

namespace {

namespace fs = std::filesystem;

// N programs spread over four directories, as a PATH usually has them.
class ProgramsOnPath {
 public:
  explicit ProgramsOnPath(int count) {
    std::string pattern = (fs::temp_directory_path() / "tarvo-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return;
    root_ = pattern;
    for (int d = 0; d < 4; ++d) {
      const fs::path directory = fs::path(root_) / ("bin" + std::to_string(d));
      fs::create_directories(directory);
      if (!searchPath_.empty()) searchPath_ += ':';
      searchPath_ += directory.string();
    }
    for (int i = 0; i < count; ++i) {
      const fs::path program =
          fs::path(root_) / ("bin" + std::to_string(i % 4)) / ("prog-" + std::to_string(i));
      std::ofstream(program) << "#!/bin/sh\n";
      chmod(program.c_str(), 0755);
    }
    // Directories changed just now are read again at the next Tab, as a
    // name added in the same tick of the clock would not show.
    const timespec anHourAgo[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
    for (int d = 0; d < 4; ++d)
      utimensat(AT_FDCWD, (fs::path(root_) / ("bin" + std::to_string(d))).c_str(), anHourAgo, 0);
  }
  ~ProgramsOnPath() {
    std::error_code ignored;
    if (!root_.empty()) fs::remove_all(root_, ignored);
  }
  const std::string& searchPath() const { return searchPath_; }
  const std::string& home() const { return root_; }

 private:
  std::string root_;
  std::string searchPath_;
};

// One Tab after typed, completed as far as the matches agree.
void tab(const ProgramsOnPath& programs, benchmark::State& state, const std::string& typed = "prog-") {
  CommandFieldText field{typed, typed.size()};
  commandCompletion = initialCommandCompletion();
  if (completeCommand(field, 50, false, programs.searchPath(), programs.home()) !=
      CompletionOutcome::completed)
    state.SkipWithError("no completion");
  benchmark::DoNotOptimize(field);
}

void BM_FirstTab(benchmark::State& state) {
  ProgramsOnPath programs(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    programNameIndex = ProgramNameIndex{};
    tab(programs, state);
  }
}
BENCHMARK(BM_FirstTab)->Arg(10)->Arg(1000)->Arg(10000)->Arg(65000)->Unit(benchmark::kMillisecond);

void BM_LaterTab(benchmark::State& state) {
  ProgramsOnPath programs(static_cast<int>(state.range(0)));
  programNameIndex = ProgramNameIndex{};
  tab(programs, state);
  for (auto _ : state) tab(programs, state);
}
BENCHMARK(BM_LaterTab)->Arg(10)->Arg(1000)->Arg(10000)->Arg(65000)->Unit(benchmark::kMicrosecond);

// A later Tab that steps to the next of all the matches.
void BM_LaterTabStepping(benchmark::State& state) {
  ProgramsOnPath programs(static_cast<int>(state.range(0)));
  programNameIndex = ProgramNameIndex{};
  tab(programs, state);
  CommandFieldText field{"prog-", 5};
  commandCompletion = initialCommandCompletion();
  (void)completeCommand(field, 50, false, programs.searchPath(), programs.home());
  for (auto _ : state)
    benchmark::DoNotOptimize(completeCommand(field, 50, false, programs.searchPath(), programs.home()));
}
BENCHMARK(BM_LaterTabStepping)->Arg(65000)->Unit(benchmark::kMicrosecond);

}  // namespace
