/*
 * Builds the list of older sheets that a new filing may replace and applies the user's choice to
 * the store or to the edit. Open fills the lines and clears the choices; the window then sets
 * choices by index, and the two button methods work through them and drop each line they have
 * handled. SupeBtnClick writes to the store, while RevertBtnClick only shortens the caller's
 * vector through editSheets_. Once Open has sized selected_, it runs parallel to lines_, so a line
 * must leave both together, through RemoveLine.
 */
#include "editing/Editsupe.h"

#include <algorithm>

#include "desk/AppContext.h"
#include "desk/SheetItems.h"
#include "platform/DosFs.h"
#include "platform/Prompter.h"
#include "store/Cluster.h"
#include "store/Codes.h"
#include "store/Fields.h"

namespace korva {

TSheetSuperseder::TSheetSuperseder(AppContext& ctx) : ctx_(ctx) {}

void TSheetSuperseder::Open(THdrMatch& list, std::vector<SheetPtr>& editSheets, const std::string& docket,
                            const std::set<int32_t>& ownDockets) {
  docket_ = docket.substr(0, std::min(docket.size(), kDocketLimit));
  store_ = &list.StoreRef();
  editSheets_ = &editSheets;
  lines_.clear();
  TAuxList<T5Entry> issuers;
  TAuxList<T6Entry> dockets;
  list.FillList(lines_, std::make_shared<const std::string>(list.VolumeTitle()), issuers, dockets);
  // The new filing's own sheets are not offered.
  for (int i = Count() - 1; i >= 0; --i) {
    const SheetPtr& sheet = lines_[static_cast<size_t>(i)].sheet;
    // A line that leads to no sheet cannot be compared, so it stays in the list.
    if (!sheet) continue;
    // The linked docket entry gives the record number when there is one, otherwise the sheet's
    // body does. A negative number means no record and is not looked up in ownDockets.
    const int32_t record = sheet->DocketEntry ? sheet->DocketEntry->Position : sheet->Body.DocketRecord();
    if (sheet->DocketTextOf() == docket_ || (record >= 0 && ownDockets.count(record)))
      lines_.erase(lines_.begin() + i);
  }
  // Sized only after the filing's own sheets are gone, so that each index means the same line in
  // both vectors.
  selected_.assign(lines_.size(), 0);
  itemIndex_ = -1;
  ShowCounter();
}

void TSheetSuperseder::ShowCounter() { counter_ = std::to_string(Count()) + " sheets"; }

SheetPtr TSheetSuperseder::SheetAt(int i) const {
  if (i < 0 || i >= Count()) return nullptr;
  return lines_[static_cast<size_t>(i)].sheet;
}

bool TSheetSuperseder::Selected(int i) const {
  return i >= 0 && i < Count() && selected_[static_cast<size_t>(i)] != 0;
}

void TSheetSuperseder::SetSelected(int i, bool on) {
  if (i >= 0 && i < Count()) selected_[static_cast<size_t>(i)] = on ? 1 : 0;
}

void TSheetSuperseder::SetItemIndex(int i) { itemIndex_ = (i >= 0 && i < Count()) ? i : -1; }

void TSheetSuperseder::ShowFacts(const SheetPtr& sheet) {
  if (!sheet) return;
  statusField_ = StatusName(sheet->Body.Status());
  docketField_ = sheet->DocketTextOf();
}

void TSheetSuperseder::FormActivate() {
  SetItemIndex(Count() > 0 ? 0 : -1);
  DependentsClick();
}

void TSheetSuperseder::DependentsClick() {
  if (itemIndex_ >= 0) ShowFacts(SheetAt(itemIndex_));
}

// Expects a valid index, since erase does not check it. With 5 lines and the current one at 4,
// removing a line moves the current one to 3; removing the last remaining line leaves -1.
void TSheetSuperseder::RemoveLine(int i) {
  lines_.erase(lines_.begin() + i);
  selected_.erase(selected_.begin() + i);
  if (itemIndex_ >= Count()) itemIndex_ = Count() - 1;
}

void TSheetSuperseder::SupeBtnClick() {
  if (!store_) return;
  TFileCluster& store = *store_;
  if (!store.ReopenHdrForWrite()) return;
  const uint16_t today = TodayPacked(ctx_.clock);
  for (int i = Count() - 1; i >= 0; --i) {
    if (!Selected(i)) continue;
    const SheetPtr sheet = SheetAt(i);
    if (sheet) {
      SheetBody body = sheet->Body;
      body.SetStatus(kStatusSuperseded);
      body.SetUpdDate(today);
      store.WriteRecordAt(body.ToRecord(), sheet->Position);
      sheet->Body = body;  // the sheet changes only once its record is written
    }
    RemoveLine(i);
  }
  // Superseded stays superseded whatever the edit form does next: the records are on disk now.
  store.SyncSegment();
  ShowCounter();
}

void TSheetSuperseder::RevertBtnClick() {
  for (int i = Count() - 1; i >= 0; --i) {
    if (!Selected(i)) continue;
    if (const SheetPtr sheet = SheetAt(i); sheet && editSheets_) {
      // Matching goes by number, not by object, so one chosen line can take several edited sheets
      // out, and a second line with the same number finds none left.
      const std::string key = sheet->SheetNoText();
      std::erase_if(*editSheets_, [&key](const SheetPtr& s) { return s && s->SheetNoText() == key; });
    }
    RemoveLine(i);
  }
  ShowCounter();
}

// Top and width are kept. A client of 460 by 320 and a list 330 wide at top 56 give left 129,
// right 459 and bottom 316.
Rect TSheetSuperseder::ListGeometry(int clientWidth, int clientHeight, const Rect& list) const {
  Rect r = list;
  const int width = list.Width();
  r.left = std::max(0, clientWidth - width - 1);
  r.right = r.left + width;
  r.bottom = r.top + (clientHeight - list.top - 4);
  return r;
}

void TSheetSuperseder::DrawItem(Canvas& canvas, int i, const Rect& rect, bool selected) {
  const SheetPtr sheet = SheetAt(i);
  if (!sheet) {
    ctx_.prompter.Message(std::to_string(i) + " is not a valid sheetlist item");
    return;
  }
  if (selected) ShowFacts(sheet);
  canvas.brush.color = selected ? colors::kGray : colors::kWhite;
  canvas.brush.style = BrushStyle::Solid;
  canvas.FillRect(rect);
  Font font{"Courier New", 9, kFontNormal, lastColor_};
  font.style = SheetStatusStyle(sheet->Body.Status());
  Color color;
  // A type without a colour of its own is drawn in the colour of the line drawn before it, black
  // at first.
  font.color = SheetTypeColor(sheet->Body.SheetType(), color) ? color : lastColor_;
  lastColor_ = font.color;
  canvas.font = font;
  canvas.TextOut(rect.left + 2, rect.top, Line(i));
}

}  // namespace korva
