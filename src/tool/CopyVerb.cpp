// korvatool copy: the Copy run from the command line.
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "copy/CopyRun.h"
#include "copy/Edoppels.h"
#include "copy/Runs.h"
#include "desk/SheetListPort.h"
#include "platform/BatchPrompter.h"
#include "platform/CodePage.h"
#include "platform/Convert.h"
#include "platform/DosFs.h"
#include "platform/Errors.h"
#include "platform/StoreLock.h"
#include "desk/AppContext.h"
#include "platform/PathText.h"
#include "store/Cluster.h"
#include "store/Fields.h"
#include "tool/Selectors.h"
#include "tool/StoreArg.h"
#include "tool/Verb.h"

namespace korva::tool {

namespace {

// Where the TO store's PRIME file is: an existing store of either kind, a PRIME or ZPRIME file
// named by the argument, or a new compressed store (ZPRIME) in the directory it names.
StoreLocation CopyTarget(DosFs& fs, const std::string& arg) {
  if (auto found = FindStore(fs, arg)) return *found;
  const std::string text = fs.Canonical(arg);
  const std::string name = UpperCaseAZ(FilePart(text));
  if (name == "ZPRIME") return StoreLocation{text, true};
  if (name == "PRIME") return StoreLocation{text, false};
  const bool native = !DosFs::HasDrive(text) && text.find('/') != std::string::npos;
  std::string dir = text;
  if (!text.empty() && text.back() != '\\' && text.back() != '/') dir += native ? "/" : "\\";
  return StoreLocation{dir + "ZPRIME", true};
}

bool IsDocketQuestion(const std::string& text) {
  auto endsWith = [&](const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
  };
  return (text.rfind("Sheet ", 0) == 0 && endsWith("\rdoes not match dockets")) ||
         (text.rfind("Old Sheet ", 0) == 0 && endsWith("is missing its type 6 record"));
}

// The false-duplicates window of korvatool: showing the report saves it as DupLogs.txt in the
// TO directory.
class SavingReport : public TCopyErrorsHost {
 public:
  explicit SavingReport(std::string path) : path_(std::move(path)) {}
  void SetRun(const CopyRun* run) { run_ = run; }
  void ShowModal() override {
    if (TCopyErrors* report = run_ ? run_->Report() : nullptr) {
      report->SaveTo(path_);
    }
  }

 private:
  const CopyRun* run_ = nullptr;  // the run whose report is shown
  std::string path_;              // where the report is saved
};

int RunCopy(const Args& args, VerbContext& vc) {
  if (args.positional.size() != 2) throw UsageError("expected FROM and TO");
  const bool raw = args.Has("raw");
  const bool add = args.Has("add");
  const bool replace = args.Has("replace");
  if (add && replace) throw UsageError("--add and --replace exclude each other");
  std::optional<Answer> dockets;
  if (auto v = args.Value("dockets")) {
    if (*v == "ok") dockets = Answer::OK;
    else if (*v == "abort") dockets = Answer::Abort;
    else throw UsageError("--dockets takes ok or abort");
  }
  std::set<int> wanted;
  for (const auto& v : args.Values("volume")) {
    int n = -1;
    if (!TryStrToInt(v, n) || n < 0) throw UsageError("--volume expects a number 0 or more");
    wanted.insert(n);
  }

  VerbEnvironment env(vc);
  AppContext& ctx = env.Context();
  ApplySelectors(args, ctx.criteria, ctx.intl);
  ctx.shell.RunMode = kModeCopy;
  ctx.shell.SplitByCompany = args.Has("split");
  if (dockets) env.Prompter().SetAnswerWhen(IsDocketQuestion, *dockets);

  try {
    auto from = OpenStoreArg(env, args.positional[0], vc);
    if (!from) return kExitCannotOpen;
    TVolumeListBuffer volumes(*from);
    for (int n : wanted)
      if (n >= volumes.LineCount())
        throw UsageError("--volume " + std::to_string(n) + ": the store has " +
                         std::to_string(volumes.LineCount()) + " volumes (0-based)");
    for (int i = 0; i < volumes.LineCount(); ++i) volumes.SetMarked(i, wanted.empty() || wanted.count(i) > 0);

    // The TO store, opened as the shell opens it: an existing one is replaced (--replace),
    // extended (--add) or asked about; later openings (the split stores) extend or replace
    // without asking.
    const StoreLocation target = CopyTarget(env.Fs(), args.positional[1]);
    ctx.shell.ToPath = target.primePath;
    ctx.shell.ToDirectory = DirectoryPart(target.primePath);
    auto to = std::make_unique<TFileCluster>(ctx, target.compressed);
    if (ctx.shell.SplitByCompany) to->SetBaseDirectory(ctx.shell.ToDirectory);
    ctx.shell.ReplaceExisting = replace;
    ctx.shell.AddToExisting = add;
    if (!to->Open(target.primePath, true, TakeExistingStore(ctx.shell))) {
      vc.err << "korvatool copy: cannot open the store " << OutputText(target.primePath, false) << "\n";
      return kExitCannotOpen;
    }
    ctx.shell.AddToExisting = !replace;
    ctx.shell.ToStore = std::move(to);

    TSheetListBuffer sheets;
    RunWindows windows{ctx, volumes, sheets};
    SavingReport report(ctx.shell.ToDirectory + TCopyErrors::kFileName);
    CopyRunPorts ports;
    ports.report = &report;
    CopyRun run(windows, ports);
    report.SetRun(&run);
    bool stopRun = false;
    // The run holds the TO store's lock (and each split store's) while it writes; a busy TO
    // store has been said by the prompter and nothing was copied.
    if (!RunCurrentMode(windows, run, stopRun) && run.StoreBusy()) return kExitBusy;

    for (const auto& line : run.CopyLog) PrintLine(vc, line, raw);
    // Every volume and every sheet the copy left out is named, with why.
    for (const auto& line : run.FailureLines())
      vc.err << "korvatool copy: " << OutputText(line, raw) << "\n";
    if (!run.LogWritten()) return kExitCannotOpen;
    for (const auto& f : run.Failures)
      if (f.busy) return kExitBusy;
    return run.Failures.empty() ? kExitDone : kExitFindings;
  } catch (const EStoreBusy& e) {
    vc.err << "korvatool copy: " << OutputText(e.what(), raw) << "\n";
    return kExitBusy;
  } catch (const EUnansweredQuestion& e) {
    vc.err << "korvatool copy: no answer to: " << e.what() << "\n";
    return kExitQuestion;
  } catch (const EKorvaError& e) {
    vc.err << "korvatool copy: " << OutputText(e.what(), raw) << "\n";
    return kExitFindings;
  } catch (const EAbort&) {
    vc.err << "korvatool copy: the copy was abandoned\n";
    return kExitFindings;
  }
}

}  // namespace

KORVA_VERB({"copy",
            "copy FROM TO [--split] [--volume N ...] [--add|--replace] [--dockets ok|abort] "
            "[selectors] [--raw]",
            "Copy: copies or merges the volumes of FROM (all, or those given) into the store TO "
            "(a PRIME or ZPRIME file, or a directory: a new store there is compressed); writes "
            "CopyLog.Txt, and DupLogs.txt when merges refused false duplicates, in TO's directory",
            WithSelectors({{"split", false, false, "one store per company: TO\\<company code>\\PRIME"},
                           {"volume", true, true, "copy this volume (index in FROM's volume list, 0-based)"},
                           {"add", false, false, "extend an existing TO store without asking"},
                           {"replace", false, false, "replace an existing TO store without asking"},
                           {"dockets", true, false,
                            "answer to \"does not match dockets\" and \"is missing its type 6 record\": ok or abort"},
                           {"raw", false, false, "print the copy log as stored (Windows-1252)"}}),
            RunCopy});

}  // namespace korva::tool
