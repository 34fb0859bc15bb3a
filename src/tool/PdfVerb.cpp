// korvatool pdf: the selected sheets of the marked volumes as printed tariff pages in one PDF file,
// drawn by the sheet printer with no display and no printer. The volumes are listed and printed
// one at a time, and each page goes to the file when it is finished, so memory stays flat however
// many sheets there are. Progress goes to standard error when it is a terminal.
//
// This verb is korvatool's one use of Qt (Qt Gui on the offscreen platform, through
// gui/PdfPrinter.h, which itself includes no Qt); it is built only where the desktop is.
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "copy/Runs.h"
#include "desk/AppContext.h"
#include "desk/SheetListPort.h"
#include "export/myPrintr.h"
#include "gui/PdfPrinter.h"
#include "platform/BatchPrompter.h"
#include "platform/Convert.h"
#include "platform/DosFs.h"
#include "platform/Errors.h"
#include "store/Cluster.h"
#include "store/Headers.h"
#include "tool/Selectors.h"
#include "tool/StoreArg.h"
#include "tool/Verb.h"

namespace korva::tool {

namespace {

// The run over the marked volumes: each volume's selected sheets, in the sheet list's order,
// onto the print run's pages.
class PdfRun : public ModeRun {
 public:
  PdfRun(AppContext& ctx, TSheetPrintRun& print, VerbContext& vc) : ctx_(ctx), print_(print), vc_(vc) {}
  bool Prepare() override { return true; }
  VolumeStep DoVolume(int index, const std::string&, const std::shared_ptr<PrimeObject>& volume) override {
    THdrList list(volume, ctx_.criteria);
    try {
      list.Load();
    } catch (const EKorvaError& e) {
      vc_.err << "korvatool pdf: volume " << index << ": " << OutputText(e.what(), false, vc_.errIsTerminal) << "\n";
      failed_ = true;
    }
    // The heading names the volume as the sheet list does: its volume record's title.
    const auto title = std::make_shared<const std::string>(list.VolumeTitle());
    for (const SheetPtr& sheet : list.Sheets()) {
      sheet->SetVolumeText(title);
      print_.Print(*sheet);
      ++seen_;
      if (vc_.errIsTerminal && seen_ % 100 == 0) vc_.err << "\r" << seen_ << " sheets" << std::flush;
    }
    return VolumeStep::Next;
  }
  void Finish() override {
    if (vc_.errIsTerminal && seen_ >= 100) vc_.err << "\r" << seen_ << " sheets\n";
  }
  bool Failed() const { return failed_; }

 private:
  AppContext& ctx_;
  TSheetPrintRun& print_;
  VerbContext& vc_;
  int seen_ = 0;       // sheets handed to the print run
  bool failed_ = false;  // a volume could not be listed whole
};

int RunPdf(const Args& args, VerbContext& vc) {
  if (args.positional.size() != 2) throw UsageError("expects STORE and OUT.pdf");
  VerbEnvironment env(vc);
  AppContext& ctx = env.Context();
  ApplySelectors(args, ctx.criteria, ctx.intl);
  std::unique_ptr<TFileCluster> store = OpenStoreArg(env, args.positional[0], vc);
  if (!store) return kExitCannotOpen;
  TVolumeListBuffer volumes(*store);
  MarkVolumes(args, volumes, true);

  const std::string& out = args.positional[1];  // a path of this machine, as the shell gave it
  PdfSession session;
  std::unique_ptr<TPrinterPort> printer;
  try {
    printer = MakePdfPrinter(out);
  } catch (const EInOutError& e) {
    vc.err << "korvatool pdf: " << e.what() << "\n";
    return kExitCannotOpen;
  }
  TSheetPrintRun print(ctx, *store, *printer, kDefaultPrintFont);
  TSheetListBuffer sheets;
  PdfRun run(ctx, print, vc);
  bool stopRun = false;
  RunCurrentMode(RunWindows{ctx, volumes, sheets}, run, stopRun);
  try {
    print.Finish();
  } catch (const EInOutError& e) {
    vc.err << "korvatool pdf: " << e.what() << "\n";
    return kExitCannotOpen;
  }
  ReportDamageMet(vc, "pdf", *store);
  const PrintRunResult& r = print.Result();
  vc.out << r.printed << " sheets printed, " << r.orientationChanges << " orientation changes\n";
  if (r.unreadable > 0) {
    vc.err << "korvatool pdf: " << r.unreadable << " sheets whose text could not be read were left out\n";
    return kExitFindings;
  }
  return run.Failed() ? kExitFindings : kExitDone;
}

std::vector<OptionSpec> Options() {
  return WithSelectors(
      {kVolumeOption});
}

}  // namespace

KORVA_VERB({"pdf",
            "pdf STORE OUT.pdf [--volume N]... [selectors]",
            "writes the selected sheets of the marked volumes as printed tariff pages (heading, "
            "framed text, footer), one page a sheet, into the PDF file OUT.pdf",
            Options(),
            RunPdf});

}  // namespace korva::tool
