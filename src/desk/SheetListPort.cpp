/*
 * Fills the windowless list from loaded header lists: the lines are first collected in a local
 * vector, then moved into the items, while the issuer and docket entries gather in lists shared by
 * all loads until the next clear.
 */
#include "desk/SheetListPort.h"

#include "store/Headers.h"

namespace korva {

void TSheetListBuffer::ClearSheetList() {
  items_.Clear();
  // The entries listed are those of the listed sheets: none are left.
  issuers_.Clear();
  dockets_.Clear();
}

void TSheetListBuffer::LoadSheetList(THdrList& list) {
  store_ = &list.StoreRef();
  auto name = std::make_shared<const std::string>(list.VolumeTitle());
  volumeNames_.push_back(name);
  std::vector<TSheetLine> lines;
  // The comparison comes first because the unsigned subtraction would wrap to a huge room once the
  // list is over its limit.
  const size_t room =
      kMaxSheetListItems > static_cast<size_t>(items_.Count()) ? kMaxSheetListItems - items_.Count() : 0;
  try {
    list.FillList(lines, name, issuers_, dockets_, room);
  } catch (const EListNotAdded&) {
    // Lines collected before the refusal are still listed; the caller then gets the exception.
    for (auto& l : lines) items_.Add(std::move(l.line), std::move(l.sheet));
    throw;
  }
  for (auto& l : lines) items_.Add(std::move(l.line), std::move(l.sheet));
  if (items_.Count() > 0 && items_.ItemIndex() < 0) items_.SetItemIndex(0);
}

std::vector<SheetPtr> TSheetListBuffer::Sheets() const {
  std::vector<SheetPtr> sheets;
  for (const auto& item : items_.Items())
    if (item.sheet) sheets.push_back(item.sheet);
  return sheets;
}

}  // namespace korva
