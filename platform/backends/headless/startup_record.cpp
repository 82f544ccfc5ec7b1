/*
 * Turns the calls made on the startup notifier into a list of StartupRequest entries, in call
 * order. resetStartupRecord both empties the list and installs the recorder, so it has to run
 * before anything can be recorded.
 */
#include "platform/backends/headless/startup_record.h"

#include "platform/backends/headless/headless_driver.h"

namespace platform::headless {
namespace {

std::vector<StartupRequest> requests;

class RecordingNotifier final : public StartupNotifier {
 public:
  uint32_t userActionTime() override { return static_cast<uint32_t>(clock()); }
  void beginStartup(const StartupSequence& sequence) override {
    requests.push_back({StartupRequest::Begin, sequence, sequence.id, 0});
  }
  void watchStartup(const std::string& id, pid_t pid) override {
    requests.push_back({StartupRequest::Watch, {}, id, pid});
  }
  void endStartup(const std::string& id) override { requests.push_back({StartupRequest::End, {}, id, 0}); }
};

}  // namespace

const std::vector<StartupRequest>& startupRequests() {
  return requests;
}

void resetStartupRecord() {
  // Static because only its address is passed on, and the notifier must outlive this call.
  static RecordingNotifier notifier;
  requests.clear();
  setStartupNotifier(&notifier);
}

}  // namespace platform::headless
