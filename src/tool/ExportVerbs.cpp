// korvatool verbs of the runs over marked volumes: verify, export-db, export-html, print-to-file,
// scan, delete-volumes and delete-sheets. Each lists the store's volumes without a window, marks
// the volumes asked for (every volume unless --volume is given) and runs the mode's engine as
// the volume window's Go would; questions are answered from the options.
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "copy/Runs.h"
#include "copy/Verifier.h"
#include "editing/Delvol.h"
#include "export/Fileprnt.h"
#include "desk/SheetListPort.h"
#include "platform/BatchPrompter.h"
#include "platform/Convert.h"
#include "platform/DosFs.h"
#include "platform/Errors.h"
#include "platform/Intl.h"
#include "selection/Whenunit.h"
#include "desk/AppContext.h"
#include "store/Cluster.h"
#include "store/Headers.h"
#include "tool/Selectors.h"
#include "tool/StoreArg.h"
#include "tool/Verb.h"

namespace korva::tool {

namespace {

// The two file options cannot be combined. The table cannot express that, so ApplyFileRule rejects
// the pair.
const OptionSpec kAddOption{"add", false, false, "append to output files that exist already"};
const OptionSpec kReplaceOption{"replace", false, false, "replace output files that exist already"};
// Without this flag the delete verbs register no answer, and the question ends in exit code 3
// through Answering.
const OptionSpec kYesOption{"yes", false, false, "answer OK to the question before deleting"};

// The verb's environment with its store open and its volumes listed and marked.
// The damaged chains its runs met are named when it goes.
struct RunSetup {
  // Members are destroyed in reverse order, so the store goes before the environment it was opened
  // with. Keep env declared ahead of store.
  RunSetup(VerbContext& vc, const char* verb) : vc(vc), verb(verb), env(vc) {}
  ~RunSetup() {
    // The destructor's body runs while the store is still open. The pointer is null when opening
    // failed or a usage error came first. The verb's return value is already computed by then, so
    // this report does not alter it; when a question goes unanswered, the damage lines appear
    // before the message from Answering.
    if (store) ReportDamageMet(vc, verb, *store);
  }
  RunSetup(const RunSetup&) = delete;
  RunSetup& operator=(const RunSetup&) = delete;
  VerbContext& vc;
  const char* verb;
  VerbEnvironment env;
  std::unique_ptr<TFileCluster> store;
  TVolumeListBuffer volumes;
  TSheetListBuffer sheets;
  bool stopRun = false;
  // Each call wraps the same context and lists, so the run object and RunCurrentMode, which
  // receive separate RunWindows, still work on the same volumes and sheets.
  RunWindows Windows() { return RunWindows{env.Context(), volumes, sheets}; }
};

// Opens the store of args.positional[0], lists its volumes and marks those of --volume (every
// volume when markAll and no --volume is given). False when the store cannot be opened.
bool Setup(RunSetup& s, const Args& args, VerbContext& vc, bool selectors, bool markAll) {
  AppContext& ctx = s.env.Context();
  // Selectors are applied before the store is opened, so they are in the criteria by the time
  // anything is listed. The verbs that offer no selector options, scan and delete-volumes, pass
  // false.
  if (selectors) ApplySelectors(args, ctx.criteria, ctx.intl);
  // Reads the first operand without checking that it exists. Callers run Operands first.
  s.store = OpenStoreArg(s.env, args.positional[0], vc);
  if (!s.store) return false;
  s.volumes.LoadVolumes(*s.store);
  // Marks belong to listed volumes, so this must follow LoadVolumes. The delete verbs pass false
  // for markAll, so that a volume is not marked for deletion merely because no --volume was given.
  MarkVolumes(args, s.volumes, markAll);
  return true;
}

void ApplyFileRule(const Args& args, AppContext& ctx) {
  if (args.Has("add") && args.Has("replace")) throw UsageError("--add and --replace exclude each other");
  // Both settings are written each time, so a run with neither option has both switched off and
  // does not depend on their earlier state.
  ctx.shell.AddToExisting = args.Has("add");
  ctx.shell.ReplaceExisting = args.Has("replace");
}

// The count must match exactly; a surplus operand is refused as well as a missing one. The text
// completes the sentence, as in "expects STORE and DIR".
void Operands(const Args& args, size_t n, const char* what) {
  if (args.positional.size() != n) throw UsageError(std::string("expects ") + what);
}

// An output directory given on the command line, made when it is missing.
std::string OutputDirectoryArg(AppContext& ctx, const std::string& arg) {
  // The argument is made canonical first, so the existence test, the creation and the returned
  // path refer to the same directory. Callers come here after Setup has succeeded, so a store that
  // cannot be opened leaves no new directory behind.
  const std::string dir = ctx.fs.Canonical(arg);
  if (!ctx.fs.DirectoryExists(dir)) ctx.fs.CreateDirs(dir);
  return OutputDirectoryOf(dir);
}

// Runs body, turning a question the options do not answer into exit code 3.
template <class F>
int Answering(VerbContext& vc, const char* verb, F body) {
  // Only the unanswered question is caught. Usage errors and other exceptions pass through to the
  // caller of the verb.
  try {
    return body();
  } catch (const EUnansweredQuestion& e) {
    vc.err << "korvatool " << verb << ": no answer to: " << e.what() << "\n";
    return kExitQuestion;
  }
}

// The date dialog, answered with the date of the command line.
class FixedDatePicker : public TDatePickerPort {
 public:
  explicit FixedDatePicker(std::string date) : date_(std::move(date)) {}
  // Ignores the prompt and always returns a date, so the scan never sees a cancelled dialog.
  std::optional<std::string> PickDate(const std::string&) override { return date_; }

 private:
  std::string date_;
};

// print-to-file's listing: the sheets of every marked volume into the sheet list, as Browse lists
// them. A volume whose sheets cannot all be listed is said with its index and fails the verb;
// the volumes after it are still listed.
class ListSheetsRun : public ModeRun {
 public:
  ListSheetsRun(AppContext& ctx, TSheetListPort& sheets, VerbContext& vc) : ctx_(ctx), sheets_(sheets), vc_(vc) {}
  bool Prepare() override { return true; }
  VolumeStep DoVolume(int index, const std::string&, const std::shared_ptr<PrimeObject>& volume) override {
    THdrList list(volume, ctx_.criteria);
    try {
      // Loading and listing share one try block, so a conversion error in either step is charged
      // to this volume and the run moves on to the next.
      list.Load();
      sheets_.LoadSheetList(list);
    } catch (const EListNotAdded& e) {
      vc_.err << "korvatool print-to-file: volume " << index << ": " << e.what() << "\n";
      failed_ = true;
    } catch (const EConvertError& e) {
      vc_.err << "korvatool print-to-file: volume " << index << ": " << OutputText(e.what(), false) << "\n";
      failed_ = true;
    }
    // Returned after a failure too. The failure is kept in failed_, which is never reset, so one
    // bad volume is enough to decide the exit code of the whole run.
    return VolumeStep::Next;
  }
  // Nothing is left to do here: the sheets collected over the volumes are printed by
  // RunPrintToFile after the run has ended.
  void Finish() override {}
  bool Failed() const { return failed_; }

 private:
  AppContext& ctx_;
  TSheetListPort& sheets_;
  VerbContext& vc_;
  bool failed_ = false;
};

int RunVerify(const Args& args, VerbContext& vc) {
  Operands(args, 1, "one STORE");
  return Answering(vc, "verify", [&] {
    RunSetup s(vc, "verify");
    // The int casts give the returns of the lambda a single type, which its deduced return type
    // requires.
    if (!Setup(s, args, vc, true, true)) return int(kExitCannotOpen);
    s.env.Context().shell.RunMode = kModeVerify;
    // Passed to the run by reference and filled there, then read below for its results. It is
    // declared before the run so that it outlives it.
    std::unique_ptr<TverifyW> window;
    VerifyRun run(s.Windows(), window);
    RunCurrentMode(s.Windows(), run, s.stopRun);
    for (const auto& line : window->FlawList) PrintLine(vc, line, args.Has("raw"));
    // The exit code comes from HasFailures, not from whether lines were printed.
    return window->HasFailures() ? int(kExitFindings) : int(kExitDone);
  });
}

int RunExportDb(const Args& args, VerbContext& vc) {
  Operands(args, 2, "STORE and FILE");
  return Answering(vc, "export-db", [&] {
    RunSetup s(vc, "export-db");
    if (!Setup(s, args, vc, true, true)) return int(kExitCannotOpen);
    AppContext& ctx = s.env.Context();
    ctx.shell.RunMode = kModeDatabase;
    // The answer is registered under the wording of the file question and must be in place before
    // the run asks it. If the question's text changes, this string has to change with it.
    s.env.Prompter().SetFile("Save delimited file as:", ctx.fs.Canonical(args.positional[1]));
    DatabaseRun run(s.Windows());
    // A run that did not start and one that failed on the way give the same exit code.
    if (!RunCurrentMode(s.Windows(), run, s.stopRun) || run.Failed()) return int(kExitCannotOpen);
    return int(kExitDone);
  });
}

int RunExportHtml(const Args& args, VerbContext& vc) {
  Operands(args, 2, "STORE and DIR");
  return Answering(vc, "export-html", [&] {
    RunSetup s(vc, "export-html");
    if (!Setup(s, args, vc, true, true)) return int(kExitCannotOpen);
    AppContext& ctx = s.env.Context();
    ctx.shell.RunMode = kModeHtml;
    // Comes before the output directory is made, so giving --add and --replace together does not
    // create a directory as a side effect.
    ApplyFileRule(args, ctx);
    FixedDirectoryDialog dialog(OutputDirectoryArg(ctx, args.positional[1]));
    HtmlRun run(s.Windows(), dialog);
    // The result is stored instead of tested at once, because damage has priority: a run that was
    // both damaged and unable to write a page returns the findings code.
    const bool started = RunCurrentMode(s.Windows(), run, s.stopRun);
    // Text that cannot be read is damage; a page that cannot be written is a file not opened.
    if (run.Damaged()) return int(kExitFindings);
    if (!started || run.Failed()) return int(kExitCannotOpen);
    return int(kExitDone);
  });
}

int RunPrintToFile(const Args& args, VerbContext& vc) {
  Operands(args, 2, "STORE and DIR");
  return Answering(vc, "print-to-file", [&] {
    RunSetup s(vc, "print-to-file");
    if (!Setup(s, args, vc, true, true)) return int(kExitCannotOpen);
    AppContext& ctx = s.env.Context();
    ApplyFileRule(args, ctx);
    const std::string dir = OutputDirectoryArg(ctx, args.positional[1]);
    ListSheetsRun run(ctx, s.sheets, vc);
    RunCurrentMode(s.Windows(), run, s.stopRun);
    // The exit code is fixed by the listing, but printing goes ahead regardless. If one of three
    // volumes could not be listed, the sheets of the others are still written, the count is shown
    // and the verb returns the findings code.
    const int rc = run.Failed() ? int(kExitFindings) : int(kExitDone);
    const int n = PrintSheetsToFile(ctx, *s.store, dir, s.sheets.Sheets(), &s.sheets);
    vc.out << n << " Sheets printed\n";
    return rc;
  });
}

int RunScan(const Args& args, VerbContext& vc) {
  Operands(args, 1, "one STORE");
  const auto since = args.Value("since");
  if (!since) throw UsageError("--since is required");
  return Answering(vc, "scan", [&] {
    RunSetup s(vc, "scan");
    AppContext& ctx = s.env.Context();
    TDate date = 0;
    // The setup object exists already because its context supplies the date format, but the store
    // is not open yet. The parsed date serves only as a test; the picker hands the scan the
    // original text.
    if (!ctx.intl.TryParseShortDate(*since, date))
      throw UsageError("--since " + *since + " is not a date in the format " + ctx.intl.ShortDateFormat());
    // Scan takes neither selectors nor --volume, so every volume is marked.
    if (!Setup(s, args, vc, false, true)) return int(kExitCannotOpen);
    ctx.shell.RunMode = kModeScanUpdates;
    FixedDatePicker picker(*since);
    std::unique_ptr<TTimeScanner> scanner;
    ScanRun run(s.Windows(), scanner, picker);
    RunCurrentMode(s.Windows(), run, s.stopRun);
    for (const auto& line : scanner->ShowList) PrintLine(vc, line, args.Has("raw"));
    if (auto batch = args.Value("batch")) {
      s.env.Prompter().SetFile("save pkzip bat file as:", ctx.fs.Canonical(*batch));
      std::optional<std::string> written;
      // The callback must be set before FlaggemClick, which is what triggers it. It holds
      // references to written and other locals, so it must not be called after this block ends.
      scanner->OnCopyToMain = [&](const std::vector<std::string>& codes) {
        written = WriteArchiveBatch(ctx, s.volumes, codes);
      };
      scanner->FlaggemClick();
      // Stays empty if the callback was not called or WriteArchiveBatch returned nothing; both
      // count as a batch file that was not written.
      if (!written) return int(kExitCannotOpen);
    }
    return int(kExitDone);
  });
}

int RunDeleteVolumes(const Args& args, VerbContext& vc) {
  Operands(args, 1, "one STORE");
  // Nothing is marked by default here, so a missing --volume is refused outright instead of giving
  // a run over no volumes.
  if (!args.Has("volume")) throw UsageError("--volume is required");
  return Answering(vc, "delete-volumes", [&] {
    RunSetup s(vc, "delete-volumes");
    if (!Setup(s, args, vc, false, false)) return int(kExitCannotOpen);
    s.env.Context().shell.RunMode = kModeDeleteVolumes;
    if (args.Has("yes")) s.env.Prompter().SetAnswer(kDeleteVolumesQuestion, Answer::OK);
    DeleteVolumesRun run(s.Windows());
    // A false result has three meanings, tested in this order: the store was busy, the run failed,
    // or it ended without either, which is a normal exit. None of them prints a count.
    if (!RunCurrentMode(s.Windows(), run, s.stopRun))
      return run.StoreBusy() ? int(kExitBusy) : run.Failed() ? int(kExitCannotOpen) : int(kExitDone);
    vc.out << run.Removed << " volumes deleted\n";
    return run.Failed() ? int(kExitCannotOpen) : int(kExitDone);
  });
}

int RunDeleteSheets(const Args& args, VerbContext& vc) {
  Operands(args, 1, "one STORE");
  if (!args.Has("volume")) throw UsageError("--volume is required");
  return Answering(vc, "delete-sheets", [&] {
    RunSetup s(vc, "delete-sheets");
    if (!Setup(s, args, vc, true, false)) return int(kExitCannotOpen);
    s.env.Context().shell.RunMode = kModeDeleteSheets;
    // Only the start of the question is matched, since the text after it is not fixed here. As in
    // delete-volumes, no answer is registered without --yes.
    if (args.Has("yes")) s.env.Prompter().SetAnswerStartingWith("Mark these ", Answer::OK);
    DeleteSheetsRun run(s.Windows());
    // Unlike delete-volumes, only a busy store ends the verb here. For any other false result the
    // count and a possible write fault are still reported, so the user learns how many sheets were
    // marked before it stopped.
    if (!RunCurrentMode(s.Windows(), run, s.stopRun) && run.StoreBusy()) return int(kExitBusy);
    vc.out << run.Marked << " sheets marked Deleted\n";
    if (!run.WriteFault().empty())
      vc.err << "korvatool delete-sheets: " << OutputText(run.WriteFault(), false) << "\n";
    return run.Failed() ? int(kExitCannotOpen) : int(kExitDone);
  });
}

}  // namespace

// Leaving out --volume verifies the whole store, because RunVerify has Setup mark every volume.
KORVA_VERB({"verify",
            "verify STORE [--volume N]... [selectors] [--raw]",
            "checks every sheet's title against its header facts and prints the verification "
            "list (each failing volume's line, its failures, \"*******\"); exit 1 if any",
            WithSelectors({kVolumeOption, kRawOption}),
            RunVerify});

KORVA_VERB({"export-db",
            "export-db STORE FILE [--volume N]... [selectors]",
            "writes one delimited line (quoted, comma-separated fields; a quote inside a field "
            "is doubled) per selected sheet of the marked volumes to FILE",
            WithSelectors({kVolumeOption}),
            RunExportDb});

KORVA_VERB({"export-html",
            "export-html STORE DIR [--volume N]... [--add|--replace] [selectors]",
            "writes the selected sheets of the marked volumes as linked HTML pages into DIR "
            "(tariffs.htm, company, sheet and docket pages)",
            WithSelectors({kVolumeOption, kAddOption, kReplaceOption}),
            RunExportHtml});

KORVA_VERB({"print-to-file",
            "print-to-file STORE DIR [--volume N]... [--add|--replace] [selectors]",
            "writes the selected sheets of the marked volumes as text, one CODE.PRN file per "
            "company, into DIR",
            WithSelectors({kVolumeOption, kAddOption, kReplaceOption}),
            RunPrintToFile});

// The table has no --volume and no selectors, in line with the arguments RunScan passes to Setup.
// The need for --since is enforced in RunScan.
KORVA_VERB({"scan",
            "scan STORE --since DATE [--batch FILE] [--raw]",
            "lists the volumes with sheets written on or after DATE (short date format); with "
            "--batch writes the archive batch file for their companies to FILE",
            {{"since", true, false, "the date to scan from, in the short date format"},
             {"batch", true, false, "write the archive batch file (ZIPPEM.Bat) to FILE"},
             kRawOption},
            RunScan});

// Selectors are absent on purpose: this verb works on whole volumes, and RunDeleteVolumes tells
// Setup not to read any.
KORVA_VERB({"delete-volumes",
            "delete-volumes STORE --volume N... [--yes]",
            "removes the marked volumes' entries from the store's PRIME file (their header and "
            "text records stay)",
            {kVolumeOption, kYesOption},
            RunDeleteVolumes});

// Selectors narrow the sheets within the named volumes, but they do not replace --volume, which
// RunDeleteSheets demands.
KORVA_VERB({"delete-sheets",
            "delete-sheets STORE --volume N... [selectors] [--yes]",
            "marks the selected sheets of the marked volumes Deleted",
            WithSelectors({kVolumeOption, kYesOption}),
            RunDeleteSheets});

}  // namespace korva::tool
