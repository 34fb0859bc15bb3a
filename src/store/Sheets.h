// The in-memory objects of a volume chain: TSheet for a sheet record, T5Entry for an issuer record,
// T6Entry for a docket record, their common base TPosAux, and TAuxList, the list that holds shared
// entries.
//
// Sheets and entries are shared objects (std::shared_ptr): the header list or writer that made them
// hands them to windows, runs and other lists, and they stay valid as long as any of those holds
// them. A sheet refers to its issuer and docket entries; the entries are shared by the sheets of a
// volume and owned by nobody in particular.
//
// The one write rule for shared entries: an entry is written through Write(), which writes nothing
// when the entry is stored in the target store and clean (IsWrittenAndClean), rewrites its record
// in place when it is stored but dirty, and appends it otherwise. TAuxList::ShareWritten and
// BindFromFile pass a written position on to the equal entries of a list, so that each distinct
// entry is written to a store once.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "store/HeaderChange.h"
#include "store/Records.h"

namespace korva {

class TFileCluster;
class PrimeObject;
class TDataBuffer;
class OutDataBuffer;
class Prompter;

// Texts of the missing entries and of an untitled sheet.
inline constexpr char kIssuerMissing[] = "Name Missing";
inline constexpr char kDocketMissing[] = "Docket missing";
inline constexpr char kTitlePage[] = "Title Page";

constexpr int kTitleLineWidth = 40;  // characters of a title line (the sheet list line)
constexpr int kIssuerCapacity = 54;  // characters of an issuer's name
constexpr int kDocketBodySize = 53;  // bytes of a docket body that a docket entry keeps and compares

// Base of the shared entries. Position is the HDR record number of the entry's record in the store
// it belongs to (-1 = none); Stored says whether Position is valid in the store the entry will be
// written to.
class TPosAux {
 public:
  virtual ~TPosAux() = default;

  int32_t Position = -1;                // HDR record number of the entry's record; -1 = none
  bool InUse = false;                   // some sheet refers to this entry
  bool Dirty = false;                   // content changed since it was last written
  bool Stored = false;                  // Position is valid in the store it will be written to
  int16_t Index = 0;                    // running number given by a list that numbers entries
  std::vector<std::string> SheetLinks;  // sheets referring to the entry (filled by HTML output)

  // True for the placeholder entry of a sheet whose record could not be read.
  virtual bool IsMissing() const = 0;
  // Writes the entry to store unless it is written and clean there; answers its record number.
  // REQUIRES: the store's HDR file is open for writing (when something has to be written).
  virtual int32_t Write(TFileCluster& store);
  // True when record holds this entry (issuer: the same name; docket: the same 53 body bytes).
  virtual bool Matches(const HdrRecord& record) const = 0;
  // The entry as a 58-byte record.
  virtual HdrRecord ToRecord() const = 0;

  void MarkDirty() { Dirty = true; }
  void SetStored(int32_t position) {
    Position = position;
    Stored = true;
  }
  bool IsWrittenAndClean() const { return Stored && !Dirty; }
  void SetIndex(int16_t n) { Index = n; }
  // Writes record at Position when Stored and Position >= 0, else appends it and takes its record
  // number as Position. Then Stored := true, Dirty := false. Answers Position. File errors raise
  // EInOutError. REQUIRES: the store's HDR file is open for writing.
  int32_t WriteEntry(const HdrRecord& record, TFileCluster& store);
};

// An issuer record (type 5): the name and title of the person who issued sheets.
class T5Entry : public TPosAux {
 public:
  // Position := position; Issuer := TitleCase(name), at most 54 characters.
  T5Entry(int32_t position, const std::string& name);

  static std::shared_ptr<T5Entry> Create(int32_t position, const std::string& name);
  // Position -1, Issuer "Name Missing".
  static std::shared_ptr<T5Entry> CreateMissing();
  // The issuer record at position of store's HDR file (which must be open). Any other record
  // type, a position outside the file or an I/O error gives the missing entry; nothing is
  // reported. The file position is the same afterwards as before.
  static std::shared_ptr<T5Entry> FromFile(TFileCluster& store, int32_t position);

  std::string Issuer;  // string[54]

  bool IsMissing() const override;  // empty or "Name Missing"
  bool Matches(const HdrRecord& record) const override;  // type 5 with exactly this name
  HdrRecord ToRecord() const override;
};

// A docket record (type 6): docket number and dates of a filing.
class T6Entry : public TPosAux {
 public:
  // Position := position; SetBody(body).
  T6Entry(int32_t position, const DocketBody& body);

  static std::shared_ptr<T6Entry> Create(int32_t position, const DocketBody& body);
  // Position -1, DocketTxt "Docket missing", Body all zero bytes.
  static std::shared_ptr<T6Entry> CreateMissing();
  // The docket record at position of store's HDR file, as T5Entry::FromFile.
  static std::shared_ptr<T6Entry> FromFile(TFileCluster& store, int32_t position);
  // A new entry with other's Body, Position -1, not stored, not in use.
  static std::shared_ptr<T6Entry> Clone(const T6Entry& other);

  std::string DocketTxt;        // DocketText(Body), or "Docket missing"
  uint16_t SheetFilingDate = 0;  // FilingDate of the last loaded sheet that refers to the entry
  uint8_t SheetOrderType = 0;    // OrderType of that sheet
  DocketBody Body;              // the record's body; bytes from 53 on are kept zero

  // Body := body (bytes from 53 on zeroed); with a compliance docket present, a compliance cite
  // whose year lies outside 90..98 loses its page (no cite); DocketTxt := DocketText(Body).
  void SetBody(const DocketBody& body);
  // DocketTxt := text (at most 20 characters); the Docket field := text padded to 20.
  void SetDocket(const std::string& text);
  // ComplianceCite := CiteFromText(text9).
  void SetComplianceCite(const std::string& text9);

  bool IsMissing() const override;  // "Docket missing", or the first 8 docket bytes all NUL
  bool Matches(const HdrRecord& record) const override;  // type 6, same 53 body bytes
  HdrRecord ToRecord() const override;
};

// An ordered list of shared entries of one class. It holds references only: dropping the list
// drops the container, not the entries others still hold. An entry is found by its identity
// through a hash of the objects held, so that a list of many entries (the sheet list's, over a
// run of many volumes) answers at once whether it holds one.
template <class E>
class TAuxList {
 public:
  using Ptr = std::shared_ptr<E>;

  size_t Count() const { return items_.size(); }
  bool Empty() const { return items_.empty(); }
  const Ptr& operator[](size_t i) const { return items_.at(i); }
  typename std::vector<Ptr>::const_iterator begin() const { return items_.begin(); }
  typename std::vector<Ptr>::const_iterator end() const { return items_.end(); }
  void Add(Ptr entry) {
    where_.emplace(entry.get(), items_.size());  // an entry added twice is found at its first place
    items_.push_back(std::move(entry));
  }
  void Clear() {
    items_.clear();
    where_.clear();
  }
  // Index of this very entry (same object), or -1.
  int IndexOf(const E* entry) const {
    auto it = where_.find(entry);
    return it == where_.end() ? -1 : static_cast<int>(it->second);
  }
  bool Contains(const E* entry) const { return where_.count(entry) > 0; }

  // Index of the first entry whose Matches(record) is true, or -1.
  int FindMatch(const HdrRecord& record) const {
    for (size_t i = 0; i < items_.size(); ++i)
      if (items_[i]->Matches(record)) return static_cast<int>(i);
    return -1;
  }
  // Entry i was just written: every later entry that matches its record takes its position and
  // counts as stored and clean, so that it is not written a second time.
  void ShareWritten(int i) {
    if (i < 0 || static_cast<size_t>(i) >= items_.size()) return;
    const E& written = *items_[static_cast<size_t>(i)];
    const HdrRecord record = written.ToRecord();
    for (size_t j = static_cast<size_t>(i) + 1; j < items_.size(); ++j) {
      E& e = *items_[j];
      if (!e.Matches(record)) continue;
      e.Stored = true;
      e.Dirty = false;
      e.Position = written.Position;
    }
  }
  // record already lies at position of the target store: the first matching entry that is not
  // stored there yet takes that position, and so do the later entries that match it.
  void BindFromFile(const HdrRecord& record, int32_t position) {
    const int i = FindMatch(record);
    if (i < 0 || items_[static_cast<size_t>(i)]->Stored) return;
    items_[static_cast<size_t>(i)]->SetStored(position);
    ShareWritten(i);
  }
  // Index of the first entry whose Position equals position, or -1.
  int IndexOfPosition(int32_t position) const {
    for (size_t i = 0; i < items_.size(); ++i)
      if (items_[i]->Position == position) return static_cast<int>(i);
    return -1;
  }

 private:
  std::vector<Ptr> items_;                      // the entries, in the order added
  std::unordered_map<const E*, size_t> where_;  // each object held: its first index
};

// One tariff sheet: the body of its sheet record, where the record lies, the volume it was loaded
// under and its issuer and docket entries.
class TSheet {
 public:
  // Copies body; LineCount and MaxLineWidth 0; no entries.
  TSheet(const SheetBody& body, int32_t position, std::shared_ptr<PrimeObject> volume);
  static std::shared_ptr<TSheet> Create(const SheetBody& body, int32_t position,
                                        std::shared_ptr<PrimeObject> volume);

  int32_t Position;          // HDR record number of the sheet record
  int16_t LineCount = 0;     // text lines kept by the last ReadText
  int16_t MaxLineWidth = 0;  // longest line read by the last ReadText
  SheetBody Body;            // the sheet record's body; its fields are read and written here
  std::shared_ptr<PrimeObject> Volume;           // the volume the sheet was loaded under, or none
  std::shared_ptr<const std::string> VolumeText;  // title of the volume, or none
  std::shared_ptr<T5Entry> IssuerEntry;           // or none
  std::shared_ptr<T6Entry> DocketEntry;           // or none

  void SetVolumeText(std::shared_ptr<const std::string> text) { VolumeText = std::move(text); }
  const std::shared_ptr<const std::string>& VolumeTextRef() const { return VolumeText; }
  // Attach marks the entry in use.
  void AttachIssuer(std::shared_ptr<T5Entry> entry);
  void AttachDocket(std::shared_ptr<T6Entry> entry);
  T5Entry* CurrentIssuer() const { return IssuerEntry.get(); }
  T6Entry* CurrentDocket() const { return DocketEntry.get(); }

  // The docket entry's DocketTxt, or "" without a docket entry.
  std::string DocketTextOf() const;
  // The volume's company code without trailing blanks, at most 8 characters ("" without volume).
  std::string CompanyCodeText() const;
  // With a volume: its DisplayCompanyName, ": ", the volume text; otherwise the volume text.
  std::string DisplayName() const;
  // SheetNoKey of SheetNo: the number right-aligned in 8 columns, then the suffix.
  std::string SheetNoText() const;
  // SheetNoText, ": ", RevNo (3 columns), TextPos (10), BlockCount (4), BlockIndex (4); at most
  // 40 characters. The line of a sheet whose text cannot be read.
  std::string PlainLine() const;

  // The sheet's title line, at most 40 characters: PlainLine when reader is none or not open;
  // "" when the text cannot be positioned; "Title Page" for an empty first line, else the first
  // line in title case; SheetNoText when decompression fails or the buffer is empty. The last
  // three are damage, which the sheet's store notes (TFileCluster::NoteDamage) for the run.
  std::string TitleLine(TDataBuffer* reader) const;
  // TitleLine(reader) appended to out, for lists that keep many titles in one text.
  void AppendTitleLine(std::string& out, TDataBuffer* reader) const;
  // Whether a title agrees with SheetNo and RevNo (the consistency check of header lists).
  bool TitleMatchesHeader(const std::string& title) const;
  // SheetNo compares equal, RevNo and SheetSeq are equal, and other's title line (cut to 20, as
  // title is) equals title.
  bool SameSheet(const TSheet& other, const std::string& title, TDataBuffer* reader) const;

  // Order of two sheets of one volume: 1 when this sheet stands before other, -1 after, 0 when
  // the rules do not tell: smaller sheet number first, then higher RevNo, then lower SheetSeq.
  int Compare(const TSheet& other) const;
  // Compare, then (different docket entries, both effective dates set) the later effective date
  // first, then the later filing date first.
  int CompareFull(const TSheet& other) const;

  // Reads the sheet's text into lines (title line first, in title case or "Title Page"; trailing
  // empty lines dropped; LineCount and MaxLineWidth set). When the text cannot be positioned shows
  // "File seek failed for this sheet" through prompter and answers false with lines empty. A text
  // of one line or none is returned as read (the end line CR FF) and LineCount is left alone.
  // reader may be none (then the text cannot be positioned). EUnzipError passes to the caller.
  bool ReadText(std::vector<std::string>& lines, TDataBuffer* reader, Prompter& prompter);

  // Copies the sheet's text blocks as they are from reader to writer and points TextPos and
  // BlockIndex at the copy. False (nothing changed) when the blocks cannot be had or written.
  bool CopyText(TDataBuffer& reader, OutDataBuffer& writer);

  // Applies the sheet half of a header change (status and refund, order type, filing date, sheet
  // type, order cite, the docket entry's position) and writes the record back (Rewrite at
  // Position). The entries count as stored in store. A status outside 0..6 leaves the sheet's own
  // status and refund flag. Answers what Rewrite answers.
  bool ApplyHeaderChange(const HeaderChange& change, TFileCluster& store);

  // Writes the sheet record at position of store's HDR file: Position := position; the issuer
  // and docket entries are written first when they need it (Write) and IssuerRecord and
  // DocketRecord take their record numbers; UpdDate := today. Switches the store to read/write
  // and opens its HDR file when it is not open (closing it again afterwards). False when the HDR
  // file cannot be opened (the store has shown "Can't open the HDR file"). File errors while
  // writing raise EInOutError.
  bool Rewrite(TFileCluster& store, int32_t position);

  // The 58-byte sheet record: type 1 and Body.
  HdrRecord ToRecord() const { return Body.ToRecord(); }

 private:
  // Notes in the sheet's store that its text cannot be read, and why.
  void NoteUnreadableText(const std::string& why) const;
};

using SheetPtr = std::shared_ptr<TSheet>;

// Whether a title (in capital letters) names revision r, the one rule of the header lists'
// consistency check and of a filing's title check. Revision 0, an original sheet, is named by
// every title that says "ORIG", "THROUGH" or "-", is blank, or speaks of no revision ("REV", "/").
// Any other revision must appear as its digits or its ordinal word (21 as "FIRST", 30 as "IETH",
// 200 as "HUNDRED") in the 15 characters before the last "REV", or before the last "/" when the
// title has no "REV".
bool RevisionInTitle(unsigned r, const std::string& title);

}  // namespace korva
