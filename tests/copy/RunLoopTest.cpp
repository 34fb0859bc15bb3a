// The one loop over the marked lines (RunCurrentMode and RunMarkedVolumes), driven as korvatool
// and tests drive it (a volume list without a window) and as the desktop's volume window drives
// it (Go's run without the selection check). Every case runs through both, so the two cannot
// drift apart: marked and unmarked lines, Unmark, Removed, Stop, Enough!, quitting and a list
// that runs out.
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "copy/Fromcode.h"
#include "copy/Runs.h"
#include "desk/AppContext.h"
#include "desk/SheetListPort.h"
#include "selection/Gethdrs.h"
#include "shell/DesktopStore.h"
#include "shell/Main.h"
#include "store/Cluster.h"
#include "support/TestSupport.h"

namespace korva {
namespace {

constexpr int kLines = 5;  // "Company 01" .. "Company 05", in this order

// What the run does with a line it is given.
enum class Work {
  Next,     // answers Next
  Unmark,   // answers Unmark
  Remove,   // removes the line and answers Removed
  Shrink,   // removes the last line of the list and answers Next
  Stop,     // answers Stop
  Enough,   // Enough! is pressed while the volume is worked on; answers Next
  Quit,     // the application starts terminating while the volume is worked on; answers Next
};

struct Case {
  const char* name;
  std::vector<int> marked;              // lines marked at the start
  std::map<int, Work> work;             // what the run does per line (by its line at the start)
  std::vector<int> worked;              // the lines worked on, in order (by their line at the start)
  std::vector<std::string> after;       // the lines left: their number at the start, "*" if marked
  std::vector<std::string> messages;    // what the loop said
  bool reportsRanOut = true;            // the run's ReportsRanOutOfList
  bool showsEnough = true;              // the run's ShowsEnough
  bool stopBefore = false;              // the stop flag is set when the run starts
  bool quitInPrepare = false;           // the application terminates while the run is prepared
};

// The window side of one way of driving the loop.
class Driver {
 public:
  virtual ~Driver() = default;
  virtual TVolumeWindowPort& Volumes() = 0;
  virtual TFileCluster& Store() = 0;
  // Prepares, loops and finishes run as this side does; the run is kept as long as the driver.
  virtual void Run(std::unique_ptr<ModeRun> run) = 0;
  virtual void PressEnough() = 0;
  virtual void SetStop() = 0;
  virtual bool Stopped() const = 0;
  virtual void Quit() = 0;
  // Whether quitting empties the list (the desktop's volume window does).
  virtual bool QuitEmptiesTheList() const = 0;
  virtual std::shared_ptr<PrimeObject> ActiveVolume() const = 0;
  virtual int TopIndex() const = 0;
  virtual bool EnoughVisible() const = 0;
  // Set whenever the window is redrawn; cleared by the test.
  bool redrawn = false;
};

// korvatool's side: the volume list without a window, recording what a window would show.
class BufferDriver : public Driver {
 public:
  explicit BufferDriver(test::TestContext& ctx) : ctx_(ctx), store_(ctx.App(), false), volumes_(*this) {
    EXPECT_TRUE(store_.Open("C:\\DATA\\PRIME", false));
    volumes_.LoadVolumes(store_);
  }
  TVolumeWindowPort& Volumes() override { return volumes_; }
  TFileCluster& Store() override { return store_; }
  void Run(std::unique_ptr<ModeRun> run) override {
    run_ = std::move(run);
    RunCurrentMode(RunWindows{ctx_.App(), volumes_, sheets_}, *run_, stop_);
  }
  void PressEnough() override { stop_ = true; }
  void SetStop() override { stop_ = true; }
  bool Stopped() const override { return stop_; }
  void Quit() override { volumes_.quitting = true; }
  bool QuitEmptiesTheList() const override { return false; }
  std::shared_ptr<PrimeObject> ActiveVolume() const override { return volumes_.active; }
  int TopIndex() const override { return volumes_.top; }
  bool EnoughVisible() const override { return volumes_.enough; }

 private:
  struct Recording : TVolumeListBuffer {
    explicit Recording(Driver& d) : driver(d) {}
    void ScrollTo(int i) override { top = i; }
    void SetActiveVolume(const std::shared_ptr<PrimeObject>& v) override { active = v; }
    void ShowEnough(bool visible) override { enough = visible; }
    void RunChanged() override { driver.redrawn = true; }
    bool Quitting() const override { return quitting; }
    Driver& driver;
    int top = -1;
    std::shared_ptr<PrimeObject> active;
    bool enough = false;
    bool quitting = false;
  };

  test::TestContext& ctx_;
  TFileCluster store_;
  Recording volumes_;
  TSheetListBuffer sheets_;
  bool stop_ = false;
  std::unique_ptr<ModeRun> run_;
};

// The desktop's side: the main window started on the store, its volume window running the
// current mode with the case's run registered for it.
class DesktopDriver : public Driver, private TFromDisplayHost {
 public:
  explicit DesktopDriver(test::TestContext& ctx) : ctx_(ctx), main_(ctx.App(), ProgramFile{}) {
    main_.Start({"FROM", "C:\\DATA", "UNZIP"});
    window_ = main_.FromDisplay();
    window_->SetHost(this);
  }
  ~DesktopDriver() override { window_->SetHost(nullptr); }
  TFromDisplay& Window() { return *window_; }
  const TFromDisplay& Window() const { return *window_; }
  TVolumeWindowPort& Volumes() override { return Window(); }
  TFileCluster& Store() override { return *Window().ListedStore(); }
  void Run(std::unique_ptr<ModeRun> run) override {
    Window().SetModeRun(ctx_.App().shell.RunMode, std::move(run));
    Window().RunCurrentMode();
  }
  // The sheet list window's Enough! stops the volume window's run.
  void PressEnough() override { main_.HdrForm()->EnoughClick(); }
  void SetStop() override { Window().SetStopRun(true); }
  bool Stopped() const override { return Window().StopRun(); }
  void Quit() override { main_.QuitApplication(); }
  bool QuitEmptiesTheList() const override { return true; }
  std::shared_ptr<PrimeObject> ActiveVolume() const override { return Window().ActiveVolume(); }
  int TopIndex() const override { return Window().TopIndex(); }
  bool EnoughVisible() const override { return Window().EnoughVisible(); }

 private:
  void Changed() override { redrawn = true; }

  test::TestContext& ctx_;
  TMainWindow main_;
  TFromDisplay* window_ = nullptr;  // the main window's volume window
};

// The case's run: checks what the loop shows it for every volume and records what it did.
class ScriptedRun : public ModeRun {
 public:
  ScriptedRun(const Case& c, Driver& driver, test::TestContext& ctx) : c_(c), d_(driver), ctx_(ctx) {
    for (int i = 0; i < d_.Volumes().LineCount(); ++i) startLine[d_.Volumes().Object(i).get()] = i;
    pumpsAtLastVolume_ = ctx.prompter.PumpCount();
  }

  bool Prepare() override {
    if (c_.quitInPrepare) d_.Quit();
    return true;
  }
  VolumeStep DoVolume(int index, const std::string& line, const std::shared_ptr<PrimeObject>& volume) override {
    SCOPED_TRACE(line);
    TVolumeWindowPort& v = d_.Volumes();
    // Messages ran once after the volume before, and not for the unmarked lines passed over.
    EXPECT_EQ(ctx_.prompter.PumpCount() - pumpsAtLastVolume_, worked.empty() ? 0 : 1);
    pumpsAtLastVolume_ = ctx_.prompter.PumpCount();
    EXPECT_EQ(v.Line(index), line);
    EXPECT_EQ(v.Object(index), volume);
    EXPECT_TRUE(v.Marked(index));
    EXPECT_EQ(d_.ActiveVolume(), volume);
    EXPECT_EQ(d_.TopIndex(), index);
    EXPECT_EQ(d_.Store().CurrentIndex(), index);
    EXPECT_EQ(d_.EnoughVisible(), c_.showsEnough);
    const int first = startLine.at(volume.get());
    worked.push_back(first);
    const auto found = c_.work.find(first);
    const VolumeStep step = Do(found == c_.work.end() ? Work::Next : found->second, index);
    d_.redrawn = false;  // the loop redraws after the work
    return step;
  }
  // Pending messages run: Enough! is pressed in them when the case says so, and the window has
  // been redrawn after the volume.
  void Pumped() {
    if (worked.empty()) return;
    EXPECT_TRUE(d_.redrawn) << "no redraw before messages ran";
    if (pressEnough_) d_.PressEnough();
    pressEnough_ = false;
  }
  void Finish() override {
    ++finished;
    if (!worked.empty()) {
      EXPECT_EQ(ctx_.prompter.PumpCount() - pumpsAtLastVolume_, 1);
    }
  }
  bool ShowsEnough() const override { return c_.showsEnough; }
  bool ReportsRanOutOfList() const override { return c_.reportsRanOut; }

  std::vector<int> worked;
  int finished = 0;
  std::map<const PrimeObject*, int> startLine;  // each volume's line at the start

 private:
  VolumeStep Do(Work work, int index) {
    TVolumeWindowPort& v = d_.Volumes();
    switch (work) {
      case Work::Next: return VolumeStep::Next;
      case Work::Unmark: return VolumeStep::Unmark;
      case Work::Remove:
        v.RemoveLine(index);
        return VolumeStep::Removed;
      case Work::Shrink:
        v.RemoveLine(v.LineCount() - 1);
        return VolumeStep::Next;
      case Work::Stop: return VolumeStep::Stop;
      case Work::Enough:
        pressEnough_ = true;
        return VolumeStep::Next;
      case Work::Quit:
        d_.Quit();
        return VolumeStep::Next;
    }
    return VolumeStep::Next;
  }

  const Case& c_;
  Driver& d_;
  test::TestContext& ctx_;
  int pumpsAtLastVolume_ = 0;
  bool pressEnough_ = false;
};

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"marked lines only, in list order", {1, 3}, {}, {1, 3}, {"0", "1*", "2", "3*", "4"}, {}},
      {"no marked line: nothing is worked on", {}, {}, {}, {"0", "1", "2", "3", "4"}, {}},
      {"Unmark unmarks the line", {0, 1, 2}, {{1, Work::Unmark}}, {0, 1, 2}, {"0*", "1", "2*", "3", "4"}, {}},
      {"Removed examines the same index again: adjacent lines go",
       {1, 2, 4}, {{1, Work::Remove}, {2, Work::Remove}, {4, Work::Remove}}, {1, 2, 4}, {"0", "3"}, {},
       /*reportsRanOut=*/false, /*showsEnough=*/false},
      {"removed lines run out of the list: said when the run reports it",
       {3, 4}, {{3, Work::Remove}, {4, Work::Remove}}, {3, 4}, {"0", "1", "2"}, {"Ran out of list at 3"}},
      {"a list shrunk under the loop says where it ran out",
       {0, 4}, {{0, Work::Shrink}}, {0}, {"0*", "1", "2", "3"}, {"Ran out of list at 4"}},
      {"Stop ends the run after that volume",
       {0, 1, 2, 3, 4}, {{1, Work::Stop}}, {0, 1}, {"0*", "1*", "2*", "3*", "4*"}, {}},
      {"Enough! during a volume ends the run after it; later lines stay marked",
       {0, 2, 4}, {{2, Work::Enough}}, {0, 2}, {"0*", "1", "2*", "3", "4*"}, {}},
      {"a run that offers Enough! clears a stop left from before",
       {0, 1}, {}, {0, 1}, {"0*", "1*", "2", "3", "4"}, {}, true, true, /*stopBefore=*/true},
      {"a run that only asks keeps a stop left from before: it ends after its first volume",
       {1, 2}, {}, {1}, {"0", "1*", "2*", "3", "4"}, {}, true, /*showsEnough=*/false, /*stopBefore=*/true},
      {"quitting during a volume ends the run after it",
       {0, 1, 2}, {{0, Work::Quit}}, {0}, {"0*", "1*", "2*", "3", "4"}, {}},
      {"quitting before the loop: no volume is worked on",
       {0, 1}, {}, {}, {"0*", "1*", "2", "3", "4"}, {}, true, true, false, /*quitInPrepare=*/true},
  };
  return cases;
}

// The lines of the list: each one's number at the start, "*" when marked.
std::vector<std::string> ListState(TVolumeWindowPort& v, const ScriptedRun& run) {
  std::vector<std::string> out;
  for (int i = 0; i < v.LineCount(); ++i)
    out.push_back(std::to_string(run.startLine.at(v.Object(i).get())) + (v.Marked(i) ? "*" : ""));
  return out;
}

template <class D>
void RunEveryCase() {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    test::TestContext ctx;
    ctx.fs.CreateDirs("C:\\DATA");
    test::WriteDesktopStore(ctx.Native("C:\\DATA"), false, test::ManyVolumes(kLines));
    D driver(ctx);
    TVolumeWindowPort& v = driver.Volumes();
    ASSERT_EQ(v.LineCount(), kLines);
    for (int i : c.marked) v.SetMarked(i, true);
    if (c.stopBefore) driver.SetStop();

    auto owned = std::make_unique<ScriptedRun>(c, driver, ctx);
    ScriptedRun& run = *owned;
    ctx.prompter.SetPumpAction([&run] { run.Pumped(); });
    const std::vector<std::string> messagesBefore = ctx.prompter.Texts();
    driver.Run(std::move(owned));

    EXPECT_EQ(run.worked, c.worked);
    EXPECT_EQ(run.finished, 1);  // also after Stop, Enough!, quitting and running out
    auto does = [&c](Work w) {
      return std::any_of(c.work.begin(), c.work.end(), [w](const auto& e) { return e.second == w; });
    };
    if ((c.quitInPrepare || does(Work::Quit)) && driver.QuitEmptiesTheList())
      EXPECT_EQ(v.LineCount(), 0);
    else
      EXPECT_EQ(ListState(v, run), c.after);
    std::vector<std::string> said = ctx.prompter.Texts();
    said.erase(said.begin(), said.begin() + static_cast<long>(messagesBefore.size()));
    EXPECT_EQ(said, c.messages);
    EXPECT_EQ(driver.Stopped(), does(Work::Enough) || (c.stopBefore && !c.showsEnough));
    // However the run ended, Enough! is hidden and no volume is active.
    EXPECT_FALSE(driver.EnoughVisible());
    EXPECT_EQ(driver.ActiveVolume(), nullptr);
    EXPECT_TRUE(ctx.prompter.Failures().empty());
    ctx.prompter.SetPumpAction(nullptr);
  }
}

TEST(RunLoopTest, WithoutAWindow) { RunEveryCase<BufferDriver>(); }

TEST(RunLoopTest, InTheDesktopsVolumeWindow) { RunEveryCase<DesktopDriver>(); }

}  // namespace
}  // namespace korva
