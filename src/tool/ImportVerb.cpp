// korvatool import: Add New Filing from the command line.
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "import/Addsheet.h"
#include "copy/Idverify.h"
#include "platform/BatchPrompter.h"
#include "platform/CodePage.h"
#include "platform/DosFs.h"
#include "desk/SheetItems.h"
#include "desk/AppContext.h"
#include "platform/PathText.h"
#include "store/Cluster.h"
#include "tool/StoreArg.h"
#include "tool/Verb.h"

namespace korva::tool {

namespace {

// The PRIME file the import writes to: an existing store of either kind, a PRIME or ZPRIME file
// named by the argument, or a new plain store in the directory the argument names.
StoreLocation ImportTarget(DosFs& fs, const std::string& arg) {
  // An existing store wins over any reading of the argument as a name; the rules below apply only
  // when none is found.
  if (auto found = FindStore(fs, arg)) return *found;
  std::string text = fs.Canonical(arg);
  std::string name = UpperCaseAZ(FilePart(text));
  // The name is compared in capitals, so "zprime" counts too. The name alone decides whether the
  // new store is compressed.
  if (name == "ZPRIME") return StoreLocation{text, true};
  if (name == "PRIME") return StoreLocation{text, false};
  char last = text.empty() ? '\\' : text.back();
  // Picks the separator to add: a slash for a path without a drive that already contains one,
  // otherwise a backslash. Canonical text "/data/new" gives "/data/new/PRIME" and "C:\NEW" gives
  // "C:\NEW\PRIME". A path that already ends in a separator gets no second one, and an empty one
  // gives just "PRIME".
  bool native = !DosFs::HasDrive(text) && text.find('/') != std::string::npos;
  std::string dir = text;
  if (!text.empty() && last != '\\' && last != '/') dir += native ? "/" : "\\";
  return StoreLocation{dir + "PRIME", false};
}

// Makes sure the text can be joined with a file name. Empty text stays empty, because a lone
// backslash would mean the root directory.
std::string AsDirectory(const std::string& text) {
  if (text.empty() || text.back() == '\\' || text.back() == '/') return text;
  return text + "\\";
}

int RunImport(const Args& args, VerbContext& vc) {
  if (args.positional.size() != 2) throw UsageError("expected FILING and TO");
  const bool raw = args.Has("raw");

  // Unanswered is a state of its own: without --unknown the import does not choose between accept
  // and reject. The same holds for nearMatch, which stays empty and registers no answer.
  AnsweringVerifyView::Mode unknown = AnsweringVerifyView::Mode::Unanswered;
  if (auto v = args.Value("unknown")) {
    if (*v == "accept") unknown = AnsweringVerifyView::Mode::Accept;
    else if (*v == "reject") unknown = AnsweringVerifyView::Mode::Reject;
    else throw UsageError("--unknown takes accept or reject");
  }
  std::optional<Answer> nearMatch;
  if (auto v = args.Value("near-match")) {
    if (*v == "yes") nearMatch = Answer::Yes;
    else if (*v == "no") nearMatch = Answer::No;
    else throw UsageError("--near-match takes yes or no");
  }
  auto docket = args.Value("docket");
  auto filingDate = args.Value("filing-date");
  // True when exactly one of the two is given. The docket answer below is built from both, so it
  // relies on this check when it dereferences the date.
  if (docket.has_value() != filingDate.has_value())
    throw UsageError("--docket and --filing-date go together");

  VerbEnvironment env(vc);
  AppContext& ctx = env.Context();
  ctx.shell.RunMode = kModeAddNewFiling;
  if (nearMatch) env.Prompter().SetAnswerStartingWith("Is this a Match?", *nearMatch);

  // The TO store: an existing one is extended without asking.
  const StoreLocation target = ImportTarget(env.Fs(), args.positional[1]);
  auto store = std::make_unique<TFileCluster>(ctx, target.compressed);
  if (!store->Open(target.primePath, true, ExistingStore::Add)) {
    vc.err << "korvatool import: cannot open the store " << OutputText(target.primePath, false) << "\n";
    return kExitCannotOpen;
  }

  std::string verifierDir = TVerifyDlg::kDefaultVerifierDir;
  if (auto v = args.Value("verifier")) verifierDir = AsDirectory(env.Fs().Canonical(*v));

  SheetItems sheetList;
  AnsweringVerifyView verifyView(unknown);
  std::optional<DocketAnswer> answer;
  if (docket) answer = DocketAnswer{*docket, *filingDate};
  FixedDocketAnswer docketQuestion(answer);

  bool refused = false;
  try {
    TAddSheets window(ctx, sheetList, verifyView, docketQuestion, verifierDir);
    // Ownership of the store passes to the import here; the local pointer is empty afterwards and
    // must not be used again.
    const bool read = window.ImportFiling(std::move(store), env.Fs().Canonical(args.positional[0]));
    // Damage is reported before the result is tested, so it is named even when the filing could
    // not be read. Each note also raises the failure count of the verb's context.
    for (const auto& note : window.DamageMet) {
      vc.err << "korvatool import: " << OutputText(note.line, false) << ": "
             << OutputText(note.reason, false) << "\n";
      ++vc.failuresReported;
    }
    if (!read) return kExitCannotOpen;
    if (window.RefusedSheets > 0) {
      // Named in the error log; the run does not report success for them.
      vc.err << "korvatool import: " << window.RefusedSheets
             << " sheets refused: a volume holds at most " << kMaxVolumeSheets << " sheets\n";
      // Only noted, not returned, so that the error log naming the refused sheets is still saved
      // or printed. A log that cannot be saved then takes precedence in the exit code.
      refused = true;
    }
    if (auto log = args.Value("log")) {
      if (!window.SaveErrorLog(env.Fs().Canonical(*log))) return kExitCannotOpen;
    } else {
      for (const auto& line : window.ErrorBox) PrintLine(vc, line, raw);
    }
  } catch (const EUnansweredQuestion& e) {
    vc.err << "korvatool import: no answer to: " << e.what() << "\n";
    return kExitQuestion;
  }
  return refused ? kExitFindings : kExitDone;
}

}  // namespace

// The table lists the options only; the permitted words of --unknown and --near-match and the
// pairing of --docket with --filing-date are enforced in RunImport.
KORVA_VERB({"import",
            "import FILING TO [--verifier DIR] [--unknown accept|reject] [--near-match yes|no] "
            "[--docket TEXT --filing-date MMDDYY] [--log FILE] [--raw]",
            "Add New Filing: reads the ASCII filing FILING into the store TO (a PRIME or ZPRIME "
            "file, or a directory: its store is extended, a new plain store is made in it)",
            {{"verifier", true, false, "directory of the verifier file ZPRIME (VPATH)"},
             {"unknown", true, false,
              "answer for a company the verifier does not know: accept (OK) or reject (Cancel)"},
             {"near-match", true, false, "answer to \"Is this a Match?\": yes or no"},
             {"docket", true, false, "docket for a filing without one (with --filing-date)"},
             {"filing-date", true, false, "filing date MMDDYY for a filing without a docket"},
             {"log", true, false, "write the error log to FILE (default: print it)"},
             {"raw", false, false, "print the log as stored (Windows-1252)"}},
            RunImport});

}  // namespace korva::tool
