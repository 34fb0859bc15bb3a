// Header lists: all sheets of one volume in memory, grouped by sheet number and ordered, with the
// issuer and docket entries they share.
//
// THdrList loads a volume through the sheet selection its caller gives (the run's active sheet
// selectors: the sheet test on every sheet record, the docket-record test on every docket
// record), so only the sheets the user asked for are kept. THdrMatch keeps only the Suspended, Effective and Pending sheets whose sheet number
// keys are in a given list, whatever their docket record.
//
// Groups are keyed by SheetNoText (the sheet number right-aligned in 8 columns and its suffix) and
// ordered by AnsiCompareText, so they come in sheet number order; inside a group the sheets stand
// in CompareFull order, the newest revision first, and a repeated sheet stands right after the
// sheet it repeats. The list owns its containers only: the sheets and entries it makes are shared
// objects that outlive it in the windows and runs they were handed to.
//
// Title lines need the sheet text. The list reads them in text order (by TextPos, then
// BlockIndex) and keeps each one, so that filling a sheet list explodes each chunk of a compressed
// store once and reads each block of a plain store once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/Errors.h"
#include "store/Records.h"
#include "store/SheetSelection.h"
#include "store/Sheets.h"

namespace korva {

class Intl;

class TFileCluster;
class PrimeObject;
class TDataBuffer;
class TSheetArena;

// A list of display items refused another line.
class EListNotAdded : public EKorvaError {
 public:
  EListNotAdded() : EKorvaError("Can't add any more sheet names") {}
};

// One line of a sheet list: the title line and the sheet it stands for.
struct TSheetLine {
  std::string line;  // TitleLine, at most 40 characters
  SheetPtr sheet;    // the sheet; none for lines that stand for no sheet
};

// The most lines a list of display items takes (its index is a 16-bit number).
constexpr size_t kMaxSheetListItems = 32767;

class THdrList {
 public:
  using Group = std::vector<SheetPtr>;  // the sheets of one sheet number key, in order

  // An empty list for the volume, loaded through selection; Store := the volume's store.
  // REQUIRES: volume, its store and selection outlive the list's loading and filling.
  THdrList(std::shared_ptr<PrimeObject> volume, const SheetSelection& selection);
  virtual ~THdrList();
  THdrList(const THdrList&) = delete;
  THdrList& operator=(const THdrList&) = delete;

  // Reads the volume's chain (the volume must be the store's current volume): every sheet record
  // and docket record through the tests, issuer and docket entries shared, sheets grouped and
  // ordered. Answers EndPosition, the record number of the end record that ended the chain, or -1
  // when the data buffer or the HDR file cannot be opened, the volume record is not found (the
  // store has shown its message), the chain ends at the end of the file without an end record,
  // or the chain is damaged (a loop, a pointer out of range, an I/O error). Sheets read before a
  // chain ends badly are kept. Leaves the HDR file and the data buffer closed and the file mode at
  // read/write. Selection tests that meet an impossible packed date raise EConvertError.
  virtual int32_t Load();

  // Appends one line per sheet, groups in key order and sheets in group order, to items: each
  // sheet gets volumeText, its TitleLine (at most 40 characters) is the line, and its issuer and
  // docket entries are appended to issuerList and docketList unless already there. Raises
  // EListNotAdded "Can't add any more sheet names" when items would exceed maxItems; the lines
  // added before stay.
  void FillList(std::vector<TSheetLine>& items, std::shared_ptr<const std::string> volumeText,
                TAuxList<T5Entry>& issuerList, TAuxList<T6Entry>& docketList,
                size_t maxItems = kMaxSheetListItems);

  // Loads the volume and checks every sheet's title against its header (TitleMatchesHeader). A
  // volume that cannot be loaded to its end gets LoadFault as its first line (the sheets read
  // before the fault are checked). For each disagreement log gets a line: the 8 characters of
  // SheetNo, ":", RevNo, "; ", the title. A decompression failure adds "Unzip failed". True when
  // the volume was read whole and every title agrees.
  bool CheckTitles(std::vector<std::string>& log);

  // Applied to every sheet record while loading (the selection's sheet test); true keeps the
  // sheet.
  virtual bool SheetTest(const SheetBody& body);
  // Applied to every docket record (and to the docket record of every sheet) while loading; a
  // sheet whose docket record fails is not loaded.
  virtual bool DocketTest(const DocketBody& body);

  bool IsEmpty() const { return groups_.empty(); }
  // The groups in key order. A group (GroupAt, FindGroup) stays valid until the list changes
  // (Load, KeepOnly).
  size_t GroupCount() const { return groups_.size(); }
  const std::string& Key(size_t i) const { return KeyOf(groups_.at(i)); }
  const Group& GroupAt(size_t i) const;
  // The group of a key (compared without regard to case), or none.
  const Group* FindGroup(const std::string& key) const;
  // Every sheet, groups in key order and sheets in group order.
  std::vector<SheetPtr> Sheets() const;
  size_t SheetCount() const { return order_.size(); }

  // The store's text reader, opened when needed; none when it cannot be opened.
  TDataBuffer* DataBuffer();
  // The VolumeName of the volume record read at load.
  std::string VolumeTitle() const;
  void SetVolumeRecord(const HdrRecord& record) { volumeRecord_ = record; }
  const HdrRecord& GetVolumeRecord() const { return volumeRecord_; }
  TFileCluster& StoreRef() const { return *store_; }
  const std::shared_ptr<PrimeObject>& VolumeEntry() const { return volume_; }
  int32_t EndPositionOf() const { return endPosition_; }
  // Why the last Load ended badly (a damaged chain, an I/O error, no end record); empty after a
  // sound load.
  const std::string& LoadFault() const { return loadFault_; }
  // The last Load read the chain to the end of the HDR file and found no end record there: every
  // record of the chain was read once, so the sheets kept are whole, only the end is missing.
  bool LoadEndedAtFileEnd() const { return endedAtFileEnd_; }
  TAuxList<T5Entry>& IssuerEntries() { return issuers_; }
  TAuxList<T6Entry>& DocketEntries() { return dockets_; }

  // The title line of a sheet (TitleLine), read once while reader is open and then kept.
  std::string TitleOf(const SheetPtr& sheet, TDataBuffer* reader);

 protected:
  // Adds a sheet record read at record n (the tests, the entries, the group).
  void AddSheetRecord(const SheetBody& body, int32_t n);
  // Adds a docket record read at record n unless it fails DocketTest or is already held.
  void AddDocketRecord(const DocketBody& body, int32_t n);
  // Takes sheet into the list; Load puts the sheets taken in their groups at their places when
  // its walk ends (Settle), so that a group is not searched for each sheet.
  void AddSheet(SheetPtr sheet);
  // Drops every sheet for which keep answers false, and the groups left empty.
  void KeepOnly(const std::function<bool(const SheetPtr&)>& keep);
  // TitleOf with the reader open: the kept title, read first when there is none. Valid until the
  // next title is read.
  std::string_view KeptTitle(const SheetPtr& sheet, TDataBuffer* reader);

 private:
  // A sheet of the list: the sheet, its group key and where its title line is kept.
  // A key of at most 16 characters folded by AnsiUpperChar, in two numbers that compare as
  // AnsiCompareText compares the keys; longer keys are compared as texts.
  struct FoldedKey {
    uint64_t high = 0;
    uint64_t low = 0;
    uint32_t length = 0;
    bool folded = false;
  };
  struct Slot {
    SheetPtr sheet;
    std::string key;           // SheetNoText
    FoldedKey folded;          // key, folded
    uint32_t titleAt = 0;      // the title line: titleText_ from titleAt,
    uint32_t titleLength = 0;  //   titleLength characters,
    bool titled = false;       //   once it has been read
  };
  // A group: its key is the key of the sheet that started it; its sheets are order_[begin,
  // begin + count).
  struct GroupSpan {
    uint32_t keySlot;
    uint32_t begin;
    uint32_t count;
  };

  // Puts the sheets taken since the last Settle in their groups, each group's new sheets in the
  // order they were taken: the place of a sheet is found among the sheets of its group before it.
  void Settle();
  // Puts slot in members (the sheets of one group, in order) at its place.
  void PlaceInGroup(std::vector<uint32_t>& members, uint32_t slot);
  // The kept title of a listed sheet, read first when there is none (reader open).
  std::string_view SlotTitle(uint32_t slot, TDataBuffer* reader);
  // Reads and keeps the title lines of the listed sheets that have none yet, in text order.
  void ReadTitles(TDataBuffer* reader);
  const std::string& KeyOf(const GroupSpan& g) const { return slots_[g.keySlot].key; }
  // AnsiCompareText of the keys of two slots.
  int CompareKeys(uint32_t a, uint32_t b) const;

  std::shared_ptr<PrimeObject> volume_;  // the volume (shared with the store's list)
  TFileCluster* store_;                  // the volume's store (not owned)
  const SheetSelection& selection_;      // the tests applied while loading (not owned)
  HdrRecord volumeRecord_;               // the volume record read at load
  TAuxList<T5Entry> issuers_;            // every issuer entry made during load
  TAuxList<T6Entry> dockets_;            // every docket entry kept during load
  int32_t endPosition_ = -1;             // end record that ended the load, or -1
  std::string loadFault_;                // why the last load ended badly, or empty
  bool endedAtFileEnd_ = false;          // the last load ran into the end of the file
  std::vector<Slot> slots_;              // every sheet taken, in the order taken
  size_t settled_ = 0;                   // slots_ placed in groups
  std::vector<uint32_t> order_;          // the listed sheets (slots_ indexes), groups in key order
  std::vector<GroupSpan> groups_;        // by key, AnsiCompareText order
  std::string titleText_;                // the title lines read, one after another
  mutable std::vector<Group> groupSheets_;              // GroupAt's groups, made when asked for
  std::unordered_map<const TSheet*, uint32_t> slotOf_;  // each sheet's slot, made for TitleOf
  // Title lines read for sheets that are not in the list.
  std::unordered_map<const TSheet*, std::pair<SheetPtr, std::string>> otherTitles_;
  std::set<int32_t> rejectedDockets_;  // docket records that failed DocketTest during load
  // Where the sheets the list makes are placed, many to an allocation; each sheet keeps it
  // alive, so it lasts as long as the last of them (see Headers.cpp).
  TSheetArena* arena_ = nullptr;
};

// The header list of the supersession step: only Suspended, Effective and Pending sheets whose
// SheetNoKey is among the match names; docket records all pass.
class THdrMatch : public THdrList {
 public:
  explicit THdrMatch(std::shared_ptr<PrimeObject> volume) : THdrList(std::move(volume), EverySheet()) {}

  // The sheet number keys (SheetNoKey, compared without regard to case) of the sheets to load.
  void SetMatchNames(std::vector<std::string> names) { matchNames_ = std::move(names); }
  const std::vector<std::string>& MatchNames() const { return matchNames_; }

  bool SheetTest(const SheetBody& body) override;
  bool DocketTest(const DocketBody&) override { return true; }

 private:
  std::vector<std::string> matchNames_;  // sheet number keys to keep
};

// One line of the record listing of a volume.
struct TRecordLine {
  std::string line;     // the listed text
  int32_t record = -1;  // issuer and docket lines: the record number they stand for; else -1
  SheetPtr sheet;       // sheet lines: the sheet; else none
};

// The record listing of one volume (the sheet list's Test mode): one line per record of the
// chain, in chain order, each starting with the record type and the record number:
//   volume        "0:" n " " CompanyCode " " VolumeName
//   sheet         "1: " n " " TextPos " " BlockIndex " " BlockCount " 5:" IssuerRecord
//                 " 6:" DocketRecord " " TitleLine
//   issuer        "5: " n " " issuer in title form
//   docket        "6: " (n " " docket text, padded to 20) " " then the order, issue, effective
//                 and compliance dates (each right-aligned in 8, then " ") and the compliance cite
//   end           "8: " n
//   continuation  "9: " n " , " ContinueAt
//   other types   type ": " the text at offset 1
// An issuer or docket line that a later sheet refers to gets "*" as its third character. A sheet
// line's sheet has the issuer entry of the issuer record it refers to, when the chain lists it.
class TRecordListing {
 public:
  // The docket line's columns: "6: " and its head padded to kDocketHeadWidth, then " ", then
  // each date right-aligned in DateWidth (kDocketDateWidth unless set) and followed by " ".
  static constexpr size_t kDocketHeadWidth = 20;
  static constexpr size_t kDocketDateWidth = 8;
  // A date column as wide as the widest date text intl can give ("Not supplied" included), so
  // that the columns of a listing shown on screen line up whatever its dates read.
  static size_t DocketDateWidth(const Intl& intl);
  // Column captions over the docket lines' dates, each ending where its column (of dateWidth)
  // ends.
  static std::string DocketDateCaptions(const std::vector<std::string>& captions,
                                        size_t dateWidth = kDocketDateWidth);

  // criteria: the sheet test that sheet records must pass to be listed; none lists them all.
  // REQUIRES: volume's store outlives the listing's Run.
  TRecordListing(std::shared_ptr<PrimeObject> volume, const SheetSelection* criteria);

  // Walks the volume's chain and builds Lines. False when the chain is damaged or ends at the end
  // of the HDR file without an end record (Damage says why), or the HDR file could not be opened.
  bool Run();
  // "Eliminate": removes the issuer and docket lines that no sheet was found to refer to (those
  // without "*"), from the last line to the first.
  void Eliminate();

  size_t DateWidth = kDocketDateWidth;  // the width of a docket line's date columns
  std::vector<TRecordLine> Lines;  // the listing
  int16_t TestRecordCount = 0;     // issuer and docket lines since the volume record
  int16_t TestSheetCount = 0;      // sheet lines since the volume record
  std::string CountText;           // TestSheetCount + " Sheets", set at the end record
  bool BadStuff = false;           // a record of an unknown type was listed
  std::string Damage;              // why the chain is damaged; empty when sound

 private:
  class Consumer;
  std::shared_ptr<PrimeObject> volume_;  // the volume listed
  const SheetSelection* criteria_;       // sheet test, or none
};

}  // namespace korva
