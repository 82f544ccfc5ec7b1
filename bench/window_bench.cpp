// The cost of the message model the program runs on: a sent message, and a
// posted one taken from the queue and dispatched, on the headless backend.
#include <benchmark/benchmark.h>

#include "platform/api/pm_win.h"
#include "platform/backends/headless/headless_driver.h"

namespace {

ULONG handledCount = 0;

// WM_USER is answered here with 1 and never reaches WinDefWindowProc, so the client benchmarks
// time message delivery plus one increment.
MRESULT CountingWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_USER) {
    ++handledCount;
    return MRFROMLONG(1);
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

struct BenchWindow {
  HAB hab = 0;
  HMQ hmq = 0;
  HWND client = 0;
  HWND frame = 0;

  // The class must be registered before the frame is created, since its client names "Bench".
  // Running until idle last keeps work left over from creation out of the timed loops.
  BenchWindow() {
    platform::headless::reset();
    hab = WinInitialize(0);
    hmq = WinCreateMsgQueue(hab, 0);
    WinRegisterClass(hab, "Bench", CountingWindowProc, CS_SIZEREDRAW, 0);
    ULONG flags = FCF_TITLEBAR | FCF_SYSMENU;
    frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "Bench", "Bench", 0, 0, 0, &client);
    platform::headless::runUntilIdle();
  }
  // Undoes the constructor in reverse; the client is the frame's child and goes with it.
  ~BenchWindow() {
    WinDestroyWindow(frame);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
  }
};

void BM_SendMessage(benchmark::State& state) {
  BenchWindow window;
  for (auto _ : state) benchmark::DoNotOptimize(WinSendMsg(window.client, WM_USER, MPVOID, MPVOID));
}
BENCHMARK(BM_SendMessage);

void BM_SendMessageThroughFrame(benchmark::State& state) {
  BenchWindow window;
  for (auto _ : state) benchmark::DoNotOptimize(WinSendMsg(window.frame, WM_USER, MPVOID, MPVOID));
}
BENCHMARK(BM_SendMessageThroughFrame);

// Each pass posts one message before taking one, so WinGetMsg has something to return. Its zero
// window and message range filter nothing out.
void BM_PostGetDispatch(benchmark::State& state) {
  BenchWindow window;
  QMSG qmsg;
  for (auto _ : state) {
    WinPostMsg(window.client, WM_USER, MPVOID, MPVOID);
    WinGetMsg(window.hab, &qmsg, 0, 0, 0);
    WinDispatchMsg(window.hab, &qmsg);
  }
  benchmark::DoNotOptimize(handledCount);
}
BENCHMARK(BM_PostGetDispatch);

}  // namespace
