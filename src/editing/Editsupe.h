// TSheetSuperseder, the engine half of the supersession editor "Sheet Superseder": when the header
// edit form makes pending sheets effective, it lists the older Suspended, Effective and Pending
// sheets of the same sheet numbers in other dockets. "Supersede" marks the chosen ones Superseded
// at once; "Don't Supersede" takes their sheet numbers out of the edit, so the new versions stay
// as they are. OK lets the edit form write its (perhaps shortened) list; Cancel writes no sheet
// of the edit. The Qt window (EditsupeView) shows Lines(), draws each line through DrawItem and
// forwards the buttons.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "platform/Canvas.h"
#include "store/Headers.h"
#include "store/Sheets.h"

namespace korva {

struct AppContext;
class TFileCluster;

class TSheetSuperseder {
 public:
  static constexpr const char* kCaption = "Sheet Superseder";
  static constexpr int kItemHeight = 16;
  static constexpr size_t kDocketLimit = 20;

  explicit TSheetSuperseder(AppContext& ctx);

  // Opening: the lines of every sheet of list (as the sheet list fills its list), less the new
  // filing's own sheets: those whose docket text is exactly docket, and those whose docket record
  // is one of ownDockets (the edit's docket records, which the edit has not rewritten yet);
  // counter shows the count. editSheets is the edit form's list of sheets to be made effective;
  // "Don't Supersede" removes sheets from it. REQUIRES: list is loaded, and list and editSheets
  // outlive the editor.
  void Open(THdrMatch& list, std::vector<SheetPtr>& editSheets, const std::string& docket,
            const std::set<int32_t>& ownDockets = {});

  int Count() const { return static_cast<int>(lines_.size()); }
  const std::vector<TSheetLine>& Lines() const { return lines_; }
  const std::string& Line(int i) const { return lines_.at(static_cast<size_t>(i)).line; }
  // The sheet of line i, or none for a line outside the list.
  SheetPtr SheetAt(int i) const;
  bool Selected(int i) const;
  void SetSelected(int i, bool on);
  int ItemIndex() const { return itemIndex_; }
  void SetItemIndex(int i);

  // FormActivate: the first line becomes the current one and its facts are shown.
  void FormActivate();
  // DependentsClick: StatusField and docketfield show the current line's sheet.
  void DependentsClick();
  // "Supersede": from the last line to the first, every chosen line's sheet becomes Superseded
  // (UpdDate today), its record is written at its place and flushed to disk, and the line goes.
  // The store's HDR file stays open for the edit form's own writes. REQUIRES: the caller holds
  // the store's writer lock (TStoreWriting). File errors raise EInOutError; the lines written
  // before stay superseded.
  void SupeBtnClick();
  // "Don't Supersede": from the last line to the first, every chosen line's sheet number is taken
  // out of the edit (every edited sheet with that SheetNoText) and the line goes.
  void RevertBtnClick();

  // The list's geometry for the client size (also on every resize): height := client height −
  // list top − 4; left := client width − list width − 1, not below 0.
  Rect ListGeometry(int clientWidth, int clientHeight, const Rect& list) const;
  // Draws line i in rect: grey (128,128,128) when chosen, else white; font style by status and
  // colour by sheet type as in the sheet list; the text 2 pixels right of the left edge. A chosen
  // line also shows its facts. A line that leads to no sheet says so and draws nothing.
  void DrawItem(Canvas& canvas, int i, const Rect& rect, bool selected);

  const std::string& CounterText() const { return counter_; }
  const std::string& StatusFieldText() const { return statusField_; }
  const std::string& DocketFieldText() const { return docketField_; }
  const std::string& Docket() const { return docket_; }
  // The edit form's sheets to be made effective (none before Open).
  const std::vector<SheetPtr>& EditSheets() const {
    static const std::vector<SheetPtr> none;
    return editSheets_ ? *editSheets_ : none;
  }

 private:
  void ShowFacts(const SheetPtr& sheet);
  void RemoveLine(int i);
  void ShowCounter();

  AppContext& ctx_;
  TFileCluster* store_ = nullptr;           // the header list's store (not owned)
  std::vector<SheetPtr>* editSheets_ = nullptr;  // the edit form's sheets (not owned)
  std::string docket_;                      // the edit's docket, at most 20 characters
  std::vector<TSheetLine> lines_;           // Dependents
  std::vector<char> selected_;              // chosen lines
  int itemIndex_ = -1;                      // the current line
  Color lastColor_ = colors::kBlack;        // font colour of the line drawn last
  std::string counter_;                     // counter
  std::string statusField_;                 // StatusField
  std::string docketField_;                 // docketfield
};

}  // namespace korva
