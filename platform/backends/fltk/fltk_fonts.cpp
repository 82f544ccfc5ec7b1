// Fonts: the system font, a window's PP_FONTNAMESIZE as an FLTK face and
// size at the screen's resolution, and the width of a text in it.
//
// The system font's average character width is taken from a sample of 52
// letters, whose glyphs the font library must load and hint, and send to the
// X server, to measure them: at start-up, before the window maps, that is a
// good part of what the program pays beyond opening the font.  So the width
// is remembered in the user's cache directory, one line a font: the width,
// and what decides it (the font file and its version, the pixel size and how
// the glyphs are hinted and rendered).  Another font, size, scale or
// rendering setting finds no line and is measured anew.
// fl_xftfont, the font fl_font opened, is declared for FLTK's internals;
// the first FLTK header read declares it.
#define FL_INTERNALS
#include <FL/x.H>
#undef FL_INTERNALS

#include <FL/Enumerations.H>
#include <FL/fl_draw.H>
#include <X11/Xft/Xft.h>
#include <malloc.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/backends/fltk/fltk_internal.h"
#include "platform/filesys/base_directory.h"
#include "platform/filesys/file_system.h"
#include "platform/filesys/small_file.h"
#include "platform/text/code_page_text.h"
#include "platform/text/font_width_cache.h"

namespace platform::fltk {

namespace {

constexpr char kSample[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
// Part of every key, so that another way of measuring finds none of the old lines.
constexpr char kMeasureVersion[] = "sample52";
constexpr size_t kMostFontsRemembered = 16;
constexpr size_t kMostCacheBytes = 64 * 1024;

// What decides the width of the sample in the font fl_font opened; empty when
// it cannot be told, and the width is then measured every time.
std::string currentFontKey() {
  const auto* font = static_cast<const XftFont*>(fl_xftfont);
  if (font == nullptr || font->pattern == nullptr) return {};
  FcObjectSet* objects = FcObjectSetBuild(
      FC_FILE, FC_INDEX, FC_FONTVERSION, FC_PIXEL_SIZE, FC_WEIGHT, FC_SLANT, FC_WIDTH, FC_SPACING,
      FC_CHAR_WIDTH, FC_HINTING, FC_HINT_STYLE, FC_AUTOHINT, FC_ANTIALIAS, FC_RGBA, FC_LCD_FILTER,
      FC_EMBOLDEN, FC_EMBEDDED_BITMAP, FC_MATRIX, FC_VERTICAL_LAYOUT, nullptr);
  if (objects == nullptr) return {};
  FcPattern* chosen = FcPatternFilter(font->pattern, objects);
  FcObjectSetDestroy(objects);
  if (chosen == nullptr) return {};
  FcChar8* text = FcNameUnparse(chosen);
  FcPatternDestroy(chosen);
  if (text == nullptr) return {};
  std::string key = std::string(kMeasureVersion) + " " + reinterpret_cast<const char*>(text);
  std::free(text);
  // A font file replaced in place, by an update, may measure otherwise.
  FcChar8* file = nullptr;
  struct stat status;
  if (FcPatternGetString(font->pattern, FC_FILE, 0, &file) != FcResultMatch ||
      stat(reinterpret_cast<const char*>(file), &status) != 0)
    return {};
  key += " mtime=" + std::to_string(status.st_mtim.tv_sec) + "." + std::to_string(status.st_mtim.tv_nsec) +
         " bytes=" + std::to_string(status.st_size);
  if (key.find('\n') != std::string::npos) return {};
  return key;
}

std::string widthCachePath() {
  const std::string directory = userBaseDirectory("XDG_CACHE_HOME", ".cache");
  return directory.empty() ? directory : directory + "/font-widths";
}

// A cache that cannot be written costs a measurement at the next start,
// nothing more.
void rememberWidth(const std::string& path, const std::string& text, const std::string& key, LONG width) {
  const std::string bytes = fontWidthCacheWith(text, key, width, kMostFontsRemembered);
  if (!makeDirectories(path.substr(0, path.rfind('/')))) return;
  (void)replaceFileContents(path.c_str(), bytes.data(), ULONG(bytes.size()));
}

// The set-up's thread, while it runs: fontconfig's start (reading its
// configuration files and font caches) is most of what a start of the
// program costs, 5.5 to 8.5 ms of some 10 on the test machine, where
// connecting, claiming the instance and asking the window manager before
// the first font take 1 to 1.5; it needs nothing of the X connection, so it
// runs beside them.  Fontconfig is reached only through a font, and the
// first is opened after awaitFontSetUp, so the thread is the only user of
// fontconfig while it runs.
pthread_t gSetUpThread;
bool gSetUpRunning = false;
bool gSetUpBegun = false;
// Fontconfig's parser recurses with the nesting of its files, which is
// shallow; only the pages it touches are memory.
constexpr size_t kSetUpStackBytes = 1024 * 1024;
void* gSetUpStack = MAP_FAILED;
cpu_set_t gProgramCpus;  // where the program may run, for the wait
bool gCpusKept = false;

void* setUpFontconfig(void*) {
  // A failure is fontconfig's to tell again when the first font asks.
  (void)FcInit();
  return nullptr;
}

}  // namespace

void beginFontSetUp() {
  if (gSetUpBegun) return;
  gSetUpBegun = true;
  // On one processor the thread could only take turns with the program.
  gCpusKept = sched_getaffinity(0, sizeof gProgramCpus, &gProgramCpus) == 0;
  if (gCpusKept && CPU_COUNT(&gProgramCpus) < 2) return;
  // A stack of its own, given back at the end (the C library would keep a
  // thread's stack for the next thread, with the pages fontconfig touched),
  // with a page below it that faults rather than lets it run over.
  gSetUpStack =
      mmap(nullptr, kSetUpStackBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
  if (gSetUpStack == MAP_FAILED) return;
  const long page = sysconf(_SC_PAGESIZE);
  const size_t guard = page > 0 ? size_t(page) : 4096;
  (void)mprotect(gSetUpStack, guard, PROT_NONE);
  // The thread allocates in a heap of its own: fontconfig's start is tens
  // of thousands of small allocations, and in the program's heap each that
  // meets one of the program's thread waits on the heap's lock (0.7 ms of a
  // start on the test machine).  The program's later threads (the session
  // client's, the history writer's) take that heap after it, and no more
  // are made: what fontconfig keeps, and the holes its start leaves, cost
  // some 50 KiB beside one heap.
  (void)mallopt(M_ARENA_MAX, 2);
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstack(&attributes, static_cast<char*>(gSetUpStack) + guard, kSetUpStackBytes - guard);
  // The scheduler starts a new thread on its creator's processor, where it
  // would take the program's place for a few milliseconds before either
  // moved: the thread starts on another one.
  const int here = sched_getcpu();
  if (gCpusKept && here >= 0 && here < CPU_SETSIZE) {
    cpu_set_t others = gProgramCpus;
    CPU_CLR(here, &others);
    pthread_attr_setaffinity_np(&attributes, sizeof others, &others);
  }
  // Signals are the program's thread's to take: the thread starts with all
  // of them blocked.  A thread that cannot start leaves fontconfig to start
  // with the first font, as it would without one.
  sigset_t all, previous;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  gSetUpRunning = pthread_create(&gSetUpThread, &attributes, setUpFontconfig, nullptr) == 0;
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  pthread_attr_destroy(&attributes);
  if (!gSetUpRunning) (void)munmap(gSetUpStack, kSetUpStackBytes);
}

void awaitFontSetUp() {
  if (!gSetUpRunning) return;
  gSetUpRunning = false;
  // While the program waits, its own processor is free for the thread.
  if (gCpusKept) (void)pthread_setaffinity_np(gSetUpThread, sizeof gProgramCpus, &gProgramCpus);
  pthread_join(gSetUpThread, nullptr);
  (void)munmap(gSetUpStack, kSetUpStackBytes);
}

LONG averageCharWidthOfCurrentFont() {
  const std::string key = currentFontKey();
  const std::string path = key.empty() ? std::string() : widthCachePath();
  std::string bytes;
  bool cut = false;
  if (!path.empty() && readSmallFile(path.c_str(), kMostCacheBytes, &bytes, &cut) != NO_ERROR) bytes.clear();
  // A width no font of this size has is measured again (font_width_cache.h).
  if (std::optional<long> width = cachedFontWidth(bytes, key, fl_size())) return LONG(*width);
  const LONG width = LONG(fl_width(kSample) / (sizeof kSample - 1) + 0.5);
  if (!path.empty()) rememberWidth(path, bytes, key, width);
  return width;
}

FontChoice systemFont() {
  return FontChoice{FL_HELVETICA, scaled(12)};
}

FontChoice fontOf(HWND hwnd) {
  view::FontRequest f = view::font(hwnd);
  if (f.points <= 0) return systemFont();
  int face = FL_HELVETICA;
  std::string name = f.face;
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  if (name.find("courier") != std::string::npos) face = FL_FREE_FONT;
  if (name.find("times") != std::string::npos) face = FL_TIMES;
  if (name.find("bold") != std::string::npos) face = face == FL_FREE_FONT ? FL_FREE_FONT + 1 : face + FL_BOLD;
  // Points at the screen's resolution.
  int size = std::max(4, int(f.points * 96.0 * gScale / 72.0 + 0.5));
  return FontChoice{face, size};
}

LONG FltkBackend::textWidth(HWND hwnd, std::string_view text) {
  FontChoice f = fontOf(hwnd);
  fl_font(f.face, f.size);
  const std::string shown = utf8TextOf(text);  // as drawn: a code page 850 text in UTF-8
  return LONG(fl_width(shown.data(), int(shown.size())) + 0.5);
}

}  // namespace platform::fltk
