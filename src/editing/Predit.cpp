/*
 * Edits one volume in two places at once: its PRIME entry and the volume record that the entry's
 * FirstRecord points to. FormClick loads both into the public strings, the window changes those
 * strings, and OKBtnClick writes them back. The company code, volume number and revision go to
 * both places, the company name only to the entry and the volume name only to the record. volume_
 * carries the choice from FormClick to OKBtnClick, which refuses to work without it.
 */
#include "editing/Predit.h"

#include <algorithm>

#include "desk/AppContext.h"
#include "platform/DosFs.h"
#include "platform/Errors.h"
#include "platform/Prompter.h"
#include "store/Cluster.h"
#include "store/Fields.h"

namespace korva {

bool ReadVolRevNo(const std::string& text, uint8_t& value) {
  const std::string t = TrimRight(text);
  const std::string digits = TrimBoth(t);
  // The empty check is needed because all_of accepts an empty text and stoi would throw on it; the
  // limit of three digits keeps stoi from overflowing. "007" gives 7, while "256", "-1" and "1a"
  // are refused and leave value untouched.
  if (digits.empty() || digits.size() > 3 ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  const int n = std::stoi(digits);
  if (n > 255) return false;
  value = static_cast<uint8_t>(n);
  return true;
}

TPrimeEditor::TPrimeEditor(AppContext& ctx, TPrimeEditorSource source) : ctx_(ctx), source_(std::move(source)) {}

void TPrimeEditor::FormClick() {
  // Taken before the early returns, so the button follows guru mode even when no line is current.
  updateEnabled_ = ctx_.shell.GuruMode;
  TFileCluster* store = source_.store ? source_.store() : nullptr;
  const int line = source_.currentLine ? source_.currentLine() : -1;
  if (!store || line < 0) return;
  std::shared_ptr<PrimeObject> volume = source_.volumeAt(line);
  if (!volume) return;
  volume_ = volume;
  index_ = store->VolumeList().IndexOfVolume(*volume);
  // A volume not found in the store's list falls back to the window's line number.
  if (index_ < 0) index_ = line;
  store->SetCurrentIndex(index_);
  const PrimeEntry& e = volume->Entry;
  CompanyName = e.CompanyName();
  CompanyCode = e.CompanyCode();
  VolID = e.VolID();
  VolRevNo = std::to_string(e.VolRevNo());

  recordRead_ = false;
  // The shared read-only mode is meant for this one open, so it is set back before the result is
  // looked at.
  ctx_.fs.SetFileMode(FileMode::ReadOnlyShared);
  const bool opened = store->OpenHdr();
  ctx_.fs.SetFileMode(FileMode::ReadWrite);
  if (!opened) return;
  try {
    const int32_t first = e.FirstRecord();
    if (first >= 0 && first < store->RecordCount()) {
      store->ReadRecordAt(first, volumeRecord_);
      // A record of another type counts as not read, and its four texts are then shown empty.
      recordRead_ = volumeRecord_.Type() == kVolumeRecordType;
    }
  } catch (const EInOutError& err) {
    ctx_.prompter.Message(err.what());
  }
  store->CloseHdr();
  const VolumeRecord v(volumeRecord_);
  VolumeName = recordRead_ ? v.VolumeName() : "";
  CompID2 = recordRead_ ? v.CompanyCode() : "";
  VolID2 = recordRead_ ? v.VolIDText() : "";
  VolRev2 = recordRead_ ? v.VolRevText() : "";
}

bool TPrimeEditor::OKBtnClick() {
  TFileCluster* store = source_.store ? source_.store() : nullptr;
  if (!updateEnabled_ || !store || !volume_) return false;
  if (ctx_.prompter.ask(MessageKind::Warning, kRisk, Buttons::OKCancel) != Answer::OK) return false;
  // The revision is read before anything changes, so a bad one leaves the entry as it was.
  uint8_t revision = 0;
  if (!ReadVolRevNo(VolRevNo, revision)) {
    ctx_.prompter.Message("'" + TrimRight(VolRevNo) + "' is not a valid integer value");
    return false;
  }
  TStoreWriting writing;
  if (!writing.TryBegin(*store)) return false;
  try {
    // Under the lock the entry and its volume record are read again: what the window read
    // before is only a hint.
    const int i = store->VolumeList().IndexOfVolume(*volume_);
    // The place is looked up again rather than taken from index_, because the list may have
    // changed since FormClick.
    if (i < 0) throw EInOutError(EInOutError::kReadPastEnd, "The volume is no longer in the PRIME file");
    PrimeEntry entry = store->VolumeList().Object(static_cast<size_t>(i))->Entry;
    if (!store->ReopenHdrForWrite()) return false;
    const int32_t first = entry.FirstRecord();
    HdrRecord record;
    if (first < 0 || first >= store->RecordCount()) throw EBadContinuation();
    store->ReadRecordAt(first, record);
    if (record.Type() != kVolumeRecordType) {
      store->CloseHdr();
      ctx_.prompter.Message("Bad PRIME file entry. Can't find Volume record");
      return false;
    }

    // The record setters cut each text to its field and pad the fixed fields with blanks.
    entry.SetCompanyName(CompanyName);
    entry.SetCompanyCode(CompanyCode);
    entry.SetVolID(VolID);
    entry.SetVolRevNo(revision);
    // Built from the number, not from the typed text: "007" becomes "7", padded on the left. The
    // box takes the same text.
    VolRevNo = PadLeft(std::to_string(revision), VolumeRecord::kVolRevTextWidth);

    VolumeRecord v(record);
    v.SetVolumeName(VolumeName);
    v.SetCompanyCode(CompanyCode);
    v.SetVolIDText(VolID);
    v.SetVolRevText(VolRevNo);
    // The volume record first, on disk, then the PRIME entry that names it.
    store->WriteRecordAt(v, first);
    store->SyncSegment();
    store->CloseHdr();
    store->UpdateVolumeRecord(entry, i);
    volumeRecord_ = v;
    // Reached only when both writes went through; each earlier exit leaves the block without
    // Commit.
    writing.Commit();
  } catch (const EAbort&) {
    // An abort closes the file and travels on to the caller, whereas other exceptions end here as
    // a message and the answer false.
    store->CloseHdr();
    throw;
  } catch (const std::exception& e) {
    store->CloseHdr();
    ctx_.prompter.Message(e.what());
    return false;
  }
  if (source_.refresh) source_.refresh();
  // The entry read again: the list now holds new objects for the same volumes.
  const int now = store->VolumeList().IndexOfVolume(*volume_);
  if (now >= 0) {
    volume_ = store->VolumeList().Object(static_cast<size_t>(now));
    index_ = now;
  }
  // The comparison texts come from the record just written, without another read of the file.
  const VolumeRecord v(volumeRecord_);
  CompID2 = v.CompanyCode();
  VolID2 = v.VolIDText();
  VolRev2 = v.VolRevText();
  return true;
}

}  // namespace korva
