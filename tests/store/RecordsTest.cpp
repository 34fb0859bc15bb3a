/*
 * Pins down the byte layout of the stored records by writing fields through their setters and
 * comparing the raw bytes. Tables of FieldCase feed ExpectFieldBytes, which checks the written
 * bytes and that the rest of the record stays as it was. PrimeEntry is checked in its own bytes,
 * while SheetBody and DocketBody are first turned into records with ToRecord. Later tests cover
 * the typed records, the low-level string and cite encodings, the compliance cite rule and the
 * code-to-name tables. Each test builds its own data, so they can run in any order.
 */
#include "store/Records.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "store/Codes.h"

namespace korva {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }
// Takes the first run by value so it can be extended and returned; used to put a length byte in
// front of its text.
Bytes Cat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Does no bounds check: offset + size must not exceed N, or the iterators run past the array.
template <size_t N>
Bytes Slice(const std::array<uint8_t, N>& bytes, size_t offset, size_t size) {
  return Bytes(bytes.begin() + offset, bytes.begin() + offset + size);
}

// One field written into a fresh record and the bytes expected at its offset.
template <typename R>
struct FieldCase {
  const char* field;
  std::function<void(R&)> write;
  // Counted from the start of the array that bytesOf returns, so for a body it is the offset in
  // the record, not in the body.
  size_t offset;
  // Its size also sets how many bytes count as the field; a change in any byte beyond it fails the
  // case.
  Bytes expected;
};

// Callers must name R and N explicitly, because neither can be deduced from a lambda passed as the
// std::function.
template <typename R, size_t N>
void ExpectFieldBytes(const std::vector<FieldCase<R>>& cases,
                      std::function<const std::array<uint8_t, N>(const R&)> bytesOf) {
  for (const auto& c : cases) {
    R r;
    // The snapshot comes from an untouched record instead of assuming zeros, since a fresh record
    // may hold nonzero bytes such as its type.
    const auto before = bytesOf(r);
    c.write(r);
    const auto after = bytesOf(r);
    EXPECT_EQ(Slice(after, c.offset, c.expected.size()), c.expected) << c.field;
    // Nothing outside the field changes.
    for (size_t i = 0; i < N; ++i) {
      if (i < c.offset || i >= c.offset + c.expected.size()) {
        EXPECT_EQ(after[i], before[i]) << c.field << " touched byte " << i;
      }
    }
  }
}

// Multi-byte numbers are stored low byte first, so 0x1234 becomes 34 12. VolID and CompanyName
// carry a length byte, while the company code and sheet numbers are padded with blanks. Each
// offset is the previous one plus that field's width: FirstRecord at 2 takes 4 bytes, so VolID
// starts at 6, and its 3 bytes put VolRevNo at 9.
TEST(PrimeEntryTest, FieldsLandAtTheirOffsets) {
  const std::vector<FieldCase<PrimeEntry>> cases = {
      {"SheetCount", [](PrimeEntry& e) { e.SetSheetCount(0x1234); }, 0, {0x34, 0x12}},
      {"FirstRecord", [](PrimeEntry& e) { e.SetFirstRecord(-1); }, 2, {0xFF, 0xFF, 0xFF, 0xFF}},
      {"VolID", [](PrimeEntry& e) { e.SetVolID("1A"); }, 6, {2, '1', 'A'}},
      {"VolRevNo", [](PrimeEntry& e) { e.SetVolRevNo(7); }, 9, {7}},
      {"CompanyCode", [](PrimeEntry& e) { e.SetCompanyCode("123"); }, 10, Text("123   ")},
      {"LowSheetNo", [](PrimeEntry& e) { e.SetLowSheetNo("  12A"); }, 16, Text("  12A   ")},
      {"HighSheetNo", [](PrimeEntry& e) { e.SetHighSheetNo("999"); }, 24, Text("999     ")},
      {"VolumeKind", [](PrimeEntry& e) { e.SetVolumeKind('C'); }, 32, {'C'}},
      {"Reserved33", [](PrimeEntry& e) { e.SetReserved33(9); }, 33, {9}},
      {"Reserved34", [](PrimeEntry& e) { e.SetReserved34({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}); },
       34, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
      {"CompanyName", [](PrimeEntry& e) { e.SetCompanyName("Acme Gas"); }, 45,
       Cat({8}, Text("Acme Gas"))},
  };
  ExpectFieldBytes<PrimeEntry, kPrimeRecordSize>(cases, [](const PrimeEntry& e) { return e.bytes; });
}

// Sets the fields before reading any, so a setter that spills into a neighbour shows up. The
// values sit at the edges: the largest counts, a 45-character name, and sheet numbers whose
// leading and trailing blanks must survive the read.
TEST(PrimeEntryTest, AllFieldsReadBackTogether) {
  PrimeEntry e;
  e.SetSheetCount(65535);
  e.SetFirstRecord(-1);
  e.SetVolID("1A");
  e.SetVolRevNo(255);
  e.SetCompanyCode("004711");
  e.SetLowSheetNo("       1");
  e.SetHighSheetNo("  101.1 ");
  e.SetVolumeKind('C');
  e.SetCompanyName(std::string(45, 'N'));
  EXPECT_EQ(e.SheetCount(), 65535);
  EXPECT_EQ(e.FirstRecord(), -1);
  EXPECT_EQ(e.VolID(), "1A");
  EXPECT_EQ(e.VolRevNo(), 255);
  EXPECT_EQ(e.CompanyCode(), "004711");
  EXPECT_EQ(e.LowSheetNo(), "       1");
  EXPECT_EQ(e.HighSheetNo(), "  101.1 ");
  EXPECT_EQ(e.VolumeKind(), 'C');
  EXPECT_EQ(e.CompanyName(), std::string(45, 'N'));
}

// Pitch is stored as a number but LinesPerInch as a character, '8' and not 8. A cite takes five
// bytes with its page as a signed 16-bit value in the third and fourth: page -2 gives FE FF at 54,
// the year follows at 56, and Refund starts at 57.
TEST(SheetBodyTest, FieldsLandAtTheirRecordOffsets) {
  // Written through the body, checked in the record: body offset = record offset - 1.
  const std::vector<FieldCase<SheetBody>> cases = {
      {"SheetNo", [](SheetBody& s) { s.SetSheetNo("12A"); }, 1, Text("12A     ")},
      {"RevNo", [](SheetBody& s) { s.SetRevNo(0x0102); }, 9, {0x02, 0x01}},
      {"SheetSeq", [](SheetBody& s) { s.SetSheetSeq(99); }, 11, {99}},
      {"UpdDate", [](SheetBody& s) { s.SetUpdDate(0xABCD); }, 12, {0xCD, 0xAB}},
      {"FilingDate", [](SheetBody& s) { s.SetFilingDate(0x0A0B); }, 14, {0x0B, 0x0A}},
      {"BlockCount", [](SheetBody& s) { s.SetBlockCount(3); }, 16, {3}},
      {"SheetType", [](SheetBody& s) { s.SetSheetType(10); }, 17, {10}},
      {"Orientation", [](SheetBody& s) { s.SetOrientation('L'); }, 18, {'L'}},
      {"Pitch", [](SheetBody& s) { s.SetPitch(4); }, 19, {4}},
      {"BlockIndex", [](SheetBody& s) { s.SetBlockIndex(99); }, 20, {99}},
      {"LinesPerInch", [](SheetBody& s) { s.SetLinesPerInch('8'); }, 21, {'8'}},
      {"RangeFrom", [](SheetBody& s) { s.SetRangeFrom("1"); }, 22, Text("1       ")},
      {"RangeTo", [](SheetBody& s) { s.SetRangeTo("9"); }, 30, Text("9       ")},
      {"TextPos", [](SheetBody& s) { s.SetTextPos(0x01020304); }, 38, {4, 3, 2, 1}},
      {"IssuerRecord", [](SheetBody& s) { s.SetIssuerRecord(-1); }, 42, {0xFF, 0xFF, 0xFF, 0xFF}},
      {"DocketRecord", [](SheetBody& s) { s.SetDocketRecord(258); }, 46, {2, 1, 0, 0}},
      {"Status", [](SheetBody& s) { s.SetStatus(kStatusDeleted); }, 50, {5}},
      {"OrderType", [](SheetBody& s) { s.SetOrderType(kOrderTypeCommFormal); }, 51, {5}},
      {"OrderCite", [](SheetBody& s) { s.SetOrderCite(Cite{61, 62, -2, 92}); }, 52,
       {61, 62, 0xFE, 0xFF, 92}},
      {"Refund", [](SheetBody& s) { s.SetRefund(1); }, 57, {1}},
  };
  ExpectFieldBytes<SheetBody, kHdrRecordSize>(cases,
                                              [](const SheetBody& s) { return s.ToRecord().bytes; });
  // The type is not part of the body; ToRecord supplies it, even for a body with nothing set.
  EXPECT_EQ(SheetBody().ToRecord().Type(), kSheetRecordType);
}

// Both docket numbers are 20 bytes wide, so the 11 characters of RP95-12-000 are followed by 9
// blanks and the next field starts at 9 + 20 = 29. Page 300 is 0x012C and is stored as 2C 01.
TEST(DocketBodyTest, FieldsLandAtTheirRecordOffsets) {
  const std::vector<FieldCase<DocketBody>> cases = {
      {"IssueDate", [](DocketBody& d) { d.SetIssueDate(0x1122); }, 1, {0x22, 0x11}},
      {"EffectiveDate", [](DocketBody& d) { d.SetEffectiveDate(0x3344); }, 3, {0x44, 0x33}},
      {"OrderDate", [](DocketBody& d) { d.SetOrderDate(0x5566); }, 5, {0x66, 0x55}},
      {"ComplianceDate", [](DocketBody& d) { d.SetComplianceDate(0x7788); }, 7, {0x88, 0x77}},
      {"Docket", [](DocketBody& d) { d.SetDocket("RP95-12-000"); }, 9,
       Text("RP95-12-000         ")},
      {"ComplianceDkt", [](DocketBody& d) { d.SetComplianceDkt("TM96-1-000"); }, 29,
       Text("TM96-1-000          ")},
      {"ComplianceCite", [](DocketBody& d) { d.SetComplianceCite(Cite{1, 2, 300, 95}); }, 49,
       {1, 2, 0x2C, 0x01, 95}},
  };
  ExpectFieldBytes<DocketBody, kHdrRecordSize>(
      cases, [](const DocketBody& d) { return d.ToRecord().bytes; });
  EXPECT_EQ(DocketBody().ToRecord().Type(), kDocketRecordType);
}

TEST(HdrRecordTest, TypedRecordsLayOutTheirFields) {
  VolumeRecord v;
  v.SetCompanyCode("000042");
  v.SetVolIDText("1");
  v.SetVolRevText("002");
  v.SetVolumeName("Pro Forma Volume");
  EXPECT_EQ(v.Type(), kVolumeRecordType);
  EXPECT_EQ(Slice(v.bytes, 1, 6), Text("000042"));
  EXPECT_EQ(Slice(v.bytes, 7, 4), Text("1   "));
  EXPECT_EQ(Slice(v.bytes, 11, 3), Text("002"));
  // 17 bytes are one length byte plus the 16 characters of the name.
  EXPECT_EQ(Slice(v.bytes, 14, 17), Cat({16}, Text("Pro Forma Volume")));

  IssuerRecord i;
  i.SetIssuer("J. Doe, Vice President");
  EXPECT_EQ(i.Type(), kIssuerRecordType);
  EXPECT_EQ(Slice(i.bytes, 1, 23), Cat({22}, Text("J. Doe, Vice President")));

  EndRecord e;
  e.SetVolumeStartRef(17);
  e.CopyVolumeFields(v);
  EXPECT_EQ(e.Type(), kEndRecordType);
  EXPECT_EQ(Slice(e.bytes, 1, 4), Bytes({17, 0, 0, 0}));
  // CopyVolumeFields takes the volume record from byte 7 on, which leaves out the company code at
  // 1 to 6. The copy lands at 5, right after the four-byte start reference.
  EXPECT_EQ(Slice(e.bytes, 5, 48), Slice(v.bytes, 7, 48));
  EXPECT_EQ(Slice(e.bytes, 53, 5), Bytes(5, 0));

  // Turning the end record into a continuation keeps everything after ContinueAt.
  const ContinuationRecord c = ContinuationRecord::FromEnd(e, 1000);
  EXPECT_EQ(c.Type(), kContinuationRecordType);
  EXPECT_EQ(c.ContinueAt(), 1000);
  // The four bytes that held the volume start reference 17 now hold the continuation position;
  // 1000 is 0x3E8, stored as E8 03.
  EXPECT_EQ(Slice(c.bytes, 1, 4), Bytes({0xE8, 0x03, 0, 0}));
  EXPECT_EQ(Slice(c.bytes, 5, 53), Slice(e.bytes, 5, 53));

  // A typed record read back from plain HdrRecord bytes sees the same fields.
  const HdrRecord stored = v;
  EXPECT_EQ(VolumeRecord(stored).VolumeName(), "Pro Forma Volume");
  // A volume's body is relabelled as a sheet on purpose: FromBody and FromRecord must carry the
  // bytes through unchanged, whatever they mean.
  EXPECT_EQ(SheetBody::FromRecord(HdrRecord::FromBody(kSheetRecordType, stored.Body())).bytes,
            stored.Body());
}

TEST(FieldEncodingTest, ShortStringsStayInsideTheirField) {
  // A damaged length byte above the capacity is read as the capacity.
  std::array<uint8_t, 6> field = {200, 'A', 'B', 'C', 'D', 'E'};
  EXPECT_EQ(LoadShortString(field.data(), 2), "AB");
  EXPECT_EQ(LoadShortString(field.data(), 5), "ABCDE");

  // Writing cuts to the capacity and clears the unused bytes.
  std::array<uint8_t, 6> out;
  // The 0xEE filler exposes a write past the field: capacity 4 plus the length byte covers five
  // bytes, so the sixth must keep its filler.
  out.fill(0xEE);
  StoreShortString(out.data(), 4, "ABCDEFG");
  EXPECT_EQ(out, (std::array<uint8_t, 6>{4, 'A', 'B', 'C', 'D', 0xEE}));
  // Stored over the longer text, so the zeros prove that B, C and D were cleared and not merely
  // hidden by the shorter length.
  StoreShortString(out.data(), 4, "X");
  EXPECT_EQ(out, (std::array<uint8_t, 6>{1, 'X', 0, 0, 0, 0xEE}));

  // The same limit must hold through a record's getter: a length of 255 in VolID reads as its
  // capacity of 2 and does not run on into VolRevNo.
  PrimeEntry e;
  e.bytes[PrimeEntry::kVolID] = 255;
  e.bytes[PrimeEntry::kVolID + 1] = '7';
  e.bytes[PrimeEntry::kVolID + 2] = 'B';
  EXPECT_EQ(e.VolID(), "7B");
}

TEST(FieldEncodingTest, FixedFieldsCutPadAndStopAtNulOnlyWhenAsked) {
  std::array<uint8_t, 4> f;
  f.fill(0xEE);
  StoreFixed(f.data(), 3, "ABCDE");
  EXPECT_EQ(f, (std::array<uint8_t, 4>{'A', 'B', 'C', 0xEE}));
  // An empty text still overwrites the field, turning the old ABC into blanks, and LoadFixed
  // returns those blanks untrimmed.
  StoreFixed(f.data(), 3, "");
  EXPECT_EQ(LoadFixed(f.data(), 3), "   ");

  DocketBody d;
  // The explicit length 8 keeps the NUL and XYZ in the string; without it the constructor would
  // stop at the NUL and the case would test nothing.
  d.SetDocket(std::string("CP90\0XYZ", 8));
  EXPECT_EQ(d.Docket(), "CP90");
  d.SetDocket(std::string(25, 'Q'));
  EXPECT_EQ(d.Docket(), std::string(20, 'Q'));
}

TEST(FieldEncodingTest, CitesRoundTripAndNoneIsNegativePage) {
  std::array<uint8_t, kCiteSize> b{};
  // The lowest 16-bit page checks the sign handling: -32768 is 0x8000, stored as 00 80.
  const Cite c{255, 0, -32768, 99};
  c.Store(b.data());
  EXPECT_EQ(b, (std::array<uint8_t, kCiteSize>{255, 0, 0x00, 0x80, 99}));
  EXPECT_EQ(Cite::Load(b.data()), c);
  EXPECT_TRUE(Cite::None().IsNone());
  EXPECT_EQ(Cite::None(), (Cite{0, 0, -1, 0}));
  // A default Cite is a real cite as far as IsNone goes, so absence has to be expressed with
  // None().
  EXPECT_FALSE(Cite().IsNone());
}

TEST(ComplianceCiteRuleTest, YearOutsideNinetiesMeansNoCiteWhenCompliancePresent) {
  struct Case {
    std::string complianceDkt;
    uint8_t year;
    bool cleared;
  };
  // Years 90 to 98 are kept, while 99 is cleared just like 89 and 0. An empty docket, or one made
  // of 20 NULs, counts as absent, and then the cite stays whatever its year.
  const Case cases[] = {
      {"RP95-12-000", 89, true},  {"RP95-12-000", 90, false}, {"RP95-12-000", 98, false},
      {"RP95-12-000", 99, true},  {"RP95-12-000", 0, true},   {"", 89, false},
      {std::string(20, '\0'), 99, false},
  };
  for (const auto& c : cases) {
    DocketBody d;
    d.SetComplianceDkt(c.complianceDkt);
    d.SetComplianceCite(Cite{61, 61, 7, c.year});
    const bool changed = ApplyComplianceCiteRule(d);
    EXPECT_EQ(changed, c.cleared) << c.complianceDkt << " year " << int(c.year);
    // IsNone must go by the page, because a cleared cite keeps its other bytes and so differs from
    // Cite::None().
    EXPECT_EQ(d.ComplianceCite().IsNone(), c.cleared) << c.complianceDkt << " year " << int(c.year);
    if (c.cleared) {
      // Only the page changes; the other cite bytes stay as read.
      EXPECT_EQ(d.ComplianceCite(), (Cite{61, 61, -1, c.year}));
    }
  }
}

// Status and order type codes start at 0, sheet types at 1, so 0 is a bad code just for sheet
// types. Order type 0 has the name ***, which is different from the empty string a code out of
// range gives.
TEST(CodesTest, NamesAndOutOfRangeCodes) {
  EXPECT_EQ(StatusName(0), "Superseded");
  EXPECT_EQ(StatusName(3), "Effective");
  EXPECT_EQ(StatusName(6), "Withdrawn");
  EXPECT_EQ(SheetTypeName(1), "Table of Contents");
  EXPECT_EQ(SheetTypeName(6), "Form of Service Agreement");
  EXPECT_EQ(SheetTypeName(10), "Reserved");
  EXPECT_EQ(OrderTypeName(0), "***");
  EXPECT_EQ(OrderTypeName(2), "OPR Letter");
  EXPECT_EQ(OrderTypeName(5), "Comm Formal");
  for (int bad : {-1, 7, 255}) EXPECT_EQ(StatusName(bad), "") << bad;
  for (int bad : {-1, 0, 11, 255}) EXPECT_EQ(SheetTypeName(bad), "") << bad;
  for (int bad : {-1, 6, 255}) EXPECT_EQ(OrderTypeName(bad), "") << bad;

  // Codes below 1 act as 1 and codes above 4 act as 4: -3 gives 10 characters per inch and 9 gives
  // 17.
  const std::pair<int, int> pitches[] = {{0, 10}, {1, 10}, {2, 12}, {3, 15}, {4, 17}, {9, 17}, {-3, 10}};
  for (const auto& [code, cpi] : pitches) EXPECT_EQ(PitchCharsPerInch(code), cpi) << code;
  EXPECT_EQ(ClampPitch(0), 1);
  EXPECT_EQ(ClampPitch(9), 4);
}

}  // namespace
}  // namespace korva
