// The records of a tariff store, byte for byte.
//
// A store is one directory with three files:
//
//   PRIME  ("ZPRIME" compressed kind, "PRIME" plain kind)    91-byte volume entries, no header
//   HDR    ("ZIPHDR" compressed kind, "TARHDR" plain kind)   58-byte header records, no header
//   DBF    ("ZIPDBF" compressed kind, "TARDBF" plain kind)   sheet texts in 256-byte blocks
//
// Encodings used by every record:
//   - integers are little-endian; "word" is an unsigned 16-bit integer, "int32" a signed 32-bit one;
//   - string[N] takes N+1 bytes: a length byte 0..N, then N character bytes of which only the first
//     `length` count;
//   - a fixed field of N characters holds exactly N characters, padded on the right with spaces;
//   - a packed date is a word, (year - 1950) * 512 + month * 32 + day; 0 = no date;
//   - a cite is 5 bytes: report volume, series, int16 page, year - 1900; a negative page = no cite;
//   - a sheet number is a fixed field of 8 characters; eight spaces = none.
//
// PRIME volume entry (91 bytes):
//   off size field
//     0   2  SheetCount     word: sheets in the volume
//     2   4  FirstRecord    int32: HDR record number of the volume record; -1 = not written yet
//     6   3  VolID          string[2]: volume number as shown (1, 1A)
//     9   1  VolRevNo       byte: volume revision; 0 = Original
//    10   6  CompanyCode    fixed 6
//    16   8  LowSheetNo     sheet number: lowest in the volume
//    24   8  HighSheetNo    sheet number: highest in the volume
//    32   1  VolumeKind     character: 'C' for volumes created by an import
//    33   1  (reserved)     0 for volumes created by an import
//    34  11  (reserved)     never written by us; copied unchanged with the volume
//    45  46  CompanyName    string[45]
//
// HDR record (58 bytes): byte 0 is the record type, bytes 1..57 the body. In-memory sheets and
// docket entries keep only the body, so their offsets below are body offsets (record offset - 1).
//
//   type 0  volume record          off size
//             CompanyCode            1   6  fixed 6, as in the volume entry
//             VolIDText              7   4  fixed 4: volume number from the filing
//             VolRevText            11   3  fixed 3: volume revision as decimal digits
//             VolumeName            14  41  string[40]
//             (reserved)            55   3
//   type 1  sheet record (body offsets; record offset = body offset + 1)
//             SheetNo                0   8  sheet number
//             RevNo                  8   2  word; 0 = Original
//             SheetSeq              10   1  byte 0..99: alternate sheet number; 0 = not alternate
//             UpdDate               11   2  packed date last written
//             FilingDate            13   2  packed date of the filing
//             BlockCount            15   1  byte: 256-byte blocks of the text
//             SheetType             16   1  byte: sheet type code
//             Orientation           17   1  'P' portrait; anything else landscape
//             Pitch                 18   1  byte: pitch code 1..4
//             BlockIndex            19   1  byte 0..99: compressed kind, first block inside the chunk
//             LinesPerInch          20   1  '6' or '8'
//             RangeFrom             21   8  sheet number: first of a range; blank otherwise
//             RangeTo               29   8  sheet number: last of a range; blank otherwise
//             TextPos               37   4  int32: plain kind block number; compressed kind chunk offset
//             IssuerRecord          41   4  int32: HDR record of the issuer; -1 = none
//             DocketRecord          45   4  int32: HDR record of the docket; -1 = none
//             Status                49   1  byte: status code 0..6
//             OrderType             50   1  byte: order type code 0..5
//             OrderCite             51   5  cite
//             Refund                56   1  byte: nonzero = subject to refund
//   type 5  issuer record
//             Issuer                 1  55  string[54]
//             (reserved)            56   2
//   type 6  docket record (body offsets)
//             IssueDate              0   2  packed date
//             EffectiveDate          2   2  packed date
//             OrderDate              4   2  packed date
//             ComplianceDate         6   2  packed date
//             Docket                 8  20  fixed 20, read up to the first NUL
//             ComplianceDkt         28  20  fixed 20; blank = no compliance filing
//             ComplianceCite        48   5  cite
//             (reserved)            53   4
//   type 8  end record
//             VolumeStartRef         1   4  int32: volume record of the volume a merge extended; else 0
//             (copy)                 5  48  bytes 7..54 of the volume record
//             (reserved)            53   5
//   type 9  continuation record
//             ContinueAt             1   4  int32: record number where the chain goes on
//             (old content)          5  53  the bytes of the end record it replaced
//   types 2, 3, 4 and 7 carry nothing; readers skip them.
//
// Every accessor reads or writes its bytes explicitly; no struct is ever laid over the bytes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace korva {

// ---- Store files and the DBF block layout --------------------------------------------------------

inline constexpr char kZPrimeFileName[] = "ZPRIME";  // PRIME file of the compressed kind
inline constexpr char kZipHdrFileName[] = "ZIPHDR";  // HDR file of the compressed kind
inline constexpr char kZipDbfFileName[] = "ZIPDBF";  // DBF file of the compressed kind
inline constexpr char kPrimeFileName[] = "PRIME";    // PRIME file of the plain kind
inline constexpr char kTarHdrFileName[] = "TARHDR";  // HDR file of the plain kind
inline constexpr char kTarDbfFileName[] = "TARDBF";  // DBF file of the plain kind

constexpr int kPrimeRecordSize = 91;  // bytes of a PRIME volume entry
constexpr int kHdrRecordSize = 58;    // bytes of an HDR record
constexpr int kHdrBodySize = 57;      // bytes of an HDR record after its type byte

constexpr int kBlockSize = 256;       // DBF block
constexpr int kMaxChunkBlocks = 100;  // blocks in one compressed chunk, at most
constexpr int kChunkBytes = 25600;    // kMaxChunkBlocks * kBlockSize: a full decompressed chunk
constexpr uint8_t kEndMarker = 0x0C;  // byte 255 of a sheet's last block

constexpr int kSheetNoSize = 8;  // characters of a sheet number field
constexpr int kCiteSize = 5;     // bytes of a cite
inline constexpr char kBlankSheetNo[] = "        ";  // eight spaces: no sheet number

// HDR record types.
constexpr uint8_t kVolumeRecordType = 0;
constexpr uint8_t kSheetRecordType = 1;
constexpr uint8_t kIssuerRecordType = 5;
constexpr uint8_t kDocketRecordType = 6;
constexpr uint8_t kEndRecordType = 8;
constexpr uint8_t kContinuationRecordType = 9;

// True for the types 2, 3, 4 and 7, which carry nothing and which every chain reader skips.
constexpr bool IsSkippedRecordType(uint8_t type) {
  return type == 2 || type == 3 || type == 4 || type == 7;
}

// ---- Field encodings ------------------------------------------------------------------------------
// Each takes a pointer to the first byte of the field; the caller guarantees the field's bytes.

inline uint16_t LoadWord(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline void StoreWord(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline int16_t LoadInt16(const uint8_t* p) { return static_cast<int16_t>(LoadWord(p)); }
inline void StoreInt16(uint8_t* p, int16_t v) { StoreWord(p, static_cast<uint16_t>(v)); }
inline int32_t LoadInt32(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                              (static_cast<uint32_t>(p[2]) << 16) |
                              (static_cast<uint32_t>(p[3]) << 24));
}
inline void StoreInt32(uint8_t* p, int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  p[0] = static_cast<uint8_t>(u);
  p[1] = static_cast<uint8_t>(u >> 8);
  p[2] = static_cast<uint8_t>(u >> 16);
  p[3] = static_cast<uint8_t>(u >> 24);
}

// string[capacity] at p (capacity + 1 bytes). A length byte above capacity, which only a damaged
// file holds, is read as capacity, so a read never leaves the field.
std::string LoadShortString(const uint8_t* p, int capacity);
// Writes text as string[capacity]: its first `capacity` characters; the unused bytes become 0.
void StoreShortString(uint8_t* p, int capacity, std::string_view text);

// The `width` bytes of a fixed field, exactly as stored (nothing trimmed).
std::string LoadFixed(const uint8_t* p, int width);
// The bytes of a fixed field up to its first NUL, at most `width`.
std::string LoadFixedToNul(const uint8_t* p, int width);
// Writes the first `width` characters of text, padded on the right with spaces.
void StoreFixed(uint8_t* p, int width, std::string_view text);

// A citation of an order (5 bytes). A value-initialised Cite is five zero bytes, as in a zeroed
// record; None() is the "no cite" value.
struct Cite {
  uint8_t Volume = 0;  // report volume
  uint8_t Series = 0;  // series
  int16_t Page = 0;    // page; negative = no cite
  uint8_t Year = 0;    // year - 1900

  static Cite None() { return Cite{0, 0, -1, 0}; }  // page -1, the rest 0
  bool IsNone() const { return Page < 0; }
  static Cite Load(const uint8_t* p);  // reads 5 bytes at p
  void Store(uint8_t* p) const;        // writes 5 bytes at p
  bool operator==(const Cite&) const = default;
};

// ---- PRIME volume entry ---------------------------------------------------------------------------

// The most sheets a volume holds: its SheetCount (the sheets not marked Deleted) is read as a
// signed 16-bit number everywhere, and the sheet list takes as many lines.
constexpr int kMaxVolumeSheets = 32767;

struct PrimeEntry {
  static constexpr int kSheetCount = 0;
  static constexpr int kFirstRecord = 2;
  static constexpr int kVolID = 6;
  static constexpr int kVolIDCapacity = 2;
  static constexpr int kVolRevNo = 9;
  static constexpr int kCompanyCode = 10;
  static constexpr int kCompanyCodeWidth = 6;
  static constexpr int kLowSheetNo = 16;
  static constexpr int kHighSheetNo = 24;
  static constexpr int kVolumeKind = 32;
  static constexpr int kReserved33 = 33;
  static constexpr int kReserved34 = 34;
  static constexpr int kReserved34Size = 11;
  static constexpr int kCompanyName = 45;
  static constexpr int kCompanyNameCapacity = 45;
  static constexpr char kImportVolumeKind = 'C';  // VolumeKind of a volume created by an import

  std::array<uint8_t, kPrimeRecordSize> bytes{};  // the record as stored

  uint16_t SheetCount() const { return LoadWord(&bytes[kSheetCount]); }
  void SetSheetCount(uint16_t v) { StoreWord(&bytes[kSheetCount], v); }
  int32_t FirstRecord() const { return LoadInt32(&bytes[kFirstRecord]); }
  void SetFirstRecord(int32_t v) { StoreInt32(&bytes[kFirstRecord], v); }
  std::string VolID() const { return LoadShortString(&bytes[kVolID], kVolIDCapacity); }
  void SetVolID(std::string_view v) { StoreShortString(&bytes[kVolID], kVolIDCapacity, v); }
  uint8_t VolRevNo() const { return bytes[kVolRevNo]; }
  void SetVolRevNo(uint8_t v) { bytes[kVolRevNo] = v; }
  std::string CompanyCode() const { return LoadFixed(&bytes[kCompanyCode], kCompanyCodeWidth); }
  void SetCompanyCode(std::string_view v) { StoreFixed(&bytes[kCompanyCode], kCompanyCodeWidth, v); }
  std::string LowSheetNo() const { return LoadFixed(&bytes[kLowSheetNo], kSheetNoSize); }
  void SetLowSheetNo(std::string_view v) { StoreFixed(&bytes[kLowSheetNo], kSheetNoSize, v); }
  std::string HighSheetNo() const { return LoadFixed(&bytes[kHighSheetNo], kSheetNoSize); }
  void SetHighSheetNo(std::string_view v) { StoreFixed(&bytes[kHighSheetNo], kSheetNoSize, v); }
  char VolumeKind() const { return static_cast<char>(bytes[kVolumeKind]); }
  void SetVolumeKind(char v) { bytes[kVolumeKind] = static_cast<uint8_t>(v); }
  uint8_t Reserved33() const { return bytes[kReserved33]; }
  void SetReserved33(uint8_t v) { bytes[kReserved33] = v; }
  std::array<uint8_t, kReserved34Size> Reserved34() const;
  void SetReserved34(const std::array<uint8_t, kReserved34Size>& v);
  std::string CompanyName() const {
    return LoadShortString(&bytes[kCompanyName], kCompanyNameCapacity);
  }
  void SetCompanyName(std::string_view v) {
    StoreShortString(&bytes[kCompanyName], kCompanyNameCapacity, v);
  }
};

// ---- HDR records ----------------------------------------------------------------------------------

using HdrBody = std::array<uint8_t, kHdrBodySize>;  // bytes 1..57 of an HDR record

// One HDR record as stored. The typed records below derive from it without adding data, so any of
// them can be read or written as an HdrRecord.
struct HdrRecord {
  static constexpr int kType = 0;
  static constexpr int kBody = 1;

  std::array<uint8_t, kHdrRecordSize> bytes{};  // the record as stored

  uint8_t Type() const { return bytes[kType]; }
  void SetType(uint8_t t) { bytes[kType] = t; }
  HdrBody Body() const;              // copy of bytes 1..57
  void SetBody(const HdrBody& body);  // replaces bytes 1..57
  static HdrRecord FromBody(uint8_t type, const HdrBody& body);  // type byte + body
};

// Type 0: the first record of a volume's chain.
struct VolumeRecord : HdrRecord {
  static constexpr int kCompanyCode = 1;
  static constexpr int kCompanyCodeWidth = 6;
  static constexpr int kVolIDText = 7;
  static constexpr int kVolIDTextWidth = 4;
  static constexpr int kVolRevText = 11;
  static constexpr int kVolRevTextWidth = 3;
  static constexpr int kVolumeName = 14;
  static constexpr int kVolumeNameCapacity = 40;

  VolumeRecord() { SetType(kVolumeRecordType); }
  explicit VolumeRecord(const HdrRecord& r) : HdrRecord(r) {}

  std::string CompanyCode() const { return LoadFixed(&bytes[kCompanyCode], kCompanyCodeWidth); }
  void SetCompanyCode(std::string_view v) { StoreFixed(&bytes[kCompanyCode], kCompanyCodeWidth, v); }
  std::string VolIDText() const { return LoadFixed(&bytes[kVolIDText], kVolIDTextWidth); }
  void SetVolIDText(std::string_view v) { StoreFixed(&bytes[kVolIDText], kVolIDTextWidth, v); }
  std::string VolRevText() const { return LoadFixed(&bytes[kVolRevText], kVolRevTextWidth); }
  void SetVolRevText(std::string_view v) { StoreFixed(&bytes[kVolRevText], kVolRevTextWidth, v); }
  std::string VolumeName() const {
    return LoadShortString(&bytes[kVolumeName], kVolumeNameCapacity);
  }
  void SetVolumeName(std::string_view v) {
    StoreShortString(&bytes[kVolumeName], kVolumeNameCapacity, v);
  }
};

// Type 5: the issuer (name and title) shared by sheets.
struct IssuerRecord : HdrRecord {
  static constexpr int kIssuer = 1;
  static constexpr int kIssuerCapacity = 54;

  IssuerRecord() { SetType(kIssuerRecordType); }
  explicit IssuerRecord(const HdrRecord& r) : HdrRecord(r) {}

  std::string Issuer() const { return LoadShortString(&bytes[kIssuer], kIssuerCapacity); }
  void SetIssuer(std::string_view v) { StoreShortString(&bytes[kIssuer], kIssuerCapacity, v); }
};

// Type 8: ends a volume chain.
struct EndRecord : HdrRecord {
  static constexpr int kVolumeStartRef = 1;
  static constexpr int kVolumeCopy = 5;       // copy of volume record bytes 7..54
  static constexpr int kVolumeCopySize = 48;
  static constexpr int kVolumeCopyFrom = VolumeRecord::kVolIDText;

  EndRecord() { SetType(kEndRecordType); }
  explicit EndRecord(const HdrRecord& r) : HdrRecord(r) {}

  int32_t VolumeStartRef() const { return LoadInt32(&bytes[kVolumeStartRef]); }
  void SetVolumeStartRef(int32_t v) { StoreInt32(&bytes[kVolumeStartRef], v); }
  // Copies VolIDText, VolRevText and VolumeName (bytes 7..54) of the volume record into bytes 5..52.
  void CopyVolumeFields(const VolumeRecord& volume);
};

// Type 9: an end record turned into a jump; the chain goes on at ContinueAt.
struct ContinuationRecord : HdrRecord {
  static constexpr int kContinueAt = 1;

  ContinuationRecord() { SetType(kContinuationRecordType); }
  explicit ContinuationRecord(const HdrRecord& r) : HdrRecord(r) {}

  // The record that replaces `old` (an end record) in place: type 9 and ContinueAt at bytes 1..4,
  // bytes 5..57 kept from `old`.
  static ContinuationRecord FromEnd(const HdrRecord& old, int32_t continueAt);

  int32_t ContinueAt() const { return LoadInt32(&bytes[kContinueAt]); }
  void SetContinueAt(int32_t v) { StoreInt32(&bytes[kContinueAt], v); }
};

// The body of a sheet record (type 1), as a sheet keeps it in memory.
struct SheetBody {
  // Body offsets (record offset - 1).
  static constexpr int kSheetNo = 0;
  static constexpr int kRevNo = 8;
  static constexpr int kSheetSeq = 10;
  static constexpr int kUpdDate = 11;
  static constexpr int kFilingDate = 13;
  static constexpr int kBlockCount = 15;
  static constexpr int kSheetType = 16;
  static constexpr int kOrientation = 17;
  static constexpr int kPitch = 18;
  static constexpr int kBlockIndex = 19;
  static constexpr int kLinesPerInch = 20;
  static constexpr int kRangeFrom = 21;
  static constexpr int kRangeTo = 29;
  static constexpr int kTextPos = 37;
  static constexpr int kIssuerRecord = 41;
  static constexpr int kDocketRecord = 45;
  static constexpr int kStatus = 49;
  static constexpr int kOrderType = 50;
  static constexpr int kOrderCite = 51;
  static constexpr int kRefund = 56;

  HdrBody bytes{};  // the 57 body bytes as stored

  SheetBody() = default;
  explicit SheetBody(const HdrBody& b) : bytes(b) {}
  static SheetBody FromRecord(const HdrRecord& r) { return SheetBody(r.Body()); }
  HdrRecord ToRecord() const { return HdrRecord::FromBody(kSheetRecordType, bytes); }

  std::string SheetNo() const { return LoadFixed(&bytes[kSheetNo], kSheetNoSize); }
  // SheetNo without a copy: valid while the body is.
  std::string_view SheetNoView() const {
    return {reinterpret_cast<const char*>(&bytes[kSheetNo]), size_t(kSheetNoSize)};
  }
  void SetSheetNo(std::string_view v) { StoreFixed(&bytes[kSheetNo], kSheetNoSize, v); }
  uint16_t RevNo() const { return LoadWord(&bytes[kRevNo]); }
  void SetRevNo(uint16_t v) { StoreWord(&bytes[kRevNo], v); }
  uint8_t SheetSeq() const { return bytes[kSheetSeq]; }
  void SetSheetSeq(uint8_t v) { bytes[kSheetSeq] = v; }
  uint16_t UpdDate() const { return LoadWord(&bytes[kUpdDate]); }
  void SetUpdDate(uint16_t v) { StoreWord(&bytes[kUpdDate], v); }
  uint16_t FilingDate() const { return LoadWord(&bytes[kFilingDate]); }
  void SetFilingDate(uint16_t v) { StoreWord(&bytes[kFilingDate], v); }
  uint8_t BlockCount() const { return bytes[kBlockCount]; }
  void SetBlockCount(uint8_t v) { bytes[kBlockCount] = v; }
  uint8_t SheetType() const { return bytes[kSheetType]; }
  void SetSheetType(uint8_t v) { bytes[kSheetType] = v; }
  char Orientation() const { return static_cast<char>(bytes[kOrientation]); }
  void SetOrientation(char v) { bytes[kOrientation] = static_cast<uint8_t>(v); }
  bool IsPortrait() const { return bytes[kOrientation] == 'P'; }  // anything else is landscape
  uint8_t Pitch() const { return bytes[kPitch]; }
  void SetPitch(uint8_t v) { bytes[kPitch] = v; }
  uint8_t BlockIndex() const { return bytes[kBlockIndex]; }
  void SetBlockIndex(uint8_t v) { bytes[kBlockIndex] = v; }
  char LinesPerInch() const { return static_cast<char>(bytes[kLinesPerInch]); }
  void SetLinesPerInch(char v) { bytes[kLinesPerInch] = static_cast<uint8_t>(v); }
  std::string RangeFrom() const { return LoadFixed(&bytes[kRangeFrom], kSheetNoSize); }
  void SetRangeFrom(std::string_view v) { StoreFixed(&bytes[kRangeFrom], kSheetNoSize, v); }
  std::string RangeTo() const { return LoadFixed(&bytes[kRangeTo], kSheetNoSize); }
  void SetRangeTo(std::string_view v) { StoreFixed(&bytes[kRangeTo], kSheetNoSize, v); }
  int32_t TextPos() const { return LoadInt32(&bytes[kTextPos]); }
  void SetTextPos(int32_t v) { StoreInt32(&bytes[kTextPos], v); }
  int32_t IssuerRecord() const { return LoadInt32(&bytes[kIssuerRecord]); }
  void SetIssuerRecord(int32_t v) { StoreInt32(&bytes[kIssuerRecord], v); }
  int32_t DocketRecord() const { return LoadInt32(&bytes[kDocketRecord]); }
  void SetDocketRecord(int32_t v) { StoreInt32(&bytes[kDocketRecord], v); }
  uint8_t Status() const { return bytes[kStatus]; }
  void SetStatus(uint8_t v) { bytes[kStatus] = v; }
  uint8_t OrderType() const { return bytes[kOrderType]; }
  void SetOrderType(uint8_t v) { bytes[kOrderType] = v; }
  Cite OrderCite() const { return Cite::Load(&bytes[kOrderCite]); }
  void SetOrderCite(const Cite& c) { c.Store(&bytes[kOrderCite]); }
  uint8_t Refund() const { return bytes[kRefund]; }
  void SetRefund(uint8_t v) { bytes[kRefund] = v; }
};

// The body of a docket record (type 6), as a docket entry keeps it in memory.
struct DocketBody {
  // Body offsets (record offset - 1).
  static constexpr int kIssueDate = 0;
  static constexpr int kEffectiveDate = 2;
  static constexpr int kOrderDate = 4;
  static constexpr int kComplianceDate = 6;
  static constexpr int kDocket = 8;
  static constexpr int kComplianceDkt = 28;
  static constexpr int kDocketWidth = 20;  // both docket fields
  static constexpr int kComplianceCite = 48;

  HdrBody bytes{};  // the 57 body bytes as stored

  DocketBody() = default;
  explicit DocketBody(const HdrBody& b) : bytes(b) {}
  static DocketBody FromRecord(const HdrRecord& r) { return DocketBody(r.Body()); }
  HdrRecord ToRecord() const { return HdrRecord::FromBody(kDocketRecordType, bytes); }

  uint16_t IssueDate() const { return LoadWord(&bytes[kIssueDate]); }
  void SetIssueDate(uint16_t v) { StoreWord(&bytes[kIssueDate], v); }
  uint16_t EffectiveDate() const { return LoadWord(&bytes[kEffectiveDate]); }
  void SetEffectiveDate(uint16_t v) { StoreWord(&bytes[kEffectiveDate], v); }
  uint16_t OrderDate() const { return LoadWord(&bytes[kOrderDate]); }
  void SetOrderDate(uint16_t v) { StoreWord(&bytes[kOrderDate], v); }
  uint16_t ComplianceDate() const { return LoadWord(&bytes[kComplianceDate]); }
  void SetComplianceDate(uint16_t v) { StoreWord(&bytes[kComplianceDate], v); }
  // The docket field up to its first NUL (not trimmed; DocketText gives the display form).
  std::string Docket() const { return LoadFixedToNul(&bytes[kDocket], kDocketWidth); }
  void SetDocket(std::string_view v) { StoreFixed(&bytes[kDocket], kDocketWidth, v); }
  // All 20 characters of the compliance docket, as stored.
  std::string ComplianceDkt() const { return LoadFixed(&bytes[kComplianceDkt], kDocketWidth); }
  void SetComplianceDkt(std::string_view v) { StoreFixed(&bytes[kComplianceDkt], kDocketWidth, v); }
  // True when the compliance docket holds anything but spaces and NULs.
  bool HasComplianceDkt() const;
  Cite ComplianceCite() const { return Cite::Load(&bytes[kComplianceCite]); }
  void SetComplianceCite(const Cite& c) { c.Store(&bytes[kComplianceCite]); }
};

// Applied when a docket record is read into memory: with a compliance docket present, a
// ComplianceCite whose year byte lies outside 90..98 gets page -1 (it counts as no cite). Returns
// true when it changed the body.
bool ApplyComplianceCiteRule(DocketBody& body);

}  // namespace korva
