// TPrimeEditor, the engine half of the store-entry editor "PrimeEditor": corrects one volume's
// PRIME entry (company name and code, volume number and revision) and its volume record (volume
// name, company code, volume number and revision texts). It follows the volume window's current
// line whenever it is activated; "Update" works only in guru mode. The Qt window (PreditView) is
// shown without blocking and forwards its activation and the button.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "store/Records.h"

namespace korva {

struct AppContext;
class TFileCluster;
class PrimeObject;

// The volume the editor works on: the store, the volume list's line and its volume entry.
struct TPrimeEditorSource {
  std::function<TFileCluster*()> store;                       // the listed store, or none
  std::function<int()> currentLine;                           // the current line, -1 when none
  std::function<std::shared_ptr<PrimeObject>(int)> volumeAt;  // the volume of a line
  std::function<void()> refresh;                              // the list is shown again
};

class TPrimeEditor {
 public:
  static constexpr const char* kCaption = "PrimeEditor";
  static constexpr const char* kRisk = "Are you sure you want to risk this?";

  TPrimeEditor(AppContext& ctx, TPrimeEditorSource source);

  // FormClick (every activation and click): "Update" enabled only in guru mode; the current
  // line's volume and its index taken, the store's current index set to it; the boxes filled
  // from the PRIME entry and the volume record read from the HDR file.
  void FormClick();
  // "Update": "Are you sure you want to risk this?" (warning; OK, Cancel). OK: under the store's
  // writer lock, the volume record is written at the entry's FirstRecord, then the entry over
  // the PRIME record it was read from; the volume list is read again and the window refreshes.
  // A revision that is not a whole number 0..255 says "'<text>' is not a valid integer value"
  // and nothing changes. Answers whether it wrote.
  bool OKBtnClick();

  // The boxes.
  std::string CompanyName, CompanyCode, VolumeName, VolID, VolRevNo;
  // The volume record's own values, shown beside the entry's.
  std::string CompID2, VolID2, VolRev2;
  bool UpdateEnabled() const { return updateEnabled_; }
  int VolumeIndex() const { return index_; }
  const std::shared_ptr<PrimeObject>& Volume() const { return volume_; }

 private:
  AppContext& ctx_;
  TPrimeEditorSource source_;
  std::shared_ptr<PrimeObject> volume_;  // the volume being edited
  int index_ = -1;                       // its index in the volume list
  HdrRecord volumeRecord_;               // a copy of its volume record
  bool recordRead_ = false;
  bool updateEnabled_ = false;
};

// The revision box as it is stored: trailing blanks removed, read as a whole number 0..255;
// false for any other text.
bool ReadVolRevNo(const std::string& text, uint8_t& value);

}  // namespace korva
