// The edit writes stopped by SIGKILL after each of their file operations (a write, a flush to
// disk or a rename), in a child process: the status and docket edit of OK, "Clone Type 6" with
// the OK that links the sheets to the copy, the supersession editor's Supersede with its OK, and
// the store-entry editor's Update. Afterwards the store check finds nothing a reader would refuse
// (only a SheetCount that the kill left behind the records, which repair recounts) and every
// sheet is still reached with its text.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "editing/Editstuf.h"
#include "editing/Editsupe.h"
#include "editing/Predit.h"
#include "export/ExportStore.h"
#include "store/Codes.h"
#include "store/Fields.h"
#include "store/Headers.h"
#include "store/StoreCheck.h"

namespace korva::test {
namespace {

class SupersedeAll : public TEditFormHost {
 public:
  bool ShowSuperseder(TSheetSuperseder& e) override {
    for (int i = 0; i < e.Count(); ++i) e.SetSelected(i, true);
    e.SupeBtnClick();
    return true;
  }
};

class InterruptedEditsTest : public ContextTest {
 protected:
  void SetUp() override {
    ExportVolume& v = store.Volume("Alpha Pipeline Co", "000111");
    v.DocketsNamed({"RP95-12-000", "RP98-1-000"});
    v.Sheet("1", {"Original Sheet No. 1", "one"}).docket = 1;
    v.Sheet("2", {"Original Sheet No. 2", "two"}).docket = 0;
    ExportSheet& s = v.Sheet("2", {"First Revised Sheet No. 2", "two again"});
    s.docket = 1;
    s.revNo = 1;
    s.status = kStatusPending;
    v.Sheet("3", {"Original Sheet No. 3", "three"}).docket = 0;
    store.Volume("Beta Gas Co", "000222").Sheet("1", {"Original Sheet No. 1"});
    store.Open(ctx);
    for (const char* f : {"PRIME", "TARHDR", "TARDBF"}) saved[f] = ctx.Read(std::string("C:\\STORE\\") + f);
    texts = Texts();
  }
  void Restore() {
    for (const auto& e : std::filesystem::directory_iterator(ctx.Native("C:\\STORE")))
      std::filesystem::remove(e.path());
    for (const auto& [name, bytes] : saved) ctx.Write("C:\\STORE\\" + name, bytes);
  }
  // Every sheet of the first volume (record number -> text), as read now.
  std::map<int32_t, std::vector<std::string>> Texts() {
    TFileCluster s(ctx.App(), false);
    EXPECT_TRUE(s.Open(store.PrimePath(), false));
    s.SetCurrentIndex(0);
    THdrList list(s.VolumeList().Object(0), EverySheet());
    EXPECT_GE(list.Load(), 0);
    std::map<int32_t, std::vector<std::string>> m;
    s.OpenDataBuffer();
    for (const auto& sheet : list.Sheets()) sheet->ReadText(m[sheet->Position], s.DataBuffer(), ctx.prompter);
    s.CloseDataBuffer();
    return m;
  }
  // The form over the first volume's sheets of docket RP98-1-000.
  void Edit(const std::function<void(TEditForm&)>& act) {
    TFileCluster s(ctx.App(), false);
    if (!s.Open(store.PrimePath(), false)) return;
    s.SetCurrentIndex(0);
    THdrList list(s.VolumeList().Object(0), EverySheet());
    const int32_t end = list.Load();
    TEditForm form(ctx.App());
    SupersedeAll host;
    form.SetHost(&host);
    form.SetStore(&s);
    form.SetEndPosition(end);
    for (const auto& sheet : list.Sheets())
      if (sheet->DocketTextOf() == "RP98-  1-000") form.AddSheet(sheet);
    act(form);
  }

  ExportStore store;
  std::map<std::string, std::string> saved;
  std::map<int32_t, std::vector<std::string>> texts;
};

TEST_F(InterruptedEditsTest, AKillAtAnyWriteLeavesTheStoreSound) {
  struct Scenario {
    const char* name;
    std::function<void()> run;
  };
  const Scenario scenarios[] = {
      {"status Deleted and a new docket",
       [this] {
         Edit([](TEditForm& f) {
           f.SetStatusIndex(kStatusDeleted);
           f.Choose(EditFlag::statflag, FlagChoice::Override);
           f.EditText(EditBox::Docket, "RP98-2-000");
           f.OKBtnClick();
         });
       }},
      {"clone type 6, then OK",
       [this] {
         Edit([](TEditForm& f) {
           f.Clone6BtnClick();
           f.EditText(EditBox::Docket, "RP98-3-000");
           f.OKBtnClick();
         });
       }},
      {"supersede, then OK",
       [this] {
         Edit([](TEditForm& f) {
           f.SetStatusIndex(kStatusEffective);
           f.Choose(EditFlag::statflag, FlagChoice::Override);
           f.OKBtnClick();
         });
       }},
      {"store-entry update",
       [this] {
         ctx.App().shell.GuruMode = true;
         TFileCluster s(ctx.App(), false);
         if (!s.Open(store.PrimePath(), false)) return;
         TPrimeEditorSource source;
         source.store = [&s] { return &s; };
         source.currentLine = [] { return 0; };
         source.volumeAt = [&s](int i) { return s.VolumeList().Object(static_cast<size_t>(i)); };
         TPrimeEditor editor(ctx.App(), source);
         editor.FormClick();
         editor.CompanyName = "Aardvark Pipeline Co";
         editor.CompanyCode = "A1";
         ctx.prompter.ExpectAny(Answer::OK);
         editor.OKBtnClick();
       }},
  };
  for (const Scenario& sc : scenarios) {
    SCOPED_TRACE(sc.name);
    Restore();
    int operations = 0;
    ctx.fs.FaultSeam = [&](const FileOperation&) {
      ++operations;
      return FileFault{};
    };
    sc.run();
    ctx.fs.FaultSeam = nullptr;
    ctx.prompter.ClearRecord();
    ASSERT_GE(operations, 2);
    EXPECT_NE(ctx.Read("C:\\STORE\\TARHDR"), saved["TARHDR"]) << "the edit wrote nothing";
    {
      TFileCluster whole(ctx.App(), false);
      ASSERT_TRUE(whole.Open(store.PrimePath(), false));
      for (const auto& f : CheckStore(whole).faults) ADD_FAILURE() << "after the whole edit: " << FaultLine(f);
    }

    for (int k = 0; k < operations; ++k) {
      SCOPED_TRACE("killed after operation " + std::to_string(k));
      Restore();
      int seen = 0;
      ctx.fs.FaultSeam = [&](const FileOperation&) {
        if (++seen > k) raise(SIGKILL);
        return FileFault{};
      };
      fflush(nullptr);
      const pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        sc.run();
        _exit(0);
      }
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the edit was not killed";
      ctx.fs.FaultSeam = nullptr;

      TFileCluster check(ctx.App(), false);
      ASSERT_TRUE(check.Open(store.PrimePath(), false));
      for (const auto& f : CheckStore(check).faults) {
        const bool count = f.text.rfind("SheetCount is ", 0) == 0;
        const bool temporary = f.text.rfind("temporary PRIME file ", 0) == 0;
        EXPECT_TRUE(count || temporary) << FaultLine(f);
      }
      // Every sheet is still reached, with its text.
      EXPECT_EQ(Texts(), texts);
      ctx.prompter.ClearRecord();
    }
  }
}

}  // namespace
}  // namespace korva::test
