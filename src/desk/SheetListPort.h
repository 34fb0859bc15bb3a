// What the export writers and the runs over marked volumes need of the sheet list window: its
// items, loading a volume's sheets into it, and the few things it shows while a writer works.
//
// The sheet list window's engine half implements TSheetListPort. TSheetListBuffer is the same list
// without a window, for korvatool and tests: it keeps the items, the issuer and docket entries
// and the volume names exactly as the window does, and ignores what would only be shown.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "desk/SheetItems.h"
#include "store/Sheets.h"

namespace korva {

class THdrList;
class TFileCluster;

class TSheetListPort {
 public:
  virtual ~TSheetListPort() = default;

  // The listed items: one line per sheet, each with its sheet, in list order.
  virtual const SheetItems& Items() const = 0;
  // Removes every item, and with them the issuer and docket entries listed for their sheets.
  virtual void ClearSheetList() = 0;
  // Appends the sheets of one loaded header list: its volume title is kept, and every sheet gets
  // a line (its title line) and its issuer and docket entries are listed once. Raises
  // EListNotAdded ("Can't add any more sheet names") when the list refuses more lines; the lines
  // added before stay. REQUIRES: list has been loaded.
  virtual void LoadSheetList(THdrList& list) = 0;
  // Makes store the store whose sheets are listed (not owned).
  virtual void SetStore(TFileCluster* store) {}

  // ---- what the window only shows; a list without a window ignores these ----
  // The standard style, lines drawn by the list itself (no colours).
  virtual void SetPlainStyle() {}
  // Shows the window and brings it to the front.
  virtual void BringToFront() {}
  // The window caption.
  virtual void SetCaption(const std::string& caption) {}
  // Shows or hides the sheet type label (TextIDType).
  virtual void ShowTextIDType(bool visible) {}
  // The label that shows the file being written (PrintFileName).
  virtual void ShowOutputPath(const std::string& path) {}
  // The label that counts the sheets written (SheetCounter), e.g. "12 Sheets printed".
  virtual void ShowSheetCounter(const std::string& text) {}
};

// The sheet list without a window.
class TSheetListBuffer : public TSheetListPort {
 public:
  TSheetListBuffer() = default;
  TSheetListBuffer(const TSheetListBuffer&) = delete;
  TSheetListBuffer& operator=(const TSheetListBuffer&) = delete;

  const SheetItems& Items() const override { return items_; }
  void ClearSheetList() override;
  void LoadSheetList(THdrList& list) override;
  void SetStore(TFileCluster* store) override { store_ = store; }

  TFileCluster* Store() const { return store_; }
  // The name of every volume loaded, in load order.
  const std::vector<std::shared_ptr<const std::string>>& VolumeNames() const { return volumeNames_; }
  // Every distinct issuer and docket entry a listed sheet refers to (emptied with the list).
  TAuxList<T5Entry>& ListedIssuers() { return issuers_; }
  TAuxList<T6Entry>& ListedDockets() { return dockets_; }
  // The sheets of the items, in list order (items without a sheet left out).
  std::vector<SheetPtr> Sheets() const;

 private:
  SheetItems items_;                                             // the list
  std::vector<std::shared_ptr<const std::string>> volumeNames_;  // names of the loaded volumes
  TAuxList<T5Entry> issuers_;                                    // issuers of listed sheets
  TAuxList<T6Entry> dockets_;                                    // dockets of listed sheets
  TFileCluster* store_ = nullptr;                                // store of the listed sheets
};

}  // namespace korva
