// TEditForm, the engine half of the header edit form " For all marked sheets:  ": the filing facts
// of every sheet marked in the sheet list (docket, filing, order and effective dates, order type,
// cite, status, subject-to-refund flag, sheet type), changed at once. The docket and the docket
// dates go to the sheets' docket records, the rest to every sheet record. Where the marked sheets
// disagree on a fact its flag box shows "Not consistent" and each sheet keeps its own unless the
// user chooses "Override". Making pending sheets effective passes through the supersession editor
// (Editsupe) before anything is written.
//
// Writes happen under the store's writer lock (TStoreWriting): OK rewrites docket and sheet
// records in place and then the volumes' SheetCount; "Clone Type 6" appends a copy of the docket
// record and an end record, flushes them, and only then turns the old chain end into the
// continuation that reaches them. Nothing else is ever written, so a crash leaves the store sound.
//
// The Qt window (EditstufView) shows the state below, reports the user's edits through the
// handlers, and shows the supersession editor when the form asks for it (TEditFormHost).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "store/HeaderChange.h"
#include "store/Sheets.h"

namespace korva {

struct AppContext;
class TFileCluster;
class TSheetSuperseder;

// What the edit form asks of its window. Defaults: nothing to show, the supersession editor is
// cancelled.
class TEditFormHost {
 public:
  virtual ~TEditFormHost() = default;
  // The state changed: every box, flag and label is shown again.
  virtual void Changed() {}
  // Shows the supersession editor modally (it is filled already); true when it ends with OK.
  virtual bool ShowSuperseder(TSheetSuperseder& editor) { return false; }
};

// The edit boxes of the form.
enum class EditBox : uint8_t { Docket, FilingDate, OrderDate, ZeldCite, Effectivedate, kCount };

// The flag boxes, one beside each fact.
enum class EditFlag : uint8_t {
  DocketFlag,
  FilingFlag,
  OrderDateFlag,
  OrderTypeFlag,
  CiteFlag,
  EffDateFlag,
  statflag,
  SubjectFlag,
  SheetTypeFlag,
  kCount
};

// The items of a flag box.
enum class FlagChoice : uint8_t { NotConsistent = 0, Ignore = 1, Override = 2 };

class TEditForm {
 public:
  static constexpr const char* kCaption = " For all marked sheets:  ";
  static constexpr const char* kFlagItems[3] = {"Not consistent", "Ignore", "Override"};
  static constexpr const char* kNoCite = "(none)";
  static constexpr const char* kBadPosition = "Bad continuation position";
  static constexpr const char* kBadCite = "You need only type numbers into Cite";
  static constexpr const char* kMultipleDockets = "Can't clone multiple type 6 records";
  static constexpr const char* kDateInvalid = " Date invalid";
  static constexpr const char* kInfoFault = "System error:-Memory Protection fault in Info window";
  static constexpr const char* kStoreChanged =
      "The marked sheets have changed in the store since they were listed; list them again";

  // The form as created: every flag box hidden, the cite box "(none)", the change flag clear.
  explicit TEditForm(AppContext& ctx);
  ~TEditForm();
  TEditForm(const TEditForm&) = delete;
  TEditForm& operator=(const TEditForm&) = delete;

  void SetHost(TEditFormHost* host) { host_ = host ? host : &defaultHost_; }

  // The store whose header file is edited (not owned).
  void SetStore(TFileCluster* store) { store_ = store; }
  TFileCluster* Store() const { return store_; }
  // The end position of the volume's header chain; below 0 shows "Bad continuation position"
  // and is not taken (answers false).
  bool SetEndPosition(int32_t position);
  int32_t EndPosition() const { return endPosition_; }

  // Adds one marked sheet (the sheet list calls it for every marked sheet in list order). The
  // first sheet gives the facts the form shows; a later sheet that disagrees shows the fact's
  // flag box; a sheet of another docket record whose docket text differs from the Docket box is
  // left out (DocketFlag shows).
  void AddSheet(const SheetPtr& sheet);

  // FormActivate: the two counts.
  void FormActivate();

  // ---- what the window shows and the user changes ----

  const std::string& Text(EditBox box) const { return boxes_[static_cast<size_t>(box)]; }
  // The user typed text into box (Qt's textEdited): the Docket, Order date and Effective date
  // boxes raise the change flag; the program's own filling does not.
  void EditText(EditBox box, const std::string& text);
  bool FlagShown(EditFlag flag) const { return flagShown_[static_cast<size_t>(flag)]; }
  FlagChoice Choice(EditFlag flag) const { return flagChoice_[static_cast<size_t>(flag)]; }
  void Choose(EditFlag flag, FlagChoice choice) { flagChoice_[static_cast<size_t>(flag)] = choice; }
  // A flag box applies when it is hidden or shows "Override".
  bool Applies(EditFlag flag) const;
  // The drop-downs: Status (index = status code), OrderType (index = order type code) and
  // TypeBox (index + 1 = sheet type code); the refund box.
  int StatusIndex() const { return statusIndex_; }
  void SetStatusIndex(int i) { statusIndex_ = i; }
  int OrderTypeIndex() const { return orderTypeIndex_; }
  void SetOrderTypeIndex(int i) { orderTypeIndex_ = i; }
  int TypeBoxIndex() const { return typeBoxIndex_; }
  void SetTypeBoxIndex(int i) { typeBoxIndex_ = i; }
  bool RefundBox() const { return refundBox_; }
  void SetRefundBox(bool on) { refundBox_ = on; }
  bool ChangeFlag() const { return changeFlag_; }

  const std::string& SheetCountText() const { return sheetCount_; }
  const std::string& Type6CountText() const { return type6Count_; }

  // ---- handlers ----

  // Entering the cite box: a cite with a page shows as volume followed by series * 1000 + page.
  void ZeldCiteEnter();
  // Leaving it: the box read as volume (n div 100000), series ((n mod 100000) div 1000) and page
  // (n mod 1000), the year from the volume; empty or "(none)" is no cite. A box that is not a
  // number says "You need only type numbers into Cite" and the cite stays. Answers whether the
  // box was taken.
  bool ZeldCiteExit();
  // OK: reads the form into the change and writes it. A date that cannot be read shows its name
  // and " Date invalid" and the form stays open with nothing written (answers false). Otherwise,
  // under the store's writer lock: the supersession step (the editor may decline: nothing of the
  // edit is written), then the docket records (when the change flag is set), then every listed
  // sheet, then the SheetCount of every volume whose sheets went to or from Deleted. Answers true
  // when the form closes.
  bool OKBtnClick();
  // "Clone Type 6": the listed sheets get a new copy of their one docket record, appended to the
  // header chain at once. With more than one docket record: "Can't clone multiple type 6
  // records". A chain end that is neither an end nor a continuation record raises
  // EBadContinuation before anything is written.
  void Clone6BtnClick();

  // ---- what the form holds ----

  const std::vector<SheetPtr>& Sheets() const { return sheets_; }
  const std::vector<std::shared_ptr<T6Entry>>& Dockets() const { return dockets_; }
  const HeaderChange& Change() const { return change_; }
  const Cite& CiteValue() const { return change_.Cite; }
  // What the last OK did: whether sheet records were written, and whether the supersession
  // editor declined.
  bool Written() const { return written_; }
  bool Declined() const { return declined_; }

 private:
  void ShowFlag(EditFlag flag) { flagShown_[static_cast<size_t>(flag)] = true; }
  void SetBox(EditBox box, std::string text) { boxes_[static_cast<size_t>(box)] = std::move(text); }
  // Reads the dates of OK; false after the message of the first that cannot be read.
  bool ReadDates(HeaderChange& c, bool& effectiveRead);
  // Under the writer lock: the listed sheets and docket records read again from the store.
  bool ReadListedAgain();
  // The supersession step; true when the edit goes on.
  bool SupersessionStep();
  void WriteEdit(bool effectiveRead);
  void Changed();

  AppContext& ctx_;
  TEditFormHost defaultHost_;
  TEditFormHost* host_;
  TFileCluster* store_ = nullptr;
  int32_t endPosition_ = -1;
  std::vector<SheetPtr> sheets_;                  // the sheets being edited
  std::vector<std::shared_ptr<T6Entry>> dockets_;  // their distinct docket records, in order
  HeaderChange change_;
  bool changeFlag_ = false;
  std::array<std::string, static_cast<size_t>(EditBox::kCount)> boxes_;
  std::array<bool, static_cast<size_t>(EditFlag::kCount)> flagShown_{};
  std::array<FlagChoice, static_cast<size_t>(EditFlag::kCount)> flagChoice_{};
  int statusIndex_ = -1;
  int orderTypeIndex_ = 0;
  int typeBoxIndex_ = -1;
  bool refundBox_ = false;
  std::string sheetCount_;
  std::string type6Count_;
  bool written_ = false;
  bool declined_ = false;
};

// The cite of a number typed into the cite box: volume n div 100000, series (n mod 100000) div
// 1000, page n mod 1000, year byte the low 8 bits of ((volume - 50) >> 2) + 90; n = -1 gives a
// negative page (no cite).
Cite CiteFromNumber(int64_t n);
// The number the cite box shows for a cite: volume followed by series * 1000 + page.
std::string CiteNumberText(const Cite& cite);

}  // namespace korva
