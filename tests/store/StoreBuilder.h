// Builds small tariff stores byte by byte for tests: PRIME entries, HDR records and DBF text in the
// store's block layout, written as the three files of either kind into a directory. Nothing here
// goes through the store object or the text writer, so a test can build exactly the bytes it
// wants, damaged ones included (a chain that loops, a pointer past the end, a bad chunk).
//
// Header-only, so every test program can use it.
//
//   StoreBuilder b;                                   // plain kind
//   auto text = b.AddText({"Original Sheet No. 1", "Some text"});
//   SheetSpec s; s.sheetNo = "       1"; s.SetText(text);
//   b.AddSimpleVolume(PrimeSpec{}, "ZELD Gas Tariff", {s});
//   b.WriteTo(dir);                                   // PRIME, TARHDR, TARDBF in dir
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "dcl/Dcl.h"
#include "store/Records.h"
#include "store/TextWriter.h"  // TextLocation

namespace korva::test {

// A PRIME volume entry.
struct PrimeSpec {
  std::string companyName = "Test Pipeline Company";
  std::string companyCode = "000001";
  std::string volId = "1";
  uint8_t volRevNo = 0;
  uint16_t sheetCount = 0;
  int32_t firstRecord = -1;
  std::string lowSheetNo = kBlankSheetNo;
  std::string highSheetNo = kBlankSheetNo;
  char volumeKind = 'C';

  PrimeEntry Entry() const {
    PrimeEntry e;
    e.SetSheetCount(sheetCount);
    e.SetFirstRecord(firstRecord);
    e.SetVolID(volId);
    e.SetVolRevNo(volRevNo);
    e.SetCompanyCode(companyCode);
    e.SetLowSheetNo(lowSheetNo);
    e.SetHighSheetNo(highSheetNo);
    e.SetVolumeKind(volumeKind);
    e.SetReserved33(0);
    e.SetCompanyName(companyName);
    return e;
  }
};

// A sheet record (type 1).
struct SheetSpec {
  std::string sheetNo = "       1";
  uint16_t revNo = 0;
  uint8_t sheetSeq = 0;
  uint16_t updDate = 0;
  uint16_t filingDate = 0;
  uint8_t blockCount = 1;
  uint8_t sheetType = 3;
  char orientation = 'P';
  uint8_t pitch = 1;
  uint8_t blockIndex = 0;
  char linesPerInch = '6';
  std::string rangeFrom = kBlankSheetNo;
  std::string rangeTo = kBlankSheetNo;
  int32_t textPos = 0;
  int32_t issuerRecord = -1;
  int32_t docketRecord = -1;
  uint8_t status = 3;  // Effective
  uint8_t orderType = 0;
  Cite orderCite = Cite::None();
  uint8_t refund = 0;

  void SetText(const TextLocation& t) {
    textPos = t.TextPos;
    blockIndex = t.BlockIndex;
    blockCount = t.BlockCount;
  }

  SheetBody Body() const {
    SheetBody b;
    b.SetSheetNo(sheetNo);
    b.SetRevNo(revNo);
    b.SetSheetSeq(sheetSeq);
    b.SetUpdDate(updDate);
    b.SetFilingDate(filingDate);
    b.SetBlockCount(blockCount);
    b.SetSheetType(sheetType);
    b.SetOrientation(orientation);
    b.SetPitch(pitch);
    b.SetBlockIndex(blockIndex);
    b.SetLinesPerInch(linesPerInch);
    b.SetRangeFrom(rangeFrom);
    b.SetRangeTo(rangeTo);
    b.SetTextPos(textPos);
    b.SetIssuerRecord(issuerRecord);
    b.SetDocketRecord(docketRecord);
    b.SetStatus(status);
    b.SetOrderType(orderType);
    b.SetOrderCite(orderCite);
    b.SetRefund(refund);
    return b;
  }
};

// A docket record (type 6).
struct DocketSpec {
  uint16_t issueDate = 0;
  uint16_t effectiveDate = 0;
  uint16_t orderDate = 0;
  uint16_t complianceDate = 0;
  std::string docket = "RP95-12-000";
  std::string complianceDkt = std::string(20, ' ');
  Cite complianceCite = Cite::None();

  DocketBody Body() const {
    DocketBody b;
    b.SetIssueDate(issueDate);
    b.SetEffectiveDate(effectiveDate);
    b.SetOrderDate(orderDate);
    b.SetComplianceDate(complianceDate);
    b.SetDocket(docket);
    b.SetComplianceDkt(complianceDkt);
    b.SetComplianceCite(complianceCite);
    return b;
  }
};

// A packed date: (year - 1950) * 512 + month * 32 + day.
inline uint16_t Packed(int year, int month, int day) {
  return static_cast<uint16_t>((year - 1950) * 512 + month * 32 + day);
}

class StoreBuilder {
 public:
  explicit StoreBuilder(bool compressed = false) : compressed_(compressed) {}

  bool Compressed() const { return compressed_; }
  static std::string PrimeName(bool compressed) { return compressed ? kZPrimeFileName : kPrimeFileName; }
  static std::string HdrName(bool compressed) { return compressed ? kZipHdrFileName : kTarHdrFileName; }
  static std::string DbfName(bool compressed) { return compressed ? kZipDbfFileName : kTarDbfFileName; }

  // ---- HDR records; each answers the record number it was given ----

  int32_t AddRecord(const HdrRecord& r) {
    hdr_.push_back(r);
    return static_cast<int32_t>(hdr_.size() - 1);
  }
  int32_t AddVolumeRecord(const std::string& companyCode, const std::string& volIdText,
                          const std::string& volRevText, const std::string& volumeName) {
    VolumeRecord v;
    v.SetCompanyCode(companyCode);
    v.SetVolIDText(volIdText);
    v.SetVolRevText(volRevText);
    v.SetVolumeName(volumeName);
    return AddRecord(v);
  }
  int32_t AddSheet(const SheetSpec& s) { return AddRecord(s.Body().ToRecord()); }
  int32_t AddIssuer(const std::string& issuer) {
    IssuerRecord r;
    r.SetIssuer(issuer);
    return AddRecord(r);
  }
  int32_t AddDocket(const DocketSpec& d) { return AddRecord(d.Body().ToRecord()); }
  int32_t AddEnd(int32_t volumeStartRef = 0) {
    EndRecord e;
    e.SetVolumeStartRef(volumeStartRef);
    return AddRecord(e);
  }
  int32_t AddContinuation(int32_t continueAt) {
    ContinuationRecord c;
    c.SetContinueAt(continueAt);
    return AddRecord(c);
  }
  // A record of any type byte with a zero body (types 2, 3, 4, 7, or junk such as 0xEE).
  int32_t AddTyped(uint8_t type) {
    HdrRecord r;
    r.SetType(type);
    return AddRecord(r);
  }
  HdrRecord& Record(int32_t n) { return hdr_.at(static_cast<size_t>(n)); }
  int32_t HdrCount() const { return static_cast<int32_t>(hdr_.size()); }

  // ---- PRIME entries; each answers its record index ----

  size_t AddPrime(const PrimeSpec& p) { return AddPrimeEntry(p.Entry()); }
  size_t AddPrimeEntry(const PrimeEntry& e) {
    prime_.push_back(e);
    return prime_.size() - 1;
  }
  PrimeEntry& Prime(size_t i) { return prime_.at(i); }
  size_t PrimeCount() const { return prime_.size(); }

  // A whole volume: volume record, the sheets (with their text already placed, see AddText), then
  // EndVolume. Answers the PRIME index.
  size_t AddSimpleVolume(PrimeSpec p, const std::string& volumeName,
                         const std::vector<SheetSpec>& sheets) {
    const int32_t first = AddVolumeRecord(p.companyCode, p.volId, std::to_string(p.volRevNo), volumeName);
    for (const auto& s : sheets) AddSheet(s);
    return EndVolume(std::move(p), first, sheets);
  }

  // Ends the volume whose volume record is first and whose sheets were added (in that order): an
  // end record pointing back at endRef, then the PRIME entry with FirstRecord, SheetCount (sheets
  // not Deleted) and the lowest / highest sheet numbers filled in unless the caller set them.
  // Answers the PRIME index.
  size_t EndVolume(PrimeSpec p, int32_t first, const std::vector<SheetSpec>& sheets, int32_t endRef = 0) {
    AddEnd(endRef);
    p.firstRecord = first;
    if (p.sheetCount == 0)
      p.sheetCount = static_cast<uint16_t>(
          std::count_if(sheets.begin(), sheets.end(), [](const SheetSpec& s) { return s.status != 5; }));
    if (!sheets.empty() && p.lowSheetNo == kBlankSheetNo) p.lowSheetNo = sheets.front().sheetNo;
    if (!sheets.empty() && p.highSheetNo == kBlankSheetNo) p.highSheetNo = sheets.back().sheetNo;
    return AddPrime(p);
  }

  // ---- DBF text ----

  // Places one sheet's text in the store's block layout: lines as length-prefixed strings running
  // across blocks, never a length byte at byte 255 (a line that would leave one there gets a
  // trailing space), the closing line CR FF with its filler, and the end marker 0x0C at byte 255
  // of the last block. Plain kind: the blocks are appended to the DBF file. Compressed kind: the
  // blocks go into the open chunk (a new chunk when they do not fit); EndChunk or WriteTo writes
  // it. Lines longer than 255 characters are cut.
  TextLocation AddText(const std::vector<std::string>& lines) {
    std::vector<uint8_t> blocks = LayOut(lines);
    size_t count = blocks.size() / kBlockSize;
    TextLocation loc;
    loc.BlockCount = static_cast<uint8_t>(std::min<size_t>(count, 255));
    if (!compressed_) {
      loc.TextPos = static_cast<int32_t>(dbf_.size() / kBlockSize);
      dbf_.insert(dbf_.end(), blocks.begin(), blocks.end());
      return loc;
    }
    if (chunk_.size() / kBlockSize + count > static_cast<size_t>(kMaxChunkBlocks)) EndChunk();
    loc.TextPos = static_cast<int32_t>(dbf_.size());
    loc.BlockIndex = static_cast<uint8_t>(chunk_.size() / kBlockSize);
    chunk_.insert(chunk_.end(), blocks.begin(), blocks.end());
    return loc;
  }
  // Compressed kind: implodes the open chunk (ASCII, 4096) and appends it with its length word.
  void EndChunk() {
    if (chunk_.empty()) return;
    std::vector<uint8_t> packed;
    if (ImplodeBuffer(chunk_.data(), chunk_.size(), packed) != kDclOk)
      throw std::runtime_error("StoreBuilder: implode failed");
    uint16_t len = static_cast<uint16_t>(packed.size() + 2);
    dbf_.push_back(static_cast<uint8_t>(len));
    dbf_.push_back(static_cast<uint8_t>(len >> 8));
    dbf_.insert(dbf_.end(), packed.begin(), packed.end());
    chunk_.clear();
  }
  // The DBF bytes written so far (open chunk not included); tests may damage them.
  std::vector<uint8_t>& Dbf() { return dbf_; }

  // The block layout of one sheet's text, as AddText places it.
  static std::vector<uint8_t> LayOut(const std::vector<std::string>& lines) {
    std::vector<uint8_t> out;
    auto put = [&](uint8_t b) { out.push_back(b); };
    for (std::string line : lines) {
      if (line.size() > 255) line.resize(255);
      size_t p = out.size() % kBlockSize;
      if (p + line.size() + 1 == kBlockSize - 1 && line.size() < 255) line += ' ';
      put(static_cast<uint8_t>(line.size()));
      for (char c : line) put(static_cast<uint8_t>(c));
    }
    size_t p = out.size() % kBlockSize;
    if (p <= 250) {
      put(2), put(0x0D), put(0x0C);
      put(static_cast<uint8_t>(250 - p));
      for (size_t i = 0; i < 250 - p; ++i) put(' ');
    } else if (p == 251 || p == 252) {
      put(2), put(0x0D), put(0x0C);
    } else if (p == 253) {
      put(1), put(0x0C);
    }
    while (out.size() % kBlockSize != kBlockSize - 1) put(' ');
    put(kEndMarker);
    return out;
  }

  // ---- files ----

  // Writes the PRIME, HDR and DBF files of the builder's kind into the native directory dir
  // (which must exist); the open chunk is written first.
  void WriteTo(const std::string& dir) {
    EndChunk();
    std::string d = dir.empty() || dir.back() == '/' ? dir : dir + "/";
    std::vector<uint8_t> prime;
    for (const auto& e : prime_) prime.insert(prime.end(), e.bytes.begin(), e.bytes.end());
    std::vector<uint8_t> hdr;
    for (const auto& r : hdr_) hdr.insert(hdr.end(), r.bytes.begin(), r.bytes.end());
    WriteFile(d + PrimeName(compressed_), prime);
    WriteFile(d + HdrName(compressed_), hdr);
    WriteFile(d + DbfName(compressed_), dbf_);
  }

  static void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) throw std::runtime_error("StoreBuilder: cannot write " + path);
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
      std::fclose(f);
      throw std::runtime_error("StoreBuilder: short write " + path);
    }
    std::fclose(f);
  }
  static std::vector<uint8_t> ReadFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) throw std::runtime_error("StoreBuilder: cannot read " + path);
    uint8_t buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
    std::fclose(f);
    return bytes;
  }

 private:
  bool compressed_;
  std::vector<PrimeEntry> prime_;
  std::vector<HdrRecord> hdr_;
  std::vector<uint8_t> dbf_;
  std::vector<uint8_t> chunk_;  // compressed kind: blocks of the chunk being built
};

}  // namespace korva::test
