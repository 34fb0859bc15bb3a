// The item list of the sheet list window: one line per item, each with the sheet it stands for.
//
// The window's engine half keeps its items here; the filing import collects the sheets of the
// volume it is reading in the same list, and the header writers write them from it. A line that
// carries no sheet (a line added while a copy shows its progress) has a null sheet; a record line of
// the test listing carries its record number instead.
//
// Lines are looked up ignoring letter case (AnsiCompareText), through an index, so that checking
// every new sheet of a large filing against the list stays cheap. The index is made at the first
// lookup and kept up from then on: a list that is only filled and shown (a sheet list, an export)
// never makes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Canvas.h"

namespace korva {

class TSheet;

class SheetItems {
 public:
  struct Item {
    std::string line;              // the text shown
    std::shared_ptr<TSheet> sheet;  // the sheet of the line, or null
    int32_t number = -1;           // a number kept with the line (a record number), -1 = none
  };

  SheetItems() = default;
  SheetItems(const SheetItems&) = delete;
  SheetItems& operator=(const SheetItems&) = delete;

  // Appends an item and answers its index.
  int Add(std::string line, std::shared_ptr<TSheet> sheet, int32_t number = -1);
  // Replaces the line of item i, keeping its sheet and number. REQUIRES: 0 <= i < Count().
  void SetLine(int i, std::string line);
  // Removes item i. REQUIRES: 0 <= i < Count().
  void Delete(int i);
  // Removes every item; the current index and the top index become -1 and 0.
  void Clear();
  // Hands every item over to to (what to held is dropped); this list is left cleared.
  void MoveItemsTo(SheetItems& to);

  int Count() const { return static_cast<int>(items_.size()); }
  bool Empty() const { return items_.empty(); }
  // REQUIRES: 0 <= i < Count().
  const Item& At(int i) const { return items_.at(static_cast<size_t>(i)); }
  const std::string& Line(int i) const { return At(i).line; }
  const std::shared_ptr<TSheet>& Sheet(int i) const { return At(i).sheet; }
  const std::vector<Item>& Items() const { return items_; }

  // Index of the first item whose line equals line ignoring letter case, or -1.
  int IndexOfLine(const std::string& line) const;
  bool HasLine(const std::string& line) const { return IndexOfLine(line) >= 0; }

  // The item shown at the top of the list, and the current (focused) item, -1 when none. Both
  // are kept within the list: a top index is clamped to 0..Count()-1 (0 for an empty list).
  int TopIndex() const { return topIndex_; }
  void SetTopIndex(int i);
  int ItemIndex() const { return itemIndex_; }
  void SetItemIndex(int i);

 private:
  // Drops the index; the next lookup makes it again.
  void Reindex();

  std::vector<Item> items_;                        // the items in list order
  // AnsiTextHash of each line -> item index: a lookup compares the lines of its hash only, and
  // neither the index nor a lookup makes an upper-cased copy of a line.
  mutable std::unordered_multimap<size_t, int> index_;
  mutable bool indexed_ = false;                             // index_ holds every item
  int topIndex_ = 0;                               // first visible item
  int itemIndex_ = -1;                             // current item, -1 = none
};

// Font style of a sheet status in a sheet list (strike-out, bold, italic), and text colour of a
// sheet type 1..10 (false for any other type: the colour stays). The sheet list window and the
// supersession editor draw their lines with them.
uint8_t SheetStatusStyle(int status);
bool SheetTypeColor(int type, Color& color);

}  // namespace korva
