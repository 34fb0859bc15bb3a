// korvatool verbs that correct filing facts: edit (the header edit form over the selected sheets
// of one volume, with its supersession step) and set-entry (the store-entry editor, behind
// --guru). Both write through the same engine as the desktop, under the store's writer lock, and
// print what they changed.
#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "desk/AppContext.h"
#include "editing/Editstuf.h"
#include "editing/Editsupe.h"
#include "editing/Predit.h"
#include "platform/BatchPrompter.h"
#include "platform/CodePage.h"
#include "platform/Convert.h"
#include "platform/Errors.h"
#include "store/Cluster.h"
#include "store/Codes.h"
#include "store/Fields.h"
#include "store/Headers.h"
#include "store/InEffect.h"
#include "store/Sheets.h"
#include "tool/Selectors.h"
#include "tool/StoreArg.h"
#include "tool/Verb.h"

namespace korva::tool {

namespace {

// Options of edit that name the new facts; the selector options of the same names are not
// offered by edit.
const std::vector<OptionSpec>& ChangeOptions() {
  // Built once and returned by reference, so the begin() and end() that RunEdit takes from two
  // separate calls belong to the same vector. A by-value return would break that search. The table
  // also decides which selector names EditOptions renames and which options RunEdit withholds from
  // the selectors.
  static const std::vector<OptionSpec> options = {
      {"status", true, false, "new status: Superseded, Rejected, Suspended, Effective, Pending, Deleted, Withdrawn"},
      {"docket", true, false, "new docket for the sheets' docket record"},
      {"effective", true, false, "new effective date of the docket record (needs an order type)"},
      {"order-date", true, false, "new order date of the docket record (needs an order type)"},
      {"order-type", true, false, "new order type 1..5 (Dir Letter .. Comm Formal)"},
      {"filing-date", true, false, "new filing date"},
      {"cite", true, false, "new order cite as the cite box takes it: volume, series*1000+page (6161234)"},
      {"refund", true, false, "subject to refund: yes or no"},
      {"type", true, false, "new sheet type 1..10"},
  };
  return options;
}

std::vector<OptionSpec> EditOptions() {
  std::vector<OptionSpec> options = {
      {"volume", true, false, "the volume (0-based index in the volume list)"},
      {"supersede", true, false,
       "when pending sheets become Effective: yes supersedes every earlier version the supersession "
       "editor lists, no leaves them as they are"},
      kRawOption};
  // Collects the names of the new facts so the loop over the selectors can detect a clash. It has
  // to be filled before that loop runs.
  std::set<std::string> taken;
  for (const auto& o : ChangeOptions()) {
    options.push_back(o);
    taken.insert(o.name);
  }
  // A selector whose name a new fact took is offered as --of-NAME (--of-status Pending,
  // --of-docket KEY, ...).
  for (auto& o : SelectorOptions()) {
    // With status taken by a new fact, the selector status becomes of-status; a selector whose
    // name is free keeps it. RunEdit strips the same three characters again before it calls
    // ApplySelectors, so the prefix must stay identical in both places.
    if (taken.count(o.name)) o.name = "of-" + o.name;
    options.push_back(std::move(o));
  }
  return options;
}

// Reads a numeric option and enforces an inclusive range. The option must be present, because its
// value is dereferenced unchecked; RunEdit asks args.Has first. With low 1 and high 10, both "11"
// and "two" end in the message "--type expects a number 1..10".
int CodeOption(const Args& args, const std::string& name, int low, int high) {
  int n = 0;
  if (!TryStrToInt(*args.Value(name), n) || n < low || n > high)
    throw UsageError("--" + name + " expects a number " + std::to_string(low) + ".." + std::to_string(high));
  return n;
}

// The packed date is thrown away; only whether the conversion throws matters. It turns the
// conversion error into a usage error that names the option. As with CodeOption, the option must
// have been given.
void CheckDate(const Args& args, const std::string& name, const Intl& intl) {
  try {
    PackDateText(*args.Value(name), intl);
  } catch (const EConvertError&) {
    throw UsageError("--" + name + ": " + *args.Value(name) + " is not a valid date");
  }
}

// The facts edit prints before and after.
std::vector<std::pair<std::string, std::string>> Facts(const TSheet& s, const Intl& intl) {
  // The list has the same ten labels in the same order for any sheet, with an empty text where
  // there is no current docket. RunEdit compares two of these lists by index, so an entry that was
  // left out on some condition would pair unrelated facts.
  const SheetBody& b = s.Body;
  const T6Entry* d = s.CurrentDocket();
  return {{"status", StatusName(b.Status())},
          {"refund", b.Refund() ? "yes" : "no"},
          {"type", std::to_string(b.SheetType())},
          {"filing date", DateTextOrMask(b.FilingDate(), intl)},
          {"order type", std::to_string(b.OrderType())},
          {"cite", CiteText(b.OrderCite())},
          {"docket", d ? d->DocketTxt : ""},
          {"docket record", std::to_string(b.DocketRecord())},
          {"effective", d ? DateTextOrMask(d->Body.EffectiveDate(), intl) : ""},
          {"order date", d ? DateTextOrMask(d->Body.OrderDate(), intl) : ""}};
}

// The supersession editor without a window: --supersede says what the user would do.
class ToolEditHost : public TEditFormHost {
 public:
  // An empty answer means --supersede was not given, which is different from "no". RunEdit has
  // already rejected anything other than yes and no, so the class tests only for "yes".
  ToolEditHost(std::optional<std::string> answer, VerbContext& vc, bool raw) : answer_(std::move(answer)), vc_(vc), raw_(raw) {}
  bool ShowSuperseder(TSheetSuperseder& editor) override {
    // An empty list needs no decision, so a missing --supersede is no obstacle when there is
    // nothing to supersede.
    if (editor.Count() == 0) return true;
    if (!answer_) {
      // Remembers how many sheets were waiting for a decision. RunEdit reads this through
      // Unanswered() after the form's OK and turns it into the question exit code.
      unanswered_ = editor.Count();
      return false;
    }
    if (*answer_ == "yes") {
      // Only what the sheet made Effective replaces: a listed sheet of the same number that is an
      // earlier version of it. The editor also lists later versions (a compliance filing's
      // revision still pending); superseding those would retire the newer text.
      std::vector<std::string> lines;
      for (int i = 0; i < editor.Count(); ++i) {
        const SheetPtr s = editor.SheetAt(i);
        // A listed sheet is selected when at least one edited sheet has the same number text and
        // the listed one is its earlier version. If revision 2 of a sheet is being made Effective,
        // a listed revision 1 is selected and a listed revision 3 is not. Null pointers on either
        // side count as no match.
        const bool older = s && std::any_of(editor.EditSheets().begin(), editor.EditSheets().end(),
                                            [&s](const SheetPtr& e) {
                                              return e && e->SheetNoText() == s->SheetNoText() &&
                                                     EarlierVersion(*s, *e);
                                            });
        // Sets the selection both ways, so a row that was already selected when the editor arrived
        // is cleared if it is not an earlier version.
        editor.SetSelected(i, older);
        lines.push_back(std::string(older ? "superseded" : "kept (a later version)") + ": record " +
                        std::to_string(s ? s->Position : -1) + " " + editor.Line(i));
      }
      // Carries out the selection made above. The report lines are built before this call, from
      // the rows as they were listed, and printed after it, so nothing is reported as superseded
      // if the call throws.
      editor.SupeBtnClick();
      for (const auto& l : lines) PrintLine(vc_, l, raw_);
    }
    // Reached for "no" as well: the editor is then left without a click on its button and the
    // listed sheets stay as they are.
    return true;
  }
  int Unanswered() const { return unanswered_; }

 private:
  std::optional<std::string> answer_;
  VerbContext& vc_;
  bool raw_;
  int unanswered_ = 0;
};

int RunEdit(const Args& args, VerbContext& vc) {
  const std::string& arg = StoreOperand(args);
  const bool raw = args.Has("raw");
  bool anyChange = false;
  // Looks for at least one option from the ChangeOptions table. Selectors alone are not enough,
  // since there would be nothing to write.
  for (const auto& o : ChangeOptions()) anyChange = anyChange || args.Has(o.name);
  if (!anyChange) throw UsageError("expects at least one new fact (--status, --docket, ... --type)");
  const auto supersede = args.Value("supersede");
  // The yes and no options are checked by exact spelling before the environment is created, so a
  // typing error ends the verb before a store is touched.
  if (supersede && *supersede != "yes" && *supersede != "no") throw UsageError("--supersede expects yes or no");
  const auto refund = args.Value("refund");
  if (refund && *refund != "yes" && *refund != "no") throw UsageError("--refund expects yes or no");

  VerbEnvironment env(vc);
  AppContext& ctx = env.Context();
  // The selectors: every option that is not a new fact.
  Args selectors;
  selectors.positional = args.positional;
  for (const auto& option : args.options) {
    const std::string& name = option.first;
    const std::string& value = option.second;
    // Splits the command line in two. An option from the change table is withheld from the
    // selectors, since --status Effective names the new status and must not also filter the sheets
    // by it.
    const bool change = std::any_of(ChangeOptions().begin(), ChangeOptions().end(),
                                    [&name](const OptionSpec& o) { return o.name == name; });
    if (change) continue;
    // The prefix is removed only at the start of the name: of-status arrives in the selectors as
    // status, while volume passes unchanged. This undoes the renaming in EditOptions.
    selectors.options.emplace(name.rfind("of-", 0) == 0 ? name.substr(3) : name, value);
  }
  ApplySelectors(selectors, ctx.criteria, ctx.intl);
  // Done while no store is open yet. The check after the form's OK relies on it: with the dates
  // known to be valid, a refusal there is taken to mean a busy store.
  for (const char* date : {"effective", "order-date", "filing-date"})
    if (args.Has(date)) CheckDate(args, date, ctx.intl);
  // Minus one stands for "not given", because 0 is itself a valid status code.
  int status = -1;
  if (const auto name = args.Value("status")) {
    // The comparison ignores case, so "pending" is accepted like "Pending". Code 4 has a second
    // spelling, "Proposed", that leads to the same status. A name that matches none of the seven
    // codes leaves status at -1 and is refused.
    for (int code = 0; code <= 6; ++code)
      if (AnsiCompareText(*name, StatusName(code)) == 0 || (code == 4 && AnsiCompareText(*name, "Proposed") == 0))
        status = code;
    if (status < 0) throw UsageError("--status " + *name + ": not a status name");
  }
  // Minus one again means the option was absent; the accepted values start at 1, so the two cannot
  // be confused.
  const int orderType = args.Has("order-type") ? CodeOption(args, "order-type", 1, 5) : -1;
  const int type = args.Has("type") ? CodeOption(args, "type", 1, 10) : -1;

  auto store = OpenStoreArg(env, arg, vc);
  if (!store) return kExitCannotOpen;
  const int volume = VolumeOption(args, *store);
  // The volume must be made current before the header list is built, because the list is
  // constructed from CurrentVolume().
  store->SetCurrentIndex(volume);
  THdrList list(store->CurrentVolume(), ctx.criteria);
  // Load gives the end position of the volume's headers, or a negative value on failure. The
  // position is kept because the form needs it later through SetEndPosition.
  const int32_t end = list.Load();
  if (end < 0) {
    vc.err << "korvatool edit: volume " << volume << ": "
           << OutputText(list.LoadFault().empty() ? "the volume cannot be loaded" : list.LoadFault(), raw) << "\n";
    return kExitFindings;
  }
  const std::vector<SheetPtr> sheets = list.Sheets();
  // An empty selection is reported as a finding rather than as success, so a script can tell that
  // its selectors matched nothing.
  if (sheets.empty()) {
    vc.err << "korvatool edit: no sheet of volume " << volume << " passes the selectors\n";
    return kExitFindings;
  }

  // The form works on the open store, the end position and the sheets, so these are all set before
  // any box is filled. The store is declared earlier in this function and therefore outlives the
  // form.
  TEditForm form(ctx);
  ToolEditHost host(supersede, vc, raw);
  form.SetHost(&host);
  form.SetStore(store.get());
  form.SetEndPosition(end);
  for (const auto& s : sheets) form.AddSheet(s);
  // AddSheet may leave a sheet out, so the requested list is compared with what the form really
  // holds, and each missing sheet is named. The edit then goes on with the remaining ones.
  for (const auto& s : sheets)
    if (std::find(form.Sheets().begin(), form.Sheets().end(), s) == form.Sheets().end())
      PrintLine(vc, "left out (another docket): record " + std::to_string(s->Position) + " " + s->SheetNoText(), raw);

  // What the user would do in the form: each fact given is typed or chosen, and its flag box,
  // where the sheets disagree, is set to "Override".
  if (status >= 0) {
    // The index is the status code itself. The flag is set together with the value, so that a
    // selection with differing statuses takes the new one.
    form.SetStatusIndex(status);
    form.Choose(EditFlag::statflag, FlagChoice::Override);
  }
  if (refund) {
    form.SetRefundBox(*refund == "yes");
    form.Choose(EditFlag::SubjectFlag, FlagChoice::Override);
  }
  if (const auto v = args.Value("docket")) {
    form.EditText(EditBox::Docket, *v);
    form.Choose(EditFlag::DocketFlag, FlagChoice::Override);
  }
  if (orderType >= 0) {
    // The order type is passed unshifted, since index 0 and below stand for no order type in the
    // check further down.
    form.SetOrderTypeIndex(orderType);
    form.Choose(EditFlag::OrderTypeFlag, FlagChoice::Override);
  }
  if (type >= 0) {
    // The sheet type box counts from 0 while the option counts from 1, so --type 1 selects index 0
    // and --type 10 selects index 9.
    form.SetTypeBoxIndex(type - 1);
    form.Choose(EditFlag::SheetTypeFlag, FlagChoice::Override);
  }
  if (const auto v = args.Value("filing-date")) {
    form.EditText(EditBox::FilingDate, *v);
    form.Choose(EditFlag::FilingFlag, FlagChoice::Override);
  }
  if (const auto v = args.Value("order-date")) {
    form.EditText(EditBox::OrderDate, *v);
    form.Choose(EditFlag::OrderDateFlag, FlagChoice::Override);
  }
  if (const auto v = args.Value("effective")) {
    form.EditText(EditBox::Effectivedate, *v);
    form.Choose(EditFlag::EffDateFlag, FlagChoice::Override);
  }
  // This has to wait until the sheets are added and --order-type is applied, because either of
  // them can supply the order type. It still comes ahead of OKBtnClick, so dates that would not be
  // read end in a usage error instead of being dropped silently.
  if ((args.Has("effective") || args.Has("order-date")) && form.OrderTypeIndex() <= 0)
    throw UsageError("--effective and --order-date are read only with an order type: the sheets have none, "
                     "give --order-type");
  if (const auto v = args.Value("cite")) {
    // Typing alone does not validate the cite. ZeldCiteExit plays the part of leaving the box, and
    // its refusal becomes a usage error before OK is pressed.
    form.EditText(EditBox::ZeldCite, *v);
    if (!form.ZeldCiteExit()) throw UsageError("--cite " + *v + ": " + TEditForm::kBadCite);
  }

  std::vector<std::vector<std::pair<std::string, std::string>>> before;
  // The facts are copied as text now because the sheets are shared objects: once OK has changed
  // them, their old values can no longer be read from them.
  for (const auto& s : form.Sheets()) before.push_back(Facts(*s, ctx.intl));
  // A copy of the pointers in the order used for the snapshot, so that edited[i] and before[i]
  // stay a pair whatever the form does with its own list during OK.
  const std::vector<SheetPtr> edited = form.Sheets();
  if (!form.OKBtnClick()) return kExitBusy;  // the dates were checked: only a busy store stays
  // OKBtnClick can return true although the host declined to answer, so the missing --supersede
  // has to be detected separately here.
  if (host.Unanswered() > 0) {
    vc.err << "korvatool edit: the supersession editor lists " << host.Unanswered()
           << " older sheets of these sheet numbers: give --supersede yes or no\n";
    return kExitQuestion;
  }
  int changed = 0;
  for (size_t i = 0; i < edited.size(); ++i) {
    const auto after = Facts(*edited[i], ctx.intl);
    std::string line;
    // Joins only the facts that differ, for example "status Pending -> Effective; refund no ->
    // yes". The label is taken from the new list and the old value from the same index of the
    // snapshot.
    for (size_t f = 0; f < after.size(); ++f)
      if (after[f] != before[i][f])
        line += (line.empty() ? "" : "; ") + after[f].first + " " + before[i][f].second + " -> " + after[f].second;
    // A sheet that already had the requested facts is neither printed nor counted, so the verb can
    // end normally with "0 sheets changed". The count covers the sheets held by the form; the host
    // prints its own lines for the ones it supersedes.
    if (line.empty()) continue;
    ++changed;
    PrintLine(vc, "record " + std::to_string(edited[i]->Position) + " " + edited[i]->SheetNoText() + ": " + line, raw);
  }
  vc.out << changed << (changed == 1 ? " sheet changed" : " sheets changed") << "\n";
  return kExitDone;
}

int RunSetEntry(const Args& args, VerbContext& vc) {
  const std::string& arg = StoreOperand(args);
  // Refused before the environment exists, so without --guru the store is not opened at all.
  if (!args.Has("guru"))
    throw UsageError("set-entry rewrites a volume's PRIME entry and volume record: it runs only with --guru");
  const bool raw = args.Has("raw");
  VerbEnvironment env(vc);
  AppContext& ctx = env.Context();
  // Both the guru mode and the answer to the risk question are set before the editor is created,
  // so they are in place whenever it consults them.
  ctx.shell.GuruMode = true;
  // --guru is the answer to the editor's warning.
  env.Prompter().SetAnswer(TPrimeEditor::kRisk, Answer::OK);
  auto store = OpenStoreArg(env, arg, vc);
  if (!store) return kExitCannotOpen;
  const int volume = VolumeOption(args, *store);
  // The source's callbacks capture this reference, so the store must outlive the editor; the order
  // of declaration guarantees that. The volume number is captured by value and stays the same for
  // the whole run.
  TFileCluster& s = *store;
  TPrimeEditorSource source;
  source.store = [&s] { return &s; };
  source.currentLine = [volume] { return volume; };
  source.volumeAt = [&s](int i) { return s.VolumeList().Object(static_cast<size_t>(i)); };
  TPrimeEditor editor(ctx, source);
  // Comes before the assignments below. The options replace only the fields they name, and a later
  // FormClick could overwrite them.
  editor.FormClick();
  // Copied before OK, because the line in the volume list may read differently once the entry has
  // been rewritten.
  const std::string lineBefore = s.VolumeList().Line(static_cast<size_t>(volume));
  if (const auto v = args.Value("company")) editor.CompanyName = *v;
  if (const auto v = args.Value("code")) editor.CompanyCode = *v;
  if (const auto v = args.Value("vol-id")) editor.VolID = *v;
  if (const auto v = args.Value("vol-rev")) editor.VolRevNo = *v;
  if (const auto v = args.Value("volume-name")) editor.VolumeName = *v;
  // The values go to the editor as typed, with no check of length or range here. A refusal by the
  // editor ends the verb as a finding, without the was and now lines.
  if (!editor.OKBtnClick()) return kExitFindings;
  // The index is asked for again instead of reusing volume, since the editor reports where the
  // entry is now. A negative index prints an empty "now" line instead of indexing the list.
  const int now = editor.VolumeIndex();
  PrintLine(vc, "was: " + lineBefore, raw);
  PrintLine(vc, "now: " + (now >= 0 ? s.VolumeList().Line(static_cast<size_t>(now)) : std::string()), raw);
  PrintLine(vc, "volume record: code '" + editor.CompID2 + "', volume '" + editor.VolID2 + "', revision '" +
                    editor.VolRev2 + "'", raw);
  return kExitDone;
}

}  // namespace

// EditOptions supplies the table, so a fact added to ChangeOptions is offered here and renames a
// clashing selector without further work. It still needs its own step in RunEdit to reach the
// form.
KORVA_VERB({"edit",
            "edit STORE --volume N [selectors] --status NAME | --docket TEXT | --effective DATE | "
            "--order-date DATE --order-type N | --filing-date DATE | --cite N | --refund yes|no | "
            "--type N [--supersede yes|no] [--raw]",
            "changes the filing facts of the selected sheets of volume N as the header edit form "
            "does (sheets of another docket record than the first are left out); the selectors "
            "named like a new fact are --of-status, --of-docket, --of-effective, --of-type and "
            "--of-refund; making pending "
            "sheets Effective passes the supersession editor, answered by --supersede (exit 3 "
            "without it when it lists older sheets); prints each sheet changed",
            EditOptions(), RunEdit});

// The table marks --guru as a plain flag; it is RunSetEntry that insists on it. The options for
// the new values are optional, and one left out keeps what the editor had loaded.
KORVA_VERB({"set-entry",
            "set-entry STORE --volume N --guru [--company NAME] [--code C] [--vol-id V] [--vol-rev R] "
            "[--volume-name TEXT] [--raw]",
            "corrects volume N's PRIME entry and volume record as the store-entry editor does "
            "(guru only): company name, company code (padded to 6), volume number, revision "
            "(stored right-aligned in 3 characters in the volume record), volume name",
            {{"volume", true, false, "the volume (0-based index in the volume list)"},
             {"guru", false, false, "required: the store-entry editor is an expert function"},
             {"company", true, false, "company name (up to 45 characters)"},
             {"code", true, false, "company code (up to 6 characters)"},
             {"vol-id", true, false, "volume number (up to 2 characters)"},
             {"vol-rev", true, false, "volume revision number 0..255"},
             {"volume-name", true, false, "volume name of the volume record (up to 40 characters)"},
             kRawOption},
            RunSetEntry});

}  // namespace korva::tool
