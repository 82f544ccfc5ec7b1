// The desktop's own file dialog and the help viewer.
// Neither runs a loop of its own: they are shown, the core's nested loop
// keeps waiting through the backend, and their answers are polled after each
// wait, so the program's timers and painting go on while they are open.
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_File_Browser.H>
#include <FL/Fl_Help_View.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Return_Button.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <string>

#include "platform/api/pm_win.h"
#include "platform/backends/fltk/fltk_backend.h"
#include "platform/filesys/file_system.h"
#include "platform/filesys/home_directory.h"
#include "platform/window/window_input.h"

namespace platform::fltk {

namespace {

// A small modal question or notice of the file dialog's own: Yes/No, or OK
// alone; polled like the chooser.
class Question {
 public:
  Question(const std::string& title, const std::string& text, bool yesNo) : text_(text), title_(title) {
    int pad = scaled(12), bh = scaled(28), bw = scaled(80);
    // Wide enough for its longest line (a path breaks nowhere), as far as
    // the screen allows; high enough for its lines.
    fl_font(FL_HELVETICA, scaled(13));
    int longest = 0, lines = 0;
    for (size_t start = 0; start <= text_.size(); ++lines) {
      size_t end = std::min(text_.find('\n', start), text_.size());
      longest = std::max(longest, int(fl_width(text_.c_str() + start, int(end - start))));
      start = end + 1;
    }
    int w = std::clamp(longest + 2 * pad + scaled(8), scaled(380),
                       std::max(scaled(380), placementMonitorWidth() - scaled(40)));
    int h = std::max(scaled(130), 3 * pad + bh + (lines + 1) * fl_height());
    window_ = std::make_unique<Fl_Double_Window>(centredOnPlacementMonitorX(w), centredOnPlacementMonitorY(h),
                                                 w, h, title_.c_str());
    auto* box = new Fl_Box(pad, pad, w - 2 * pad, h - 3 * pad - bh, text_.c_str());
    box->align(FL_ALIGN_INSIDE | FL_ALIGN_WRAP | FL_ALIGN_LEFT);
    box->labelsize(scaled(13));
    if (yesNo) {
      auto* yes = new Fl_Return_Button(w - 2 * (bw + pad), h - pad - bh, bw, bh, "Yes");
      auto* no = new Fl_Button(w - bw - pad, h - pad - bh, bw, bh, "No");
      yes->callback(answer, this);
      no->callback(answer, this);
      yes->labelsize(scaled(13));
      no->labelsize(scaled(13));
    } else {
      auto* ok = new Fl_Return_Button(w - bw - pad, h - pad - bh, bw, bh, "OK");
      ok->callback(answer, this);
      ok->labelsize(scaled(13));
    }
    window_->end();
    window_->set_modal();
    window_->callback([](Fl_Widget* w, void*) { w->hide(); });
    window_->show();
    focusWhenMapped(window_.get());
  }
  bool open() const { return window_->shown(); }
  bool yes() const { return yes_; }
  Fl_Window& window() { return *window_; }

 private:
  static void answer(Fl_Widget* button, void* self) {
    auto* q = static_cast<Question*>(self);
    q->yes_ = std::strcmp(button->label(), "No") != 0;
    q->window_->hide();
  }
  std::string text_, title_;
  std::unique_ptr<Fl_Double_Window> window_;
  bool yes_ = false;
};

// The file dialog: the directory's entries that match the pattern, a name
// field that takes a name, a full path or a new pattern, OK and Cancel.
// A double click (or Enter) on a directory goes into it, on a file takes it.
class FileWindow {
 public:
  FileWindow(const std::string& title, const std::string& directory, const std::string& pattern,
             const std::string& name, bool save)
      : title_(title), directory_(directory), pattern_(pattern), proposed_(name) {
    int w = scaled(460), h = scaled(400), pad = scaled(10), lh = scaled(26), bw = scaled(90);
    int ts = scaled(13);
    window_ = std::make_unique<Fl_Double_Window>(centredOnPlacementMonitorX(w), centredOnPlacementMonitorY(h),
                                                 w, h, title_.c_str());
    window_->xclass("tarvo");
    where_ = new Fl_Box(pad, pad, w - 2 * pad, lh);
    where_->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT | FL_ALIGN_CLIP);
    where_->labelsize(ts);
    list_ = new Fl_File_Browser(pad, pad + lh, w - 2 * pad, h - 4 * pad - 3 * lh);
    list_->type(FL_HOLD_BROWSER);
    list_->textsize(ts);
    list_->iconsize(uchar(std::min(255, scaled(16))));
    list_->callback(listChosen, this);
    list_->when(FL_WHEN_CHANGED | FL_WHEN_ENTER_KEY);
    int fy = h - 2 * pad - 2 * lh;
    name_ = new Fl_Input(pad + scaled(80), fy, w - 2 * pad - scaled(80), lh, "File name:");
    name_->labelsize(ts);
    name_->textsize(ts);
    auto* ok = new Fl_Return_Button(w - 2 * (bw + pad), h - pad - lh, bw, lh, save ? "Save" : "OK");
    auto* cancel = new Fl_Button(w - bw - pad, h - pad - lh, bw, lh, "Cancel");
    ok->labelsize(ts);
    cancel->labelsize(ts);
    ok->callback([](Fl_Widget*, void* self) { static_cast<FileWindow*>(self)->accept(); }, this);
    cancel->callback([](Fl_Widget*, void* self) { static_cast<FileWindow*>(self)->close(false); }, this);
    window_->callback([](Fl_Widget*, void* self) { static_cast<FileWindow*>(self)->close(false); }, this);
    window_->resizable(list_);
    window_->end();
    window_->set_modal();
    load();
    showProposedName();
  }

  void show() {
    window_->show();
    name_->take_focus();
  }
  Fl_Window& window() { return *window_; }
  bool open() const { return window_->shown(); }
  bool ok() const { return ok_; }
  const std::string& chosen() const { return chosen_; }

 private:
  void load() {
    if (directory_.empty() || directory_.back() != '/') directory_ += '/';
    list_->filter(pattern_.c_str());
    list_->load(directory_.c_str());
    // The browser lists "../" only below the root.
    where_->copy_label(directory_.c_str());
  }

  static void listChosen(Fl_Widget*, void* self) {
    auto* f = static_cast<FileWindow*>(self);
    int line = f->list_->value();
    if (line <= 0) return;
    std::string entry = f->list_->text(line);
    bool isDirectory = !entry.empty() && entry.back() == '/';
    bool activated = Fl::event_clicks() > 0 || Fl::event_key() == FL_Enter;
    if (!isDirectory) f->name_->value(entry.c_str());
    if (!activated) return;
    Fl::event_clicks(0);
    if (isDirectory)
      f->enter(entry);
    else
      f->accept();
  }

  void enter(const std::string& entry) {
    if (entry == "../") {
      std::string d = directory_.substr(0, directory_.size() - 1);
      size_t slash = d.rfind('/');
      directory_ = slash == std::string::npos ? "/" : d.substr(0, slash + 1);
    } else {
      directory_ += entry;
    }
    load();
  }

  void accept() {
    std::string typed = platform::withHomeExpanded(name_->value());
    if (typed.empty()) return;
    if (typed.find_first_of("*?[") != std::string::npos && typed.find('/') == std::string::npos) {
      pattern_ = typed;
      load();
      return;
    }
    std::string path = typed[0] == '/' ? typed : directory_ + typed;
    struct stat st;
    if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      directory_ = resolved(path);
      showProposedName();
      load();
      return;
    }
    // The name as it stands in a directory without "." or ".." steps, so
    // that the program gets, and the user is asked about, the real place.
    const size_t slash = path.rfind('/');
    chosen_ = resolved(path.substr(0, slash + 1));
    if (chosen_.back() != '/') chosen_ += '/';
    chosen_ += path.substr(slash + 1);
    close(true);
  }

  // The name the program proposed (a Save dialog's), else the pattern: in
  // the field at the start and again after a step into a directory.
  void showProposedName() {
    name_->value(proposed_.empty() ? pattern_.c_str() : proposed_.c_str());
    name_->position(name_->size(), 0);
  }

  // A directory through its links and steps; as it is when it cannot be.
  static std::string resolved(const std::string& directory) {
    char real[PATH_MAX];
    return realpath(directory.c_str(), real) ? std::string(real) : directory;
  }

  void close(bool ok) {
    ok_ = ok;
    window_->hide();
  }

  std::string title_, directory_, pattern_, proposed_, chosen_;
  std::unique_ptr<Fl_Double_Window> window_;
  Fl_Box* where_;
  Fl_File_Browser* list_;
  Fl_Input* name_;
  bool ok_ = false;
};

struct PendingChooser {
  HWND dialog = 0;
  FileDialogRequest request;
  std::unique_ptr<FileWindow> chooser;
  std::unique_ptr<Question> question;
  enum class Step { Choosing, AskReplace, TooLong } step = Step::Choosing;
};

std::unique_ptr<PendingChooser> gChooser;

void showChooserWindow(PendingChooser& p) {
  p.chooser->show();
  if (p.request.owner) makeTransientFor(p.chooser->window(), p.request.owner);
  focusWhenMapped(&p.chooser->window());
}

// name is taken by value: it may be the pending chooser's own, which goes.
void finishChooser(bool ok, std::string name) {
  HWND dialog = gChooser->dialog;
  gChooser.reset();
  inputFileDialogDone(dialog, ok, name);
  focusCoreWindow();
}

}  // namespace

bool showFileChooser(HWND dialog, const FileDialogRequest& request) {
  if (gChooser) finishChooser(false, "");
  auto p = std::make_unique<PendingChooser>();
  p->dialog = dialog;
  p->request = request;
  std::string initial = request.initial;
  std::string directory, pattern = "*", name;
  size_t slash = initial.rfind('/');
  if (slash != std::string::npos) {
    directory = initial.substr(0, slash + 1);
    initial = initial.substr(slash + 1);
  }
  if (directory.empty() || directory[0] != '/') {
    char cwd[4096];
    directory = (getcwd(cwd, sizeof cwd) ? std::string(cwd) + "/" : std::string("/")) + directory;
  }
  if (initial.find_first_of("*?[") != std::string::npos)
    pattern = initial;
  else
    name = initial;
  std::string title = request.title.empty() ? (request.save ? "Save As" : "Open") : request.title;
  readToolkitOptions();
  p->chooser = std::make_unique<FileWindow>(title, directory, pattern, name, request.save);
  gChooser = std::move(p);
  showChooserWindow(*gChooser);
  return true;
}

void closeFileChooser(HWND dialog) {
  if (gChooser && gChooser->dialog == dialog) gChooser.reset();
}

bool fileChooserOpen() {
  return gChooser != nullptr;
}

void pollFileChooser() {
  if (!gChooser) return;
  PendingChooser& p = *gChooser;
  switch (p.step) {
    case PendingChooser::Step::Choosing: {
      if (p.chooser->open()) return;
      if (!p.chooser->ok()) {
        finishChooser(false, "");
        return;
      }
      const std::string& chosen = p.chooser->chosen();
      struct stat st;
      if (chosen.size() > p.request.maxPathBytes) {
        // A name the program cannot take whole is refused, never cut.
        p.step = PendingChooser::Step::TooLong;
        p.question = std::make_unique<Question>(
            "Name too long",
            "The name is " + std::to_string(chosen.size()) + " bytes long; at most " +
                std::to_string(p.request.maxPathBytes) + " bytes can be used. Choose a shorter name.",
            false);
      } else if (p.request.save && stat(chosen.c_str(), &st) == 0) {
        p.step = PendingChooser::Step::AskReplace;
        // The name first and on a line of its own: a long directory can only
        // run out at the right where it stands last.  A link that the save
        // follows is named with the file it replaces, which is what the
        // answer decides about; one it refuses to follow fails the save.
        std::string replaced = chosen;
        if (platform::resolveSaveTarget(chosen.c_str(), &replaced) != NO_ERROR) replaced = chosen;
        const size_t slash = replaced.rfind('/');
        const std::string name = replaced.substr(slash + 1), directory = replaced.substr(0, slash + 1);
        const std::string link = chosen.substr(chosen.rfind('/') + 1);
        p.question = std::make_unique<Question>(
            "Save As",
            (replaced == chosen ? name + " already exists.\nReplace it?"
                                : link + " is a link to " + name + ".\nReplace " + name + "?") +
                "\n\nIn " + directory,
            true);
      } else {
        finishChooser(true, chosen);
      }
      return;
    }
    case PendingChooser::Step::AskReplace:
    case PendingChooser::Step::TooLong:
      if (p.question->open()) return;
      if (p.step == PendingChooser::Step::AskReplace && p.question->yes()) {
        finishChooser(true, p.chooser->chosen());
        return;
      }
      p.question.reset();
      p.step = PendingChooser::Step::Choosing;
      showChooserWindow(p);
      return;
  }
}

namespace {

// The help viewer: the panel's title and text, links to other panels of the
// same instance, Back and Close.
class HelpViewer {
 public:
  HelpViewer(HWND instance, const char* windowTitle) : instance_(instance), title_(windowTitle) {
    int w = scaled(640), h = scaled(460), pad = scaled(8), bh = scaled(28), bw = scaled(80);
    window_ = std::make_unique<Fl_Double_Window>(centredOnPlacementMonitorX(w), centredOnPlacementMonitorY(h),
                                                 w, h, title_.c_str());
    window_->xclass("tarvo");
    back_ = new Fl_Button(pad, pad, bw, bh, "Back");
    back_->labelsize(scaled(13));
    back_->callback([](Fl_Widget*, void* self) { static_cast<HelpViewer*>(self)->goBack(); }, this);
    view_ = new Fl_Help_View(pad, 2 * pad + bh, w - 2 * pad, h - 3 * pad - bh);
    view_->textsize(scaled(13));
    view_->textfont(FL_HELVETICA);
    view_->link([](Fl_Widget* w, const char* uri) -> const char* {
      auto* self = static_cast<HelpViewer*>(w->user_data());
      if (std::strncmp(uri, "panel:", 6) == 0) self->follow(USHORT(std::atoi(uri + 6)));
      return nullptr;
    });
    view_->user_data(this);
    window_->resizable(view_);
    window_->end();
    window_->callback(
        [](Fl_Widget* w, void* self) {
          auto* viewer = static_cast<HelpViewer*>(self);
          w->hide();
          // The next panel shown starts a new reading, with nothing to go
          // back to.
          viewer->history_.clear();
          viewer->current_ = 0;
          inputHelpClosed(viewer->instance_);
          focusCoreWindow();
        },
        this);
  }

  void show(HWND owner, USHORT panelId, const char* title, const char* text) {
    if (current_ && !goingBack_ && current_ != panelId) history_.push_back(current_);
    goingBack_ = false;
    current_ = panelId;
    html_ = "<html><body><h2>" + escape(title) + "</h2>" + toHtml(text) + "</body></html>";
    view_->value(html_.c_str());
    back_->activate();
    if (history_.empty()) back_->deactivate();
    owner_ = owner;
    if (!window_->shown()) {
      window_->show();
      if (owner) makeTransientFor(*window_, owner);
      focusWhenMapped(window_.get());
    }
  }
  void hide() { window_->hide(); }
  // Above the top-level it was shown for, when that one is raised.
  void raiseIfOf(TopWindow* top) {
    if (window_->shown() && owner_ && topWindowOf(owner_) == top)
      XRaiseWindow(fl_display, fl_xid(window_.get()));
  }

 private:
  void follow(USHORT panelId) { inputHelpLink(instance_, panelId); }
  void goBack() {
    if (history_.empty()) return;
    USHORT previous = history_.back();
    history_.pop_back();
    goingBack_ = true;
    inputHelpLink(instance_, previous);
  }

  static std::string escape(std::string_view s) {
    std::string out;
    for (char c : s) {
      if (c == '<')
        out += "&lt;";
      else if (c == '>')
        out += "&gt;";
      else if (c == '&')
        out += "&amp;";
      else
        out += c;
    }
    return out;
  }

  // Paragraphs at blank lines, lines as the panel has them; "[[12|text]]"
  // is a link to panel 12.
  static std::string toHtml(std::string_view text) {
    std::string out = "<p>";
    size_t i = 0;
    while (i < text.size()) {
      if (text.compare(i, 2, "[[") == 0) {
        size_t end = text.find("]]", i);
        size_t bar = text.find('|', i);
        if (end != std::string_view::npos && bar != std::string_view::npos && bar < end) {
          std::string id(text.substr(i + 2, bar - i - 2));
          out +=
              "<a href=\"panel:" + escape(id) + "\">" + escape(text.substr(bar + 1, end - bar - 1)) + "</a>";
          i = end + 2;
          continue;
        }
      }
      if (text.compare(i, 2, "\n\n") == 0) {
        out += "</p><p>";
        i += 2;
        while (i < text.size() && text[i] == '\n') ++i;
        continue;
      }
      // The panel's own line breaks stay: its lines are written to be read
      // as they stand, headings on lines of their own.
      if (text[i] == '\n') {
        out += "<br>";
        ++i;
        continue;
      }
      out += escape(text.substr(i, 1));
      ++i;
    }
    return out + "</p>";
  }

  HWND instance_;
  HWND owner_ = 0;
  std::string title_, html_;
  std::unique_ptr<Fl_Double_Window> window_;
  Fl_Button* back_;
  Fl_Help_View* view_;
  std::vector<USHORT> history_;
  USHORT current_ = 0;
  bool goingBack_ = false;
};

std::map<HWND, std::unique_ptr<HelpViewer>> gViewers;

}  // namespace

void showHelp(HWND instance, HWND owner, const char* windowTitle, USHORT panelId, const char* title,
              const char* text) {
  auto& viewer = gViewers[instance];
  if (!viewer) {
    readToolkitOptions();
    viewer = std::make_unique<HelpViewer>(instance, windowTitle);
  }
  viewer->show(owner, panelId, title, text);
}

void closeHelp(HWND instance) {
  auto it = gViewers.find(instance);
  if (it == gViewers.end()) return;
  it->second->hide();
  gViewers.erase(it);
}

void closeToolkitDialogs() {
  gChooser.reset();
  gViewers.clear();
}

void raiseDialogsOf(HWND hwnd) {
  TopWindow* top = topWindowOf(hwnd);
  if (top == nullptr) return;
  for (auto& [instance, viewer] : gViewers) viewer->raiseIfOf(top);
  if (gChooser && gChooser->request.owner && topWindowOf(gChooser->request.owner) == top) {
    if (gChooser->chooser && gChooser->chooser->window().shown())
      XRaiseWindow(fl_display, fl_xid(&gChooser->chooser->window()));
    if (gChooser->question && gChooser->question->open())
      XRaiseWindow(fl_display, fl_xid(&gChooser->question->window()));
  }
}

}  // namespace platform::fltk
