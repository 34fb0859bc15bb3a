// korvatool verbs on the sheets of a store: sheets (the sheet list lines), text (one sheet's text)
// and records (the record listing of a volume's chain).
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/Convert.h"
#include "platform/DosFs.h"
#include "platform/Errors.h"
#include "desk/AppContext.h"
#include "store/Cluster.h"
#include "store/Codes.h"
#include "store/Fields.h"
#include "store/Headers.h"
#include "store/Sheets.h"
#include "store/TextReader.h"
#include "tool/Selectors.h"
#include "tool/StoreArg.h"
#include "tool/Verb.h"

namespace korva::tool {

namespace {

// The --long line of a sheet: tab-separated facts, the title line last.
std::string LongLine(const TSheet& sheet, const std::string& title, const Intl& intl) {
  const SheetBody& b = sheet.Body;
  const T6Entry* docket = sheet.CurrentDocket();
  // A sheet without a current docket gets an empty column, so later columns keep their places.
  const std::string effective = docket ? DateTextOrMask(docket->Body.EffectiveDate(), intl) : "";
  // The order here is the column order promised by the help text of --long; change both together.
  const std::string fields[] = {
      std::to_string(sheet.Position), b.SheetNo(),
      std::to_string(b.RevNo()),      std::to_string(b.SheetSeq()),
      StatusName(b.Status()),         std::to_string(b.SheetType()),
      DateTextOrMask(b.FilingDate(), intl), DateTextOrMask(b.UpdDate(), intl),
      sheet.DocketTextOf(),           effective,
      title};
  // Starting with the first field puts tabs only between fields: 11 fields give 10 tabs, even
  // where some are empty.
  std::string line = fields[0];
  for (size_t i = 1; i < std::size(fields); ++i) line += '\t' + fields[i];
  return line;
}

// Goes through the chosen volumes one at a time, loading a sheet list for each and printing it
// before the next is loaded. The selectors reach the lists through ctx.criteria, so they must be
// applied before the loop.
int RunSheets(const Args& args, VerbContext& vc) {
  const std::string& arg = StoreOperand(args);
  const bool raw = args.Has("raw");
  const bool longForm = args.Has("long");
  VerbEnvironment env(vc);
  AppContext& ctx = env.Context();
  ApplySelectors(args, ctx.criteria, ctx.intl);
  auto store = OpenStoreArg(env, arg, vc);
  if (!store) return kExitCannotOpen;

  // The range is half-open: first 2 and last 3 lists volume 2 alone.
  const auto [first, last] = VolumeRange(args, *store);
  int rc = kExitDone;
  for (size_t i = first; i < last; ++i) {
    // CurrentVolume below answers for the index set here, so this has to come first.
    store->SetCurrentIndex(static_cast<int>(i));
    THdrList list(store->CurrentVolume(), ctx.criteria);
    std::vector<TSheetLine> items;
    // A volume that does not load is skipped and the run goes on with the next one. rc is handed
    // in here and is otherwise untouched until it is returned.
    if (!LoadVolumeLines(list, items, "sheets", i, raw, vc, rc)) continue;
    for (const auto& item : items)
      PrintLine(vc, longForm ? LongLine(*item.sheet, item.line, ctx.intl) : item.line, raw);
  }
  ReportDamageMet(vc, "sheets", *store);
  return rc;
}

// Works in two stages: it walks the volume's chain in the HDR file to find the sheet record, then
// closes that file, builds a TSheet from the copied record and reads its text.
int RunText(const Args& args, VerbContext& vc) {
  const std::string& arg = StoreOperand(args);
  const bool raw = args.Has("raw");
  const int record = NumberOption(args, "record");
  VerbEnvironment env(vc);
  AppContext& ctx = env.Context();
  auto store = OpenStoreArg(env, arg, vc);
  if (!store) return kExitCannotOpen;
  const int volume = VolumeOption(args, *store);
  store->SetCurrentIndex(volume);
  auto entry = store->CurrentVolume();

  // The record must be a sheet record of the volume's chain.
  bool found = false;
  bool damaged = false;
  HdrRecord sheetRecord;
  // Must be set before OpenHdr, so that the HDR file is opened for shared reading.
  ctx.fs.SetFileMode(FileMode::ReadOnlyShared);
  if (!store->OpenHdr()) {
    vc.err << "korvatool text: " << OutputText(store->FileFault(), false) << "\n";
    return kExitCannotOpen;
  }
  try {
    // Walking from the volume's first record, rather than fetching the record by number, shows
    // that it belongs to this volume.
    TChainWalker walker(*store, entry->Entry.FirstRecord());
    HdrRecord r;
    int32_t n = -1;
    // found is tested first, so no further record is read once the sheet is reached.
    while (!found && walker.Next(r, n)) {
      // Only the chain's first record is held to this; it should be the volume record.
      if (n == entry->Entry.FirstRecord() && r.Type() != kVolumeRecordType) {
        // The sheet is still shown when the chain reaches it; the entry is damaged all the same.
        vc.err << "korvatool text: volume " << volume
               << ": Bad PRIME file entry. Can't find Volume record\n";
        damaged = true;
      }
      // Both number and type must match. With --record 7, a record 7 of another type is passed
      // over and the walk goes on to the end of the chain.
      if (n == record && r.Type() == kSheetRecordType) {
        // Copied out because r lives only inside the try block, while the sheet is built after it.
        sheetRecord = r;
        found = true;
      }
    }
  } catch (const EInOutError& e) {
    vc.err << "korvatool text: " << e.what() << "\n";
    damaged = true;
  }
  store->CloseHdr();
  // The mode belongs to ctx.fs, not to the one file, so it is changed back once the walk is over,
  // also after a read error caught above.
  ctx.fs.SetFileMode(FileMode::ReadWrite);
  // Covers a chain that ended without the record, a record of another type and a walk cut off by a
  // read error.
  if (!found) {
    vc.err << "korvatool text: record " << record << " is not a sheet record of volume " << volume
           << "\n";
    return kExitFindings;
  }

  auto sheet = TSheet::Create(SheetBody::FromRecord(sheetRecord), record, entry);
  std::vector<std::string> lines;
  try {
    // A false result ends the verb with kExitFindings, before any line is printed.
    if (!sheet->ReadText(lines, store->DataBuffer(), ctx.prompter)) return kExitFindings;
  } catch (const EKorvaError& e) {  // EUnzipError
    vc.err << "korvatool text: " << OutputText(e.what(), raw) << "\n";
    return kExitFindings;
  }
  for (const auto& line : lines) PrintLine(vc, line, raw);
  // The text has been printed in full by now; a bad volume entry met on the way shows only in the
  // exit code and the message above.
  return damaged ? kExitFindings : kExitDone;
}

// Collects the whole listing first and prints it afterwards, which lets --eliminate drop lines
// from it in between.
int RunRecords(const Args& args, VerbContext& vc) {
  const std::string& arg = StoreOperand(args);
  const bool raw = args.Has("raw");
  VerbEnvironment env(vc);
  AppContext& ctx = env.Context();
  ApplySelectors(args, ctx.criteria, ctx.intl);
  auto store = OpenStoreArg(env, arg, vc);
  if (!store) return kExitCannotOpen;
  const int volume = VolumeOption(args, *store);
  store->SetCurrentIndex(volume);

  // A null criteria pointer stands for no filtering. The selector options were applied above all
  // the same, so an unreadable value is a usage error even with --no-selectors.
  TRecordListing listing(store->CurrentVolume(), args.Has("no-selectors") ? nullptr : &ctx.criteria);
  bool ok = true;
  try {
    ok = listing.Run();
  } catch (const EConvertError& e) {  // a packed date the selectors cannot read
    vc.err << "korvatool records: " << OutputText(e.what(), raw) << "\n";
    ok = false;
  }
  // Has to come after Run, because whether an issuer or docket line is needed depends on the
  // sheets that follow it.
  if (args.Has("eliminate")) listing.Eliminate();
  for (const auto& line : listing.Lines) PrintLine(vc, line.line, raw);
  // Adds the damage text on standard error, after the lines; the exit code follows ok.
  if (!listing.Damage.empty())
    vc.err << "korvatool records: volume " << volume << ": " << OutputText(listing.Damage, raw)
           << "\n";
  ReportDamageMet(vc, "records", *store);
  return ok ? kExitDone : kExitFindings;
}


}  // namespace

KORVA_VERB({"sheets",
            "sheets STORE [--volume N] [--long] [selectors] [--raw]",
            "the sheet list lines (title lines) of volume N (0-based index in the volume list) or "
            "of every volume, through the sheet selectors",
            WithSelectors({{"volume", true, false, "only this volume (0-based index in the volume list)"},
                           {"long", false, false,
                            "tab-separated: HDR record, sheet number, revision, alternate, status, "
                            "type, filed, updated, docket, effective, title"},
                           kRawOption}),
            RunSheets});

// Takes no selectors: the sheet is named by its record number, so RunText never applies any.
KORVA_VERB({"text",
            "text STORE --volume N --record R [--raw]",
            "the text lines of the sheet whose sheet record is R in volume N, title line first",
            {{"volume", true, false, "the volume (0-based index in the volume list)"},
             {"record", true, false, "HDR record number of the sheet record"},
             kRawOption},
            RunText});

KORVA_VERB({"records",
            "records STORE --volume N [--eliminate] [--no-selectors] [selectors] [--raw]",
            "the record listing of volume N's chain, one line per record (sheet records through "
            "the sheet selectors)",
            WithSelectors({{"volume", true, false, "the volume (0-based index in the volume list)"},
                           {"eliminate", false, false,
                            "leave out issuer and docket lines that no sheet after them refers to"},
                           {"no-selectors", false, false, "list every sheet record"},
                           kRawOption}),
            RunRecords});

}  // namespace korva::tool
