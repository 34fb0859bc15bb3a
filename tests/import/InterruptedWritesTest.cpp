// Runs that extend or change an existing store, stopped at every write: an import that adds to a
// stored volume and makes a new one, a merge (copy into the store) that does the same, and the
// marking of sheets Deleted. Each run is stopped at its k-th file operation (a write, a flush to
// disk or a rename), for every k: by an I/O error (a full disk that takes half the bytes, or EIO)
// and by SIGKILL in a child process. Afterwards the store's old sheets read as before, the store
// check finds nothing a reader would refuse, and the same run done again completes the store.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ImportHarness.h"
#include "copy/CopyHdr.h"
#include "copy/CopyRun.h"
#include "copy/Runs.h"
#include "desk/SheetListPort.h"
#include "desk/SheetItems.h"
#include "platform/Errors.h"
#include "platform/ScopeExit.h"
#include "selection/DeleteSheets.h"
#include "store/Cluster.h"
#include "store/Headers.h"
#include "store/StoreCheck.h"

namespace korva::test {
namespace {

// A sheet of the filings below; a big one takes about 60 blocks, so that the text writer writes
// out in the middle of a volume.
Lines SheetLines(const std::string& no, bool big = false) {
  Lines l = {TF03(std::string(8 - no.size(), ' ') + no, "  0", "ORIGINAL SHEET NO. " + no),
             "Rate schedule " + no, "Reservation charge   $4.21" + no};
  for (int i = 0; big && i < 90; ++i) l.push_back(std::string(160, char('a' + i % 26)) + no);
  return l;
}

// A filing of one volume per company: {number, name, sheets}.
struct FilingVolume {
  std::string number, name;
  std::vector<std::pair<std::string, bool>> sheets;  // sheet number, big
};
Lines Filing(const std::vector<FilingVolume>& volumes) {
  Lines f = {TF00("RP98-1-000", "031596")};
  for (const auto& v : volumes) {
    f.push_back(TF01(v.number, v.name));
    f.push_back(TF02("   1", "  0", "ZELD GAS TARIFF ORIGINAL VOLUME NO. 1"));
    f.push_back(TF05("JOHN Q. PUBLIC, VICE PRESIDENT"));
    f.push_back(TF06("031596", "      ", "", "040196"));
    for (const auto& [no, big] : v.sheets)
      for (auto& l : SheetLines(no, big)) f.push_back(std::move(l));
  }
  return f;
}

// What the runs are checked against: per volume (by its first record) its sheets' records,
// titles, statuses and texts.
struct Sheet {
  std::string title;
  uint8_t status;
  Lines text;
  bool operator==(const Sheet&) const = default;
};
using Content = std::map<std::string, std::vector<Sheet>>;  // by volume name of the company

class InterruptedWritesTest : public ImportTest {
 protected:
  static constexpr const char* kTo = "L:\\STORE\\";
  static constexpr const char* kFrom = "L:\\FROM\\";

  // The TO store: two companies of two sheets each.
  void MakeStore(bool compressed) {
    compressed_ = compressed;
    storeDir = kTo;
    std::filesystem::remove_all(ctx.Native(kTo));
    pristine_.clear();
    Import(Filing({{"000001", "ALPHA PIPELINE CO", {{"1", false}, {"2", false}}},
                   {"000002", "BETA GAS CO", {{"1", false}, {"2", true}}}}),
           compressed);
    ExpectSound(compressed);
    for (const char* f : {"ZPRIME", "ZIPHDR", "ZIPDBF", "PRIME", "TARHDR", "TARDBF"})
      if (ctx.fs.FileExists(std::string(kTo) + f)) pristine_[f] = ctx.Read(std::string(kTo) + f);
    before_ = Stored();
  }
  void Restore() {
    std::filesystem::remove_all(ctx.Native(kTo));
    for (const auto& [f, bytes] : pristine_) ctx.Write(std::string(kTo) + f, bytes);
  }

  // Every sheet of the TO store by record number, and the sheets per company.
  std::map<int32_t, Sheet> Stored(Content* content = nullptr) {
    std::map<int32_t, Sheet> sheets;
    storeDir = kTo;
    for (const auto& v : Volumes(compressed_)) {
      for (const auto& s : v.sheets) {
        Sheet sheet{s.title, s.body.Status(), s.text};
        sheets[s.record] = sheet;
        if (content) (*content)[v.entry.CompanyName()].push_back(sheet);
      }
    }
    return sheets;
  }

  // The store check's faults of the TO store.
  std::vector<StoreFault> Faults() {
    TFileCluster store(ctx.App(), compressed_);
    EXPECT_TRUE(store.Open(std::string(kTo) + (compressed_ ? "ZPRIME" : "PRIME"), false));
    return CheckStore(store).faults;
  }

  // The run under test. Errors it raises are caught here: the run has shown them.
  void Run(const std::function<void()>& run) {
    try {
      run();
    } catch (const EKorvaError&) {
    } catch (const EInOutError&) {
    } catch (const EAbort&) {
    }
  }

  bool compressed_ = true;
  std::map<std::string, std::string> pristine_;  // the TO store's files
  std::map<int32_t, Sheet> before_;              // its sheets
};

// A merge of the FROM store's volumes into the TO store, as the copy run does it for each.
void Merge(AppContext& app, const std::string& from, const std::string& to, bool compressed) {
  TFileCluster source(app, compressed);
  if (!source.Open(from, false)) throw EAbort();
  app.shell.AddToExisting = true;
  TFileCluster target(app, compressed);
  if (!target.Open(to, true, ExistingStore::Add)) throw EAbort();
  SheetItems items;
  for (size_t i = 0; i < source.VolumeList().Count(); ++i) {
    source.SetCurrentIndex(static_cast<int>(i));
    THdrList list(source.CurrentVolume(), app.criteria);
    if (list.Load() < 0) throw EAbort();
    source.OpenDataBuffer();
    TCopyHdrObject writer(app, list.GetVolumeRecord(), target, items, nullptr);
    writer.LoadSource(list, source.DataBuffer());
    target.AddVolume(source.VolumeList().Line(i), writer, source.CurrentVolume()->Entry);
  }
}

// The copy run over every volume of the FROM store into the TO store, with threads compressing
// the TO store's text: with workers, a new volume's records are written while the next volume's
// text goes in.
void CopyAll(AppContext& app, const std::string& from, const std::string& toDir, int threads) {
  TFileCluster source(app, true);
  if (!source.Open(from, false)) throw EAbort();
  TVolumeListBuffer volumes(source);
  for (int i = 0; i < volumes.LineCount(); ++i) volumes.SetMarked(i, true);
  app.shell.AddToExisting = true;
  app.shell.SplitByCompany = false;
  app.shell.ToDirectory = toDir;
  auto to = std::make_unique<TFileCluster>(app, true);
  to->SetWorkerThreads(threads);
  if (!to->Open(toDir + "ZPRIME", true, ExistingStore::Add)) throw EAbort();
  app.shell.ToStore = std::move(to);
  ScopeExit drop([&] { app.shell.ToStore.reset(); });
  TSheetListBuffer sheets;
  RunWindows windows{app, volumes, sheets};
  CopyRun run(windows);
  bool stop = false;
  RunCurrentMode(windows, run, stop);
}

TEST_F(InterruptedWritesTest, EveryWriteOfARunCanFailOrBeTheLastAndTheStoreStaysSound) {
  struct Scenario {
    const char* name;
    bool compressed;
    std::function<void()> run;
    bool countsInPlace;  // the run writes the sheet counts into the PRIME entries in place
  };
  const Lines importing = Filing({{"000001", "ALPHA PIPELINE CO", {{"3", true}, {"4", false}}},
                                  {"000003", "GAMMA TRANSMISSION CO", {{"1", true}, {"2", false}}}});
  auto import = [&] {
    storeDir = kTo;
    Import(importing, compressed_);
  };
  // With one thread each volume is committed when its text ends; with workers a new volume's
  // commit waits until the next volume's text is stored.
  auto importOn = [&](int threads) {
    return [&, threads] {
      workerThreads = threads;
      import();
      workerThreads = 0;
    };
  };
  auto merge = [&] {
    Merge(ctx.App(), std::string(kFrom) + "ZPRIME", std::string(kTo) + "ZPRIME", true);
  };
  auto copyOn = [&](int threads) {
    return [&, threads] { CopyAll(ctx.App(), std::string(kFrom) + "ZPRIME", kTo, threads); };
  };
  auto markDeleted = [&] {
    ctx.prompter.Expect("Mark these 2 sheets Deleted", Answer::OK);
    TFileCluster store(ctx.App(), true);
    if (!store.Open(std::string(kTo) + "ZPRIME", false)) throw EAbort();
    for (size_t i = 0; i < store.VolumeList().Count(); ++i)
      if (store.VolumeList().Object(i)->Entry.CompanyCode() == "000001") store.SetCurrentIndex(static_cast<int>(i));
    THdrList list(store.CurrentVolume(), ctx.App().criteria);
    list.Load();
    MarkSheetsDeleted(ctx.App(), store, list.Sheets());
  };
  const Scenario scenarios[] = {
      {"import, compressed", true, importOn(1), false},
      {"import, compressed, 4 workers", true, importOn(4), false},
      {"import, plain", false, import, false},
      {"merge", true, merge, false},
      {"copy, 4 workers", true, copyOn(4), false},
      {"delete sheets", true, markDeleted, true},
  };
  ctx.App().criteria.SelectStatuses(0x7F);  // every status, Deleted included
  // The FROM store of the merge and the copy: one more sheet for a stored volume, and two new
  // companies (the copy writes the first while the second one's text goes in).
  storeDir = kFrom;
  Import(Filing({{"000001", "ALPHA PIPELINE CO", {{"1", false}, {"2", false}, {"5", true}, {"6", false}}},
                 {"000004", "DELTA GAS CO", {{"1", false}, {"2", true}}},
                 {"000005", "EPSILON ENERGY CO", {{"1", true}, {"2", false}}}}),
         true);

  for (const Scenario& sc : scenarios) {
    SCOPED_TRACE(sc.name);
    MakeStore(sc.compressed);

    // A clean run, counting its file operations.
    int operations = 0;
    ctx.fs.FaultSeam = [&](const FileOperation&) {
      ++operations;
      return FileFault{};
    };
    Run(sc.run);
    ctx.fs.FaultSeam = nullptr;
    Content clean;
    Stored(&clean);
    ASSERT_GE(operations, 4);

    // A case: the run stopped by an I/O error at operation k, or killed after operation k.
    struct Stop {
      enum { kError, kKill } how;
      int error;
      int k;
    };
    std::vector<Stop> stops;
    for (int k = 1; k <= operations; ++k) {
      stops.push_back({Stop::kError, ENOSPC, k});
      stops.push_back({Stop::kError, EIO, k});
    }
    for (int k = 0; k < operations; ++k) stops.push_back({Stop::kKill, 0, k});

    for (const Stop& stop : stops) {
      SCOPED_TRACE((stop.how == Stop::kKill ? "killed after operation " : stop.error == EIO ? "EIO at operation "
                                                                                           : "disk full at operation ") +
                   std::to_string(stop.k));
      Restore();
      int seen = 0;
      if (stop.how == Stop::kError) {
        ctx.fs.FaultSeam = [&](const FileOperation& op) {
          if (++seen != stop.k) return FileFault{};
          return FileFault{stop.error, stop.error == ENOSPC ? op.bytes / 2 : 0};
        };
        Run(sc.run);
      } else {
        ctx.fs.FaultSeam = [&](const FileOperation&) {
          if (++seen > stop.k) raise(SIGKILL);
          return FileFault{};
        };
        fflush(nullptr);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
          Run(sc.run);
          _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the run was not killed";
      }
      ctx.fs.FaultSeam = nullptr;
      ctx.prompter.ClearRecord();

      // Nothing a reader refuses. A run killed after it linked a volume's segment and before its
      // PRIME rewrite was renamed into place leaves the volume's SheetCount short, and the
      // rewrite's new file beside the PRIME file. A failed write leaves nothing, except when it
      // is the write of the sheet counts themselves.
      for (const auto& f : Faults()) {
        const bool count = f.text.rfind("SheetCount is ", 0) == 0;
        const bool temporary = f.text.rfind("temporary PRIME file ", 0) == 0;
        EXPECT_TRUE(stop.how == Stop::kKill ? count || temporary : count && sc.countsInPlace)
            << FaultLine(f);
      }
      // Every old sheet reads as before (a sheet marked Deleted keeps its text).
      const auto now = Stored();
      for (const auto& [record, sheet] : before_) {
        auto it = now.find(record);
        ASSERT_NE(it, now.end()) << "sheet record " << record << " is not reached any more";
        EXPECT_EQ(it->second.title, sheet.title);
        EXPECT_EQ(it->second.text, sheet.text);
      }

      // The same run again completes the store.
      Run(sc.run);
      for (const auto& f : Faults()) ADD_FAILURE() << "after the run again: " << FaultLine(f);
      Content again;
      Stored(&again);
      EXPECT_EQ(again, clean);
      ctx.prompter.ClearRecord();
    }
  }
}

}  // namespace
}  // namespace korva::test
