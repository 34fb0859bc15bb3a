/*
 * Keeps the listed lines in a vector and finds them by text through a hash index of positions.
 * Appending extends an index that already exists, while replacing or deleting a line drops it for
 * the next lookup to rebuild. The two functions at the end turn status and type codes into drawing
 * attributes.
 */
#include "desk/SheetItems.h"

#include <algorithm>

#include "platform/CodePage.h"
#include "store/Codes.h"

namespace korva {

int SheetItems::Add(std::string line, std::shared_ptr<TSheet> sheet, int32_t number) {
  int i = Count();
  // Hashed here because the push below moves the text out of line.
  if (indexed_) index_.emplace(AnsiTextHash(line), i);
  items_.push_back(Item{std::move(line), std::move(sheet), number});
  return i;
}

void SheetItems::SetLine(int i, std::string line) {
  items_.at(static_cast<size_t>(i)).line = std::move(line);
  Reindex();
}

void SheetItems::Delete(int i) {
  At(i);  // range check
  items_.erase(items_.begin() + i);
  Reindex();
  // With 3 items and the last one current (2), a deletion leaves Count() at 2 and makes 1 current;
  // deleting the only item gives -1.
  if (itemIndex_ >= Count()) itemIndex_ = Count() - 1;
  SetTopIndex(topIndex_);
}

void SheetItems::Clear() {
  items_.clear();
  index_.clear();
  indexed_ = false;
  topIndex_ = 0;
  itemIndex_ = -1;
}

void SheetItems::MoveItemsTo(SheetItems& to) {
  if (&to == this) return;
  to.Clear();
  to.items_ = std::move(items_);
  to.index_ = std::move(index_);
  to.indexed_ = indexed_;  // the index moves whole: made again it would hold every line twice
  Clear();
}

int SheetItems::IndexOfLine(const std::string& line) const {
  if (!indexed_) {
    for (int i = 0; i < Count(); ++i) index_.emplace(AnsiTextHash(items_[static_cast<size_t>(i)].line), i);
    indexed_ = true;
  }
  auto range = index_.equal_range(AnsiTextHash(line));
  int best = -1;
  // Different texts can share a hash, and equal keys need not come in list order, so each
  // candidate is compared and the lowest index wins.
  for (auto it = range.first; it != range.second; ++it)
    if ((best < 0 || it->second < best) && AnsiSameText(items_[static_cast<size_t>(it->second)].line, line))
      best = it->second;
  return best;
}

void SheetItems::SetTopIndex(int i) {
  // std::clamp needs low <= high, which 0 and Count() - 1 break for an empty list.
  topIndex_ = items_.empty() ? 0 : std::clamp(i, 0, Count() - 1);
}

void SheetItems::SetItemIndex(int i) { itemIndex_ = (i >= 0 && i < Count()) ? i : -1; }

void SheetItems::Reindex() {
  index_.clear();
  indexed_ = false;
}

uint8_t SheetStatusStyle(int status) {
  switch (status) {
    case kStatusSuperseded:
    case kStatusRejected:
    case kStatusWithdrawn:
      return kFontStrikeOut;
    case kStatusEffective:
      return kFontBold;
    case kStatusPending:
      return kFontItalic;
    case kStatusDeleted:
      return kFontItalic | kFontStrikeOut;
    default:  // Suspended and unknown codes
      return kFontNormal;
  }
}

bool SheetTypeColor(int type, Color& color) {
  static constexpr Color kColors[] = {
      colors::kBlack,  colors::kMaroon, colors::kGreen, colors::kRed,  colors::kBlue,
      colors::kTeal,   colors::kFuchsia, colors::kLime, colors::kPurple, colors::kGray};
  if (type < 1 || type > 10) return false;
  // Type 4 reads kColors[3], red.
  color = kColors[type - 1];
  return true;
}

}  // namespace korva
