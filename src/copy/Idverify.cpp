/*
 * Matches company names to numbers using a list read from a verifier file, and asks the user when
 * no name fits. FormCreate fills the list and has to run before the checks, which otherwise find
 * it empty. CheckCompany looks the name up and, failing that, prepares the dialog, waits for OK or
 * Cancel and copies the answer into the entry. The dialog's handlers and the waiting code
 * communicate through OKPressed, CancelPressed, ChoiceIndex, ChoiceText and FoundID.
 * AnsweringVerifyView answers in a fixed way instead of showing a window.
 */
#include "copy/Idverify.h"

#include <algorithm>

#include "platform/BatchPrompter.h"
#include "platform/CodePage.h"
#include "platform/Convert.h"
#include "platform/DosFs.h"
#include "platform/Errors.h"
#include "platform/Prompter.h"
#include "desk/AppContext.h"
#include "store/Fields.h"

namespace korva {

namespace {

std::string Cut(const std::string& text, size_t n) { return text.size() > n ? text.substr(0, n) : text; }

}  // namespace

// ---- AnsweringVerifyView ----------------------------------------------------------------------

void AnsweringVerifyView::ShowDialog(TVerifyDlg& dlg) {
  // Recorded before the switch, so the name is kept even when the question ends in an exception.
  asked_.push_back(dlg.BufferName);
  switch (mode_) {
    case Mode::Accept:
      dlg.OKBtnClick();
      break;
    case Mode::Reject:
      dlg.CancelBtnClick();
      break;
    case Mode::Unanswered:
      throw EUnansweredQuestion(Win1252ToUtf8(std::string(TVerifyDlg::kCaption) + ": " +
                                              dlg.BufferName + " " + dlg.BufferID));
  }
}

// ---- TVerifyDlg -------------------------------------------------------------------------------

TVerifyDlg::TVerifyDlg(AppContext& ctx, VerifyDialogView& view) : ctx_(ctx), view_(view) {}

// The parameter after VPATH, in either case, names the directory: "vpath", "D:\V" gives "D:\V\".
// The last usable pair wins; a VPATH at the end or before an empty parameter is ignored.
std::string TVerifyDlg::VerifierDirFromParameters(const std::vector<std::string>& params) {
  std::string dir = kDefaultVerifierDir;
  for (size_t i = 0; i < params.size(); ++i) {
    if (UpperCaseAZ(params[i]) != "VPATH" || i + 1 >= params.size() || params[i + 1].empty()) continue;
    dir = params[i + 1];
    if (dir.back() != '\\') dir += '\\';
  }
  return dir;
}

// The order is the search order: FormCreate takes the first file that exists, so the given
// directory goes before the fixed places.
std::vector<std::string> TVerifyDlg::VerifierCandidates(const std::string& dir) {
  return {dir + "ZPRIME",           "L:\\KORVA\\ZIP1\\ZPRIME", "O:\\KORVA\\ZIP1\\ZPRIME",
          "C:\\ZIP\\ZPRIME",        "C:\\KORVA\\ZPRIME",       "C:\\interim\\PRIME"};
}

void TVerifyDlg::FormCreate(const std::string& verifierDir) {
  VerifierDir = verifierDir;
  VerifierPath.clear();
  for (const auto& candidate : VerifierCandidates(VerifierDir)) {
    if (ctx_.fs.FileExists(candidate)) {
      VerifierPath = candidate;
      break;
    }
  }
  TypedFile file(ctx_.fs, kPrimeRecordSize);
  int64_t count = 0;
  try {
    // Thrown so that a file not found and a file that will not open are reported by the same
    // handler.
    if (VerifierPath.empty()) throw EInOutError(EInOutError::kFileNotFound, "no verifier file");
    file.OpenReadOnly(VerifierPath);
    count = file.RecordCount();
    // A partial last record is read too: its short read is a read error of the file like any
    // other, said and counted, rather than passed over in silence.
    if (ctx_.fs.FileSize(VerifierPath) % static_cast<int64_t>(kPrimeRecordSize) != 0) ++count;
  } catch (const EInOutError& e) {
    ctx_.prompter.MessageIfRefused(e);
    ctx_.prompter.Message("Cannot open verifier file " + VerifierPath);
    return;
  }
  int errors = 0;
  // Unreadable records and bad company codes share one error count, and reaching the limit ends
  // the loading.
  for (int64_t i = 0; i < count && errors < kMaxReadErrors; ++i) {
    PrimeEntry entry;
    try {
      file.Read(i, entry.bytes.data());
    } catch (const EInOutError&) {
      ctx_.prompter.Message("Error reading verifier prime file record");
      ++errors;
      continue;
    }
    // Names are stored in the form FindCompany gives to the name it seeks, title case and then
    // cut, so that the two compare alike.
    const std::string name = Cut(TitleCase(entry.CompanyName()), kNameMax);
    // The first record of a name wins. A repeat is passed over before its code is looked at, so it
    // cannot add an error.
    if (IndexOfName(name) >= 0) continue;
    int number;
    if (!TryStrToInt(entry.CompanyCode(), number)) {
      ctx_.prompter.Message("** Bad Company ID **");
      ++errors;
      continue;
    }
    AddCompany(name, number);
  }
  if (errors >= kMaxReadErrors)
    ctx_.prompter.Message("Verifier File " + VerifierPath + " is useless," + " verification is off");
}

int TVerifyDlg::IndexOfName(const std::string& name) const {
  for (size_t i = 0; i < companies_.size(); ++i)
    if (AnsiSameText(companies_[i].name, name)) return static_cast<int>(i);
  return -1;
}

void TVerifyDlg::AddCompany(const std::string& name, int32_t number) {
  companies_.push_back(Company{name, number});
}

// Tries the whole name first, ignoring case, then offers each company with the same first 20
// characters until the user says Yes. "Consolidated Freight Lines" and "Consolidated Freight Inc"
// share those 20, so the question is put. Returns -1 when nothing is accepted.
int TVerifyDlg::FindCompany(const std::string& name) {
  const std::string t = Cut(TitleCase(name), kNameMax);
  if (int i = IndexOfName(t); i >= 0) return i;
  const std::string head = t.substr(0, std::min<size_t>(20, t.size()));
  for (size_t i = 0; i < companies_.size(); ++i) {
    const std::string& item = companies_[i].name;
    if (item.substr(0, std::min<size_t>(20, item.size())) != head) continue;
    Answer a = ctx_.prompter.ask(MessageKind::Confirmation,
                                 "Is this a Match?\n" + t + "\n" + item, Buttons::YesNo);
    if (a == Answer::Yes) return static_cast<int>(i);
  }
  return -1;
}

// Clears any earlier choice. It has to precede AskCompany, which leaves ChoiceIndex alone when no
// company holds the number.
void TVerifyDlg::ShowFilingCompany(const std::string& name) {
  BufferName = Cut(name, kNameMax);
  TypeChoice(BufferName);
}

int TVerifyDlg::AskCompany(int32_t number) {
  BufferID = ZeroPad(number, 6);
  FoundID = BufferID;
  // The last company holding the number is offered.
  for (int i = CompanyCount() - 1; i >= 0; --i) {
    if (companies_[static_cast<size_t>(i)].number != number) continue;
    SelectChoice(i);
    FoundID = ZeroPad(number, 6);
    break;
  }
  // Both flags are cleared before the view is shown, because a view may answer inside ShowDialog;
  // the wait then ends at once.
  OKPressed = false;
  CancelPressed = false;
  view_.ShowDialog(*this);
  ctx_.prompter.waitUntil([this] { return OKPressed || CancelPressed; });
  return OKPressed ? ChoiceIndex : -1;
}

// A negative index becomes a huge size_t, so at() throws instead of reading outside the list.
int32_t TVerifyDlg::ChoiceNumber(int index) const { return companies_.at(static_cast<size_t>(index)).number; }

void TVerifyDlg::TakeChoice(PrimeEntry& entry) {
  entry.SetCompanyName(Cut(ChoiceText, kNameMax));
  // Passing through six bytes gives SetCompanyCode exactly six characters, whatever the length of
  // FoundID.
  uint8_t code[6];
  TextToFixed(FoundID, code, 6);
  entry.SetCompanyCode(std::string(reinterpret_cast<const char*>(code), 6));
}

bool TVerifyDlg::CheckCompany(PrimeEntry& entry, int32_t& number) {
  int i = FindCompany(entry.CompanyName());
  if (i < 0) {
    ShowFilingCompany(entry.CompanyName());
    i = AskCompany(number);
    TakeChoice(entry);
  } else {
    number = ChoiceNumber(i);
    // The code is rewritten from the list as six digits, so number 42 is stored as 000042.
    entry.SetCompanyCode(ZeroPad(number, 6));
  }
  return i >= 0;
}

void TVerifyDlg::OKBtnClick() {
  OKPressed = true;
  CancelPressed = false;
  // A listed company needs nothing more. Otherwise the typed name and the number in FoundID become
  // a new company, appended and selected, so AskCompany returns its index and later lookups find
  // it.
  if (ChoiceIndex >= 0) return;
  try {
    ChosenNumber = StrToInt(FoundID);
  } catch (const EConvertError& e) {
    ctx_.prompter.Message(e.what());
    return;
  }
  AddCompany(Cut(ChoiceText, kNameMax), ChosenNumber);
  SelectChoice(CompanyCount() - 1);
}

void TVerifyDlg::CancelBtnClick() {
  CancelPressed = true;
  OKPressed = false;
  ChoiceIndex = -1;
}

void TVerifyDlg::ChoiceBoxChange() {
  // With free text there is no listed number to show, so FoundID stays as it is.
  if (ChoiceIndex < 0) return;
  ChosenNumber = ChoiceNumber(ChoiceIndex);
  FoundID = ZeroPad(ChosenNumber, 6);
}

// Text that is not a number is reported and leaves ChosenNumber at its former value.
void TVerifyDlg::FoundIDExit() {
  try {
    ChosenNumber = StrToInt(FoundID);
  } catch (const EConvertError& e) {
    ctx_.prompter.Message(e.what());
  }
}

// An index out of range clears the choice but keeps ChoiceText.
void TVerifyDlg::SelectChoice(int i) {
  if (i < 0 || i >= CompanyCount()) {
    ChoiceIndex = -1;
    return;
  }
  ChoiceIndex = i;
  ChoiceText = companies_[static_cast<size_t>(i)].name;
}

void TVerifyDlg::TypeChoice(const std::string& text) {
  ChoiceIndex = -1;
  ChoiceText = text;
}

}  // namespace korva
