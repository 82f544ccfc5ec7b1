// What a typed command costs before the session manager takes over: the
// split and the request, with a recording starter in place of real processes.
#include <benchmark/benchmark.h>

#include "launch/typed_command.h"
#include "platform/api/session_manager.h"
#include "platform/session/session_starter.h"

namespace {

void BM_SplitCommand(benchmark::State& state) {
  const char* command = "prog.exe -x y --long-argument value";
  for (auto _ : state) benchmark::DoNotOptimize(splitCommand(command));
}
BENCHMARK(BM_SplitCommand);

class CountingStarter : public platform::SessionStarter {
 public:
  APIRET startSession(const STARTDATA& request, ULONG*, PID*) override {
    benchmark::DoNotOptimize(request.PgmName);
    return 0;
  }
};

void BM_LaunchTypedCommand(benchmark::State& state) {
  CountingStarter starter;
  platform::setSessionStarter(&starter);
  for (auto _ : state) launchTypedCommand("prog.exe -x y", 0);
  platform::setSessionStarter(nullptr);
}
BENCHMARK(BM_LaunchTypedCommand);

}  // namespace

namespace {

// A real start of /bin/true as a graphical session: lookup, format check,
// the fork and exec of an independent process.
void BM_RealLaunchDirect(benchmark::State& state) {
  for (auto _ : state) {
    STARTDATA request{};
    request.Length = STARTDATA_FULL_LENGTH;
    request.PgmTitle = const_cast<PSZ>("bench");
    request.PgmName = const_cast<PSZ>("/bin/true");
    request.SessionType = SSF_TYPE_PM;
    ULONG session = 0;
    PID pid = 0;
    if (DosStartSession(&request, &session, &pid) != 0) state.SkipWithError("start failed");
  }
}
BENCHMARK(BM_RealLaunchDirect)->Iterations(200)->Unit(benchmark::kMicrosecond);

}  // namespace
