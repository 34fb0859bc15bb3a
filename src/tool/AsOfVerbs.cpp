// korvatool verbs on the tariff as of a date: in-effect (the sheet list lines of the sheets in
// effect on a date), history (every version of a sheet number) and redline (a sheet's text marked
// against the sheet it replaced or another sheet; with --pdf the marked tariff page as a PDF file).
//
// The PDF is drawn with Qt Gui through gui/PdfPrinter.h, as the pdf verb draws it; a korvatool built
// without the desktop has no PDF output.
#include <memory>
#include <string>
#include <vector>

#include "desk/AppContext.h"
#include "export/myPrintr.h"
#if KORVA_PDF_OUTPUT
#include "gui/PdfPrinter.h"
#endif
#include "platform/Convert.h"
#include "platform/Errors.h"
#include "platform/Intl.h"
#include "store/Cluster.h"
#include "store/Fields.h"
#include "store/Headers.h"
#include "store/InEffect.h"
#include "store/Redline.h"
#include "store/Sheets.h"
#include "store/TextReader.h"
#include "tool/Selectors.h"
#include "tool/StoreArg.h"
#include "tool/Verb.h"

namespace korva::tool {

namespace {

// The packed day of --on in the short date format; today without --on when today is allowed.
uint16_t DayOption(const Args& args, const AppContext& ctx, bool required) {
  const auto v = args.Value("on");
  if (!v) {
    if (required) throw UsageError("--on is required");
    return AsOfPacked(ctx.clock.Today());
  }
  TDate date = 0;
  if (!ctx.intl.TryParseShortDate(*v, date)) throw UsageError(*v + " is not a valid date");
  return AsOfPacked(date);
}

const OptionSpec kOnOption{"on", true, false, "the date, in the short date format"};

int RunInEffect(const Args& args, VerbContext& vc) {
  const std::string& arg = StoreOperand(args);
  const bool raw = args.Has("raw");
  const bool beside = args.Has("beside");
  VerbEnvironment env(vc);
  AppContext& ctx = env.Context();
  const uint16_t day = DayOption(args, ctx, true);
  ApplySelectors(args, ctx.criteria, ctx.intl);
  auto store = OpenStoreArg(env, arg, vc);
  if (!store) return kExitCannotOpen;

  const auto [first, last] = VolumeRange(args, *store);
  int rc = kExitDone;
  for (size_t i = first; i < last; ++i) {
    store->SetCurrentIndex(static_cast<int>(i));
    TInEffectList list(store->CurrentVolume(), ctx.criteria, day);
    std::vector<TSheetLine> items;
    if (!LoadVolumeLines(list, items, "in-effect", i, raw, vc, rc)) continue;
    if (!beside) {
      for (const auto& item : items) PrintLine(vc, item.line, raw);
      continue;
    }
    // Each key in key order: its line in effect, then its proposed and suspended versions, each
    // as the selectors pass it; a key with none in effect says so before its versions beside. A
    // key whose version in effect the selectors leave out is not listed.
    size_t next = 0;
    TDataBuffer* reader = list.DataBuffer();
    for (const auto& [key, standing] : list.Standings()) {
      std::vector<std::string> besideLines;
      try {
        for (const auto& s : standing.proposed)
          if (list.Selected(*s)) besideLines.push_back("  proposed: " + list.TitleOf(s, reader));
        for (const auto& s : standing.suspended)
          if (list.Selected(*s)) besideLines.push_back("  suspended: " + list.TitleOf(s, reader));
      } catch (const EConvertError& e) {  // a packed date the selectors cannot read
        vc.err << "korvatool in-effect: volume " << i << ": " << OutputText(e.what(), raw, vc.errIsTerminal) << "\n";
        rc = kExitFindings;
      }
      if (standing.inEffect) {
        if (next >= items.size() || items[next].sheet != standing.inEffect) continue;  // not selected
        PrintLine(vc, items[next++].line, raw);
      } else if (!besideLines.empty()) {
        PrintLine(vc, TrimBoth(key) + ": none in effect", raw);
      }
      for (const auto& line : besideLines) PrintLine(vc, line, raw);
    }
  }
  ReportDamageMet(vc, "in-effect", *store);
  return rc;
}

// The volume --volume names, loaded with every version of every sheet number.
struct LoadedVolume {
  std::unique_ptr<TFileCluster> store;
  std::unique_ptr<THdrList> list;
  int volume = -1;
  bool whole = false;  // the chain was read to its end record
};

bool LoadVolume(const Args& args, VerbEnvironment& env, VerbContext& vc, LoadedVolume& v) {
  v.store = OpenStoreArg(env, StoreOperand(args), vc);
  if (!v.store) return false;
  v.volume = VolumeOption(args, *v.store);
  v.store->SetCurrentIndex(v.volume);
  v.list = std::make_unique<THdrList>(v.store->CurrentVolume(), EverySheet());
  v.whole = v.list->Load() >= 0;
  return true;
}

SheetPtr SheetAtRecord(const THdrList& list, int record) {
  for (const SheetPtr& s : list.Sheets())
    if (s->Position == record) return s;
  return nullptr;
}

int RunHistory(const Args& args, VerbContext& vc) {
  const bool raw = args.Has("raw");
  const auto sheetNo = args.Value("sheet");
  if (!sheetNo) throw UsageError("--sheet is required");
  VerbEnvironment env(vc);
  AppContext& ctx = env.Context();
  const uint16_t day = DayOption(args, ctx, false);
  LoadedVolume v;
  if (!LoadVolume(args, env, vc, v)) return kExitCannotOpen;
  const THdrList::Group* group = v.list->FindGroup(SheetNoKey(*sheetNo));
  if (group == nullptr) {
    vc.err << "korvatool history: volume " << v.volume << " has no sheet " << OutputText(*sheetNo, raw) << "\n";
    ReportDamageMet(vc, "history", *v.store);
    return kExitFindings;
  }
  for (const THistoryLine& line : SheetHistory(*group, day, ctx.intl)) PrintLine(vc, line.text, raw);
  ReportDamageMet(vc, "history", *v.store);
  return v.whole ? kExitDone : kExitFindings;
}

#if KORVA_PDF_OUTPUT
// The marked tariff page of sheet against older into the PDF file out (a path of this machine,
// as the shell gave it). The texts are read before the file is made, so a text that cannot be
// read leaves no file.
int WriteRedlinePdf(AppContext& ctx, LoadedVolume& v, TSheet& older, const SheetPtr& sheet,
                    const std::string& out, bool raw, VerbContext& vc) {
  TRedlinePage page;
  try {
    if (!MakeRedlinePage(ctx, *v.store, older, sheet, page)) return kExitFindings;
  } catch (const EKorvaError& e) {  // EUnzipError
    vc.err << "korvatool redline: " << OutputText(e.what(), raw) << "\n";
    return kExitFindings;
  }
  // The heading names the volume as the sheet list does: its volume record's title.
  sheet->SetVolumeText(std::make_shared<const std::string>(v.list->VolumeTitle()));
  PdfSession session;
  try {
    std::unique_ptr<TPrinterPort> printer = MakePdfPrinter(out);
    PrintRedlinePage(ctx, page, *printer, kDefaultPrintFont);
  } catch (const EInOutError& e) {
    vc.err << "korvatool redline: " << e.what() << "\n";
    return kExitCannotOpen;
  }
  ReportDamageMet(vc, "redline", *v.store);
  return kExitDone;
}
#endif

int RunRedline(const Args& args, VerbContext& vc) {
  const bool raw = args.Has("raw");
  const int record = NumberOption(args, "record");
  const auto pdf = args.Value("pdf");
#if !KORVA_PDF_OUTPUT
  if (pdf) {
    vc.err << "korvatool redline: PDF output is not available in this build\n";
    return kExitUsage;
  }
#endif
  VerbEnvironment env(vc);
  AppContext& ctx = env.Context();
  LoadedVolume v;
  if (!LoadVolume(args, env, vc, v)) return kExitCannotOpen;
  const SheetPtr sheet = SheetAtRecord(*v.list, record);
  if (!sheet) {
    vc.err << "korvatool redline: record " << record << " is not a sheet record of volume " << v.volume << "\n";
    return kExitFindings;
  }
  SheetPtr older;
  if (args.Has("against")) {
    const int against = NumberOption(args, "against");
    older = SheetAtRecord(*v.list, against);
    if (!older) {
      vc.err << "korvatool redline: record " << against << " is not a sheet record of volume " << v.volume << "\n";
      return kExitFindings;
    }
  } else {
    const THdrList::Group* group = v.list->FindGroup(sheet->SheetNoText());
    if (group) older = ReplacedSheet(*group, *sheet);
    if (!older) {
      vc.err << "korvatool redline: record " << record
             << " replaced no sheet: none was in effect the day before its effective date\n";
      return kExitFindings;
    }
  }
#if KORVA_PDF_OUTPUT
  if (pdf) return WriteRedlinePdf(ctx, v, *older, sheet, *pdf, raw, vc);
#endif
  TRedline redline;
  std::string caption;
  try {
    if (!RedlineOfSheets(*older, *sheet, v.store->DataBuffer(), ctx.prompter, redline, caption)) return kExitFindings;
  } catch (const EKorvaError& e) {  // EUnzipError
    vc.err << "korvatool redline: " << OutputText(e.what(), raw) << "\n";
    return kExitFindings;
  }
  for (const auto& line : redline.MarkedText()) PrintLine(vc, line, raw);
  ReportDamageMet(vc, "redline", *v.store);
  return kExitDone;
}

#if KORVA_PDF_OUTPUT
constexpr char kPdfHelp[] = "write the marked tariff page to this PDF file instead of the text";
#else
constexpr char kPdfHelp[] = "not available in this build";
#endif

}  // namespace

KORVA_VERB({"in-effect",
            "in-effect STORE --on DATE [--volume N] [--beside] [selectors] [--raw]",
            "the sheet list lines of the sheets in effect on DATE: of each sheet number's Effective "
            "and Superseded versions effective on or before DATE, the latest; the selectors narrow "
            "what is listed",
            WithSelectors({kOnOption,
                           {"volume", true, false, "only this volume (0-based index in the volume list)"},
                           {"beside", false, false,
                            "after each line, the Pending (\"proposed: \") and Suspended (\"suspended: \") "
                            "versions effective on or before DATE (\"NO: none in effect\" before those of "
                            "a sheet number with none in effect)"},
                           kRawOption}),
            RunInEffect});

KORVA_VERB({"history",
            "history STORE --volume N --sheet NO [--on DATE] [--raw]",
            "every version of sheet number NO in volume N in effective-date order, with revision, "
            "status, filing and effective dates, docket and order; the one in effect on DATE "
            "(default today) marked \"*\"",
            {{"volume", true, false, "the volume (0-based index in the volume list)"},
             {"sheet", true, false, "the sheet number, e.g. 1 or 12A"},
             kOnOption,
             kRawOption},
            RunHistory});

KORVA_VERB({"redline",
            "redline STORE --volume N --record R [--against R2] [--pdf OUT.pdf] [--raw]",
            "the text of the sheet whose sheet record is R, its changes from the sheet it replaced "
            "(or from sheet record R2) marked: [-deleted-] and {+added+}; with --pdf, its tariff "
            "page with deleted words struck through in red and added ones underlined in blue, "
            "written to OUT.pdf",
            {{"volume", true, false, "the volume (0-based index in the volume list)"},
             {"record", true, false, "HDR record number of the sheet record"},
             {"against", true, false, "HDR record number of the sheet to compare with"},
             {"pdf", true, false, kPdfHelp},
             kRawOption},
            RunRedline});

}  // namespace korva::tool
