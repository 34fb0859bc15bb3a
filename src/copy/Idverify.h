// TVerifyDlg: the company verifier of a filing import, the engine half of the dialog "Verify
// Company Name and ID".
//
// It holds the list of known pipeline companies with their company numbers, read from a verifier
// file (a PRIME file whose entries name the companies), and checks the company of every company
// record of a filing against it. A name that is in the list (letter case ignored) is taken with
// the list's number. Otherwise every list name whose first 20 characters agree is offered with
// the question "Is this a Match?"; when none is confirmed, the dialog is shown with the filing's
// name and number and the user takes a listed company, types a new one (OK), or rejects the
// company (Cancel). A company taken with OK that was not listed joins the list for the rest of the
// run.
//
// The dialog's window is a VerifyDialogView: it shows the state kept here and calls the handlers
// (OKBtnClick, CancelBtnClick, ChoiceBoxChange, FoundIDExit) as the user works; AskCompany waits,
// letting messages run, until OK or Cancel has been pressed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "store/Records.h"

namespace korva {

struct AppContext;
class TVerifyDlg;

// The window of the verifier dialog.
class VerifyDialogView {
 public:
  virtual ~VerifyDialogView() = default;
  // Shows the dialog, not modally, filled from dlg (BufferName, BufferID, the company list with
  // the selected item and ChoiceText, FoundID). The user's answer reaches dlg's handlers later,
  // or before ShowDialog returns.
  virtual void ShowDialog(TVerifyDlg& dlg) = 0;
};

// A view for runs without a user (korvatool, tests): it answers every question the same way, at
// once. Accept presses OK on the dialog as it was filled: a listed company holding the filing's
// number is taken with its own name and code, otherwise the filing's name and number are added.
// Reject presses Cancel. Unanswered raises EUnansweredQuestion with the question's text.
class AnsweringVerifyView : public VerifyDialogView {
 public:
  enum class Mode { Unanswered, Accept, Reject };
  explicit AnsweringVerifyView(Mode mode) : mode_(mode) {}
  void ShowDialog(TVerifyDlg& dlg) override;
  // The filing's company name of every question asked, in order.
  const std::vector<std::string>& Asked() const { return asked_; }

 private:
  Mode mode_;                       // how every question is answered
  std::vector<std::string> asked_;  // names asked about
};

class TVerifyDlg {
 public:
  static constexpr const char* kCaption = "Verify Company Name and ID";
  static constexpr const char* kDefaultVerifierDir = "C:\\ZIP\\";
  static constexpr int kNameMax = 45;  // characters of a company name
  static constexpr int kMaxReadErrors = 5;  // read errors after which the verifier file is useless

  // A company of the list: its name (title case) and number.
  struct Company {
    std::string name;
    int32_t number;
  };

  // The dialog with an empty list; view must outlive it. Call FormCreate to read the list.
  TVerifyDlg(AppContext& ctx, VerifyDialogView& view);
  TVerifyDlg(const TVerifyDlg&) = delete;
  TVerifyDlg& operator=(const TVerifyDlg&) = delete;

  // The verifier directory of a command line: "C:\ZIP\" unless a parameter "VPATH" (any case) is
  // followed by a non-empty one, which then is the directory (a backslash appended when missing);
  // the last such pair wins.
  static std::string VerifierDirFromParameters(const std::vector<std::string>& params);
  // The verifier files looked for, in order: dir + "ZPRIME", then the site's usual places.
  static std::vector<std::string> VerifierCandidates(const std::string& dir);

  // Finds the verifier file (the first candidate of verifierDir that exists) and reads its
  // companies: each entry's name in title case, with its company code read as a number; a name
  // already listed keeps its first number. Messages: "Cannot open verifier file " + path when
  // there is none or it cannot be opened (the list stays empty); "Error reading verifier prime
  // file record" and "** Bad Company ID **" for a record that cannot be read (a partial last
  // record among them) or whose code is not a number; after the fifth such error "Verifier File " + path + " is useless, verification is
  // off", and the companies read so far stay.
  void FormCreate(const std::string& verifierDir);

  // Index of the company named name (title case, 45 characters at most; letter case ignored); else
  // the first company whose first 20 characters agree and that the user confirms ("Is this a
  // Match?" with the two names, Yes/No); else -1.
  int FindCompany(const std::string& name);
  // Shows the filing's name: BufferName and ChoiceText := name (45 characters at most).
  void ShowFilingCompany(const std::string& name);
  // Asks the user about the filing's company number (see the file comment). Selects the last
  // listed company holding that number, if any. Answers the index of the company taken after OK,
  // -1 after Cancel (or when the dialog was closed without an answer).
  int AskCompany(int32_t number);
  // The number of company index. REQUIRES: 0 <= index < CompanyCount().
  int32_t ChoiceNumber(int index) const;
  // entry's CompanyName := ChoiceText (45 characters at most); its CompanyCode := FoundID in its
  // six characters.
  void TakeChoice(PrimeEntry& entry);
  // The company check of a company record: entry is the new volume entry, number the filing's
  // company number. A listed company gives number its number and the entry its code (six digits);
  // otherwise the user is asked and the entry takes the dialog's name and code. Answers whether
  // the company was accepted.
  bool CheckCompany(PrimeEntry& entry, int32_t& number);

  // ---- the dialog's handlers ----
  // OK: when no company is selected, the ChoiceText company with the number in FoundID joins
  // the list and is selected (a FoundID that is not a number shows the conversion error and
  // nothing is added).
  void OKBtnClick();
  void CancelBtnClick();
  // The company box lost the focus: a selected company's number becomes the choice (FoundID).
  void ChoiceBoxChange();
  // FoundID lost the focus: its number becomes the choice (conversion error shown otherwise).
  void FoundIDExit();

  // ---- the dialog's controls, as the view shows and edits them ----
  std::string BufferName;  // the filing's company name (read-only box)
  std::string BufferID;    // the filing's company number, six digits (read-only box)
  std::string FoundID;     // the code that is taken
  std::string ChoiceText;  // the company box's text: the name that is taken
  int ChoiceIndex = -1;    // the selected company, -1 = none
  // Selects company i (its name becomes ChoiceText); -1 selects none.
  void SelectChoice(int i);
  // The user typed text into the company box: no company is selected any more.
  void TypeChoice(const std::string& text);

  int CompanyCount() const { return static_cast<int>(companies_.size()); }
  const std::vector<Company>& Companies() const { return companies_; }

  std::string VerifierDir;   // where the verifier file is looked for first
  std::string VerifierPath;  // the verifier file found, "" when none
  bool OKPressed = false;    // OK was pressed since the last question
  bool CancelPressed = false;  // Cancel was pressed since the last question
  int32_t ChosenNumber = 0;  // company number of the current choice

 private:
  void AddCompany(const std::string& name, int32_t number);
  int IndexOfName(const std::string& name) const;

  AppContext& ctx_;                 // files, prompter
  VerifyDialogView& view_;          // the dialog's window
  std::vector<Company> companies_;  // the company list, in the order first met
};

}  // namespace korva
