// Sheets and their shared entries: the write rule, entries read from the HDR file, title checks,
// reading a sheet's text, copying it, and header changes written back.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "desk/AppContext.h"
#include "store/Cluster.h"
#include "store/Fields.h"
#include "store/Sheets.h"
#include "store/StoreBuilder.h"
#include "store/TextReader.h"
#include "store/TextWriter.h"
#include "support/TestSupport.h"

namespace korva::test {
namespace {

// Runs sheets and shared entries against real store files: a StoreBuilder lays out the bytes, Open
// writes them to disk and opens them, and the test then works through the one TFileCluster the
// fixture owns. Record reads back through that same store, so the header file has to be open when
// it is called.
class SheetsTest : public ContextTest {
 protected:
  // Writes the builder's store to C:\<name> and opens it (for output: extending it).
  TFileCluster& Open(StoreBuilder& b, bool forOutput, const std::string& name = "STORE") {
    std::filesystem::create_directories(ctx.Native("C:\\" + name));
    // WriteTo needs an existing directory, hence the line above. It also runs before store_ is
    // replaced, so on a second Open under the same name the earlier cluster still exists while its
    // files are overwritten; a test that loops should close the header file first.
    b.WriteTo(ctx.Native("C:\\" + name));
    ctx.App().shell.AddToExisting = forOutput;
    store_ = std::make_unique<TFileCluster>(ctx.App(), b.Compressed());
    // EXPECT and not ASSERT, because ASSERT can only be used in a function returning void. A
    // failed open is recorded and the test goes on with the store as it is.
    EXPECT_TRUE(store_->Open("C:\\" + name + "\\" + StoreBuilder::PrimeName(b.Compressed()), forOutput, TakeExistingStore(ctx.App().shell)));
    return *store_;
  }
  HdrRecord Record(int32_t n) {
    HdrRecord r;
    store_->ReadRecordAt(n, r);
    return r;
  }

  // Owns the cluster behind the reference Open returns; the next Open destroys it, so a reference
  // from an earlier call must not be used after that.
  std::unique_ptr<TFileCluster> store_;
};

// Write answers the record number the entry has in the store. The builder holds no records, so the
// first append gets number 0 and each later count shows whether a write appended.
TEST_F(SheetsTest, EntryIsWrittenOnceUnlessDirty) {
  StoreBuilder b;
  TFileCluster& store = Open(b, true);
  ASSERT_TRUE(store.ReopenHdrForWrite());

  auto issuer = T5Entry::Create(-1, "ann lee, vice president");
  EXPECT_EQ(issuer->Issuer, "Ann Lee, Vice President");
  EXPECT_EQ(issuer->Write(store), 0) << "not stored: appended";
  EXPECT_TRUE(issuer->IsWrittenAndClean());
  EXPECT_EQ(issuer->Write(store), 0);
  EXPECT_EQ(store.RecordCount(), 1) << "stored and clean: nothing written";

  issuer->Issuer = "Bob Ray";
  // Write skips a stored entry that is clean, so a changed field reaches the file only once the
  // entry is marked dirty.
  issuer->MarkDirty();
  EXPECT_EQ(issuer->Write(store), 0);
  EXPECT_EQ(store.RecordCount(), 1) << "stored and dirty: rewritten in place";
  EXPECT_EQ(IssuerRecord(Record(0)).Issuer(), "Bob Ray");

  // A position alone does not make an entry stored: this one carries 5 but was never written here,
  // so it is appended and gets record 1.
  auto elsewhere = T5Entry::Create(5, "Cy Dee");  // a position in another store
  EXPECT_EQ(elsewhere->Write(store), 1);
  EXPECT_EQ(store.RecordCount(), 2);
}

// Entries 0 and 2 have equal bodies, entry 1 differs. Writing entry 0 and sharing its position
// must settle entry 2 without a second record, so a docket used by several entries is stored once.
TEST_F(SheetsTest, AuxListSharesWrittenPositions) {
  StoreBuilder b;
  TFileCluster& store = Open(b, true);
  ASSERT_TRUE(store.ReopenHdrForWrite());
  DocketSpec x, y;
  x.docket = "RP95-1-000";
  y.docket = "RP95-2-000";
  TAuxList<T6Entry> list;
  list.Add(T6Entry::Create(10, x.Body()));
  list.Add(T6Entry::Create(11, y.Body()));
  list.Add(T6Entry::Create(12, x.Body()));

  const int32_t at = list[0]->Write(store);
  list.ShareWritten(0);
  EXPECT_TRUE(list[2]->IsWrittenAndClean());
  EXPECT_EQ(list[2]->Position, at);
  EXPECT_FALSE(list[1]->Stored);

  // Binding gives the position of a record already in the file to the entry with the same body. It
  // takes effect only while that entry is not stored: 42 sticks and the later 43 is ignored.
  // Neither binding nor sharing writes anything, so the record count stays at 1.
  list.BindFromFile(y.Body().ToRecord(), 42);
  EXPECT_EQ(list[1]->Position, 42);
  list.BindFromFile(y.Body().ToRecord(), 43);
  EXPECT_EQ(list[1]->Position, 42) << "already stored";
  EXPECT_EQ(list.IndexOfPosition(42), 1);
  EXPECT_EQ(list.FindMatch(IssuerRecord()), -1);
  EXPECT_EQ(store.RecordCount(), 1);
}

// Lookup goes by object and not by content: likeA has the same position and name as a, yet is not
// found. Adding an object twice keeps both places, so the count is 3, and the first place is the
// one answered.
TEST_F(SheetsTest, AuxListFindsEntriesByIdentity) {
  const auto a = T5Entry::Create(1, "Ann Lee");
  const auto b = T5Entry::Create(2, "Bob Ray");
  const auto likeA = T5Entry::Create(1, "Ann Lee");  // equal to a, another object
  TAuxList<T5Entry> list;
  list.Add(a);
  list.Add(b);
  list.Add(a);  // added twice: found at its first place
  struct Case {
    const T5Entry* entry;
    int index;
  };
  // The raw pointers stay valid after the list is cleared because the shared pointers above still
  // hold the entries.
  const Case cases[] = {{a.get(), 0}, {b.get(), 1}, {likeA.get(), -1}, {nullptr, -1}};
  for (const Case& c : cases) {
    EXPECT_EQ(list.IndexOf(c.entry), c.index) << (c.entry ? c.entry->Issuer : "none");
    EXPECT_EQ(list.Contains(c.entry), c.index >= 0) << (c.entry ? c.entry->Issuer : "none");
  }
  EXPECT_EQ(list.Count(), 3u);

  list.Clear();
  EXPECT_TRUE(list.Empty());
  for (const Case& c : cases) EXPECT_FALSE(list.Contains(c.entry));
  list.Add(b);
  EXPECT_EQ(list.IndexOf(b.get()), 0) << "a cleared list numbers its entries afresh";
  EXPECT_FALSE(list.Contains(a.get()));
}

// The records are numbered in the order added: volume 0, issuer 1, dockets 2 to 4, end 5. The file
// is parked at record 3 so that a read which fails to restore the position shows up.
TEST_F(SheetsTest, EntriesFromFile) {
  StoreBuilder b;
  b.AddVolumeRecord("000001", "1", "0", "Tariff");
  const int32_t issuerAt = b.AddIssuer("JOHN SMITH");
  DocketSpec late99, ok95, blank99;
  late99.complianceDkt = "RP94-7-000";
  late99.complianceCite = Cite{61, 61, 234, 99};
  ok95.complianceDkt = "RP94-7-000";
  ok95.complianceCite = Cite{61, 61, 234, 95};
  blank99.complianceCite = Cite{61, 61, 234, 99};
  const int32_t d99 = b.AddDocket(late99);
  const int32_t d95 = b.AddDocket(ok95);
  const int32_t dBlank = b.AddDocket(blank99);
  b.AddEnd();
  TFileCluster& store = Open(b, false);
  ctx.fs.SetFileMode(FileMode::ReadOnlyShared);
  ASSERT_TRUE(store.OpenHdr());
  store.SeekRecord(3);

  auto issuer = T5Entry::FromFile(store, issuerAt);
  EXPECT_EQ(issuer->Issuer, "John Smith");
  EXPECT_EQ(issuer->Position, issuerAt);
  EXPECT_EQ(store.Position(), 3) << "file position kept";

  // A compliance cite whose last field is 99 is dropped when the entry also names a compliance
  // docket. With 95 there, or with a blank docket, the cite is kept.
  EXPECT_TRUE(T6Entry::FromFile(store, d99)->Body.ComplianceCite().IsNone());
  EXPECT_EQ(T6Entry::FromFile(store, d95)->Body.ComplianceCite().Page, 234);
  EXPECT_EQ(T6Entry::FromFile(store, dBlank)->Body.ComplianceCite().Page, 234)
      << "no compliance docket: the cite is left alone";
  EXPECT_EQ(T6Entry::FromFile(store, d95)->DocketTxt, "RP95- 12-000");

  // Three ways to miss: a record of another type, a negative number, and a number past the six
  // records. Each gives a placeholder entry with position -1 and not a null pointer, so callers
  // can use the result without a check.
  for (int32_t bad : {issuerAt, -1, 999}) {
    auto docket = T6Entry::FromFile(store, bad);
    EXPECT_TRUE(docket->IsMissing()) << bad;
    EXPECT_EQ(docket->DocketTxt, "Docket missing") << bad;
    EXPECT_EQ(docket->Position, -1) << bad;
  }
  EXPECT_EQ(T5Entry::FromFile(store, d95)->Issuer, "Name Missing");
  EXPECT_EQ(store.Position(), 3);
}

// Both the sheet number and the revision must agree with the title. A title naming no revision
// passes for revision 0, and sheet number 0 accepts a title that names neither, even at revision
// 3.
TEST_F(SheetsTest, TitleMatchesHeader) {
  struct Case {
    const char* sheetNo;
    uint16_t rev;
    const char* title;
    bool matches;
  } cases[] = {
      {"       5", 2, "Second Revised Sheet No. 5", true},
      {"       5", 2, "First Revised Sheet No. 5", false},
      {"       5", 21, "Twenty-First Revised Sheet No. 5", true},
      {"       5", 20, "Twentieth Revised Sheet No. 5", true},
      {"       5", 100, "One Hundredth Revised Sheet No. 5", true},
      {"       5", 100, "100th Revised Sheet No. 5", true},
      {"       5", 7, "Sub 7th Rev Sheet No. 5", true},
      {"       5", 0, "Original Sheet No. 5", true},
      {"       5", 0, "First Revised Sheet No. 5", false},
      {"       5", 0, "Sheet No. 5", true},
      {"       5", 0, "Sheet No. 6", false},
      {"       0", 3, "Table of Contents", true},
      {"       5", 0, "Original Page No. 5", false},
  };
  for (const auto& c : cases) {
    SheetSpec s;
    s.sheetNo = c.sheetNo;
    s.revNo = c.rev;
    TSheet sheet(s.Body(), 0, nullptr);
    EXPECT_EQ(sheet.TitleMatchesHeader(c.title), c.matches) << c.title << " rev " << c.rev;
  }
}

// Takes the title in upper case and needs no sheet. For "SECOND SUBSTITUTE REVISED", the 15
// characters before "REV" are "OND SUBSTITUTE ", so the ordinal is cut and revision 2 is not
// found.
TEST(RevisionInTitleTest, NamesTheRevisionByDigitsOrOrdinalBeforeTheLastMarker) {
  const struct {
    unsigned rev;
    const char* title;
    bool named;
  } cases[] = {
      // An original sheet: named unless the title speaks of a revision.
      {0, "ORIGINAL SHEET NO. 5", true},
      {0, "SHEET NO. 5", true},
      {0, "", true},
      {0, "   ", true},
      {0, "REVISED SHEETS 1 THROUGH 5", true},
      {0, "SHEET 1-2/3", true},
      {0, "FIRST REVISED SHEET NO. 5", false},
      {0, "SHEET 1/2", false},
      // Ordinal words: 1..19 as they are, the tens' "IETH", the rest by the last digit, the
      // hundreds by "HUNDRED".
      {2, "SECOND REVISED SHEET NO. 5", true},
      {2, "FIRST REVISED SHEET NO. 5", false},
      {19, "NINETEENTH REVISED SHEET", true},
      {20, "TWENTIETH REVISED SHEET", true},
      {30, "THIRTIETH REVISED SHEET", true},
      {21, "TWENTY-FIRST REVISED SHEET", true},
      {25, "TWENTY-FOURTH REVISED SHEET", false},
      {105, "ONE HUNDRED FIFTH REVISED", true},
      {200, "TWO HUNDREDTH REVISED SHEET", true},
      // Digits.
      {7, "SUB 7TH REV SHEET NO. 5", true},
      {100, "100TH REVISED SHEET NO. 5", true},
      // Only the 15 characters before the last "REV" count, "/" only when there is no "REV".
      {2, "SECOND REVISED SHEET NO. 1 REV", false},
      {2, "SECOND SUBSTITUTE REVISED SHEET NO. 1", false},
      {12, "SHEET 12/1", true},
      {1, "FIRST REV/SHEET", true},
      {3, "SHEET NO. 7", false},
  };
  for (const auto& c : cases) EXPECT_EQ(RevisionInTitle(c.rev, c.title), c.named) << c.title << " rev " << c.rev;
}

TEST_F(SheetsTest, ReadTextAndTitleLine) {
  StoreBuilder b;
  auto untitled = b.AddText({"", "body line", "", ""});
  auto onlyEnd = b.AddText({});
  auto titled = b.AddText({"first revised sheet no. 5", "x"});
  TFileCluster& store = Open(b, false);
  TDataBuffer* reader = store.DataBuffer();
  ASSERT_NE(reader, nullptr);
  auto sheetAt = [](const TextLocation& t, const char* no = "       5") {
    SheetSpec s;
    s.sheetNo = no;
    s.revNo = 1;
    s.SetText(t);
    return std::make_shared<TSheet>(s.Body(), 3, nullptr);
  };

  // An empty first line is replaced by "Title Page" and trailing blank lines are dropped. The
  // width is 9, that of "body line", although the replacement title has 10 characters.
  std::vector<std::string> lines;
  auto a = sheetAt(untitled);
  ASSERT_TRUE(a->ReadText(lines, reader, ctx.prompter));
  EXPECT_EQ(lines, (std::vector<std::string>{"Title Page", "body line"}));
  EXPECT_EQ(a->LineCount, 2);
  EXPECT_EQ(a->MaxLineWidth, 9);
  EXPECT_EQ(a->TitleLine(reader), "Title Page");

  auto e = sheetAt(onlyEnd);
  // A value no read would give here, so that an unchanged LineCount can be told from one that was
  // set.
  e->LineCount = 7;
  ASSERT_TRUE(e->ReadText(lines, reader, ctx.prompter));
  EXPECT_EQ(lines, (std::vector<std::string>{"\r\f"}));
  EXPECT_EQ(e->LineCount, 7) << "one line: LineCount left alone";

  auto t = sheetAt(titled);
  EXPECT_EQ(t->TitleLine(reader), "First Revised Sheet No. 5");
  EXPECT_EQ(t->TitleLine(nullptr), "       5:   1         2   1   0") << "no reader: PlainLine";

  TextLocation beyond;
  // The three texts take one block each, so block 400 lies far past the end of the file. The lines
  // vector still holds the previous sheet's line at this point, which shows that a failed read
  // empties it.
  beyond.TextPos = 400;
  auto lost = sheetAt(beyond);
  EXPECT_EQ(lost->TitleLine(reader), "       5") << "empty buffer: SheetNoText";
  EXPECT_FALSE(lost->ReadText(lines, reader, ctx.prompter));
  EXPECT_TRUE(lines.empty());
  EXPECT_EQ(ctx.prompter.Texts().back(), "File seek failed for this sheet");
}

// The second text is copied because it starts at block 1 of the plain file. In the new, empty file
// it lands at 0, so the checks below prove that CopyText changes the sheet's own body to the new
// place.
TEST_F(SheetsTest, CopyTextMovesBlocksBetweenKinds) {
  StoreBuilder b;
  b.AddText({"Original Sheet No. 1", "one"});
  auto second = b.AddText({"Original Sheet No. 2", "two", std::string(200, 'x')});
  TFileCluster& store = Open(b, false);
  SheetSpec s;
  s.SetText(second);
  TSheet sheet(s.Body(), 0, nullptr);
  std::vector<std::string> before;
  ASSERT_TRUE(sheet.ReadText(before, store.DataBuffer(), ctx.prompter));

  ctx.Write("C:\\OUT\\ZIPDBF", "");
  {
    OutDataBuffer writer(ctx.fs, ctx.prompter, "C:\\OUT\\ZIPDBF", true);
    ASSERT_TRUE(sheet.CopyText(*store.DataBuffer(), writer));
    // Closed before the copy is opened, so the reader finds all the written text in the file.
    writer.Close();
  }
  EXPECT_EQ(sheet.Body.TextPos(), 0);
  EXPECT_EQ(sheet.Body.BlockIndex(), 0);
  TDataBuffer copy(ctx.fs, ctx.prompter, "C:\\OUT\\ZIPDBF", true);
  std::vector<std::string> after;
  ASSERT_TRUE(sheet.ReadText(after, &copy, ctx.prompter));
  EXPECT_EQ(after, before);
}

// Each case starts from the same sheet record and changes it through ApplyHeaderChange. The cite,
// docket record and update date are written in every case, even when the status is kept.
TEST_F(SheetsTest, HeaderChangeIsWrittenToTheSheetRecord) {
  const uint16_t filed = Packed(1996, 5, 1);
  struct Case {
    const char* name;
    HeaderChange change;
    uint8_t status, refund, orderType, sheetType;
    uint16_t filingDate;
  };
  auto change = [](uint8_t status, bool refund, bool ignored, int8_t orderType, uint16_t filing,
                   int16_t sheetType) {
    HeaderChange c;
    c.Status = status;
    c.Refund = refund;
    c.RefundIgnored = ignored;
    c.OrderType = orderType;
    c.FilingDate = filing;
    c.SheetType = sheetType;
    c.Cite = Cite{61, 61, 234, 92};
    return c;
  };
  // The sheet starts Pending, not subject to refund, order type 1, type 3, filed in 1995.
  const Case cases[] = {
      {"everything", change(3, true, false, 2, filed, 4), 3, 1, 2, 4, filed},
      {"status kept", change(kKeepStatus, true, false, 0, 0, 0), 4, 0, 1, 3, Packed(1995, 1, 1)},
      {"no such status", change(200, true, false, 0, 0, 0), 4, 0, 1, 3, Packed(1995, 1, 1)},
      {"refund ignored", change(1, true, true, -1, 0, -3), 1, 0, 1, 3, Packed(1995, 1, 1)},
  };
  for (const auto& c : cases) {
    StoreBuilder b;
    b.AddVolumeRecord("000001", "1", "0", "Tariff");
    const int32_t issuerAt = b.AddIssuer("Ann Lee");
    const int32_t docketAt = b.AddDocket(DocketSpec{});
    SheetSpec s;
    s.status = kStatusPending;
    s.orderType = 1;
    s.sheetType = 3;
    s.filingDate = Packed(1995, 1, 1);
    s.issuerRecord = issuerAt;
    s.docketRecord = -1;  // the change points the sheet at its docket entry's record
    const int32_t sheetAt = b.AddSheet(s);
    b.AddEnd();
    TFileCluster& store = Open(b, true);
    ctx.fs.SetFileMode(FileMode::ReadWrite);
    ASSERT_TRUE(store.OpenHdr());
    TSheet sheet(s.Body(), sheetAt, nullptr);
    // The entries are read from the file while it is open, so they count as stored and the rewrite
    // has no need to append them. The file is then closed to show that ApplyHeaderChange opens it
    // by itself.
    sheet.AttachIssuer(T5Entry::FromFile(store, issuerAt));
    sheet.AttachDocket(T6Entry::FromFile(store, docketAt));
    store.CloseHdr();

    ASSERT_TRUE(sheet.ApplyHeaderChange(c.change, store)) << c.name;
    EXPECT_FALSE(store.HdrOpen()) << c.name << ": opened and closed by the rewrite";
    ASSERT_TRUE(store.OpenHdr());
    EXPECT_EQ(store.RecordCount(), 5) << c.name << ": entries count as stored, nothing appended";
    const SheetBody written = SheetBody::FromRecord(Record(sheetAt));
    EXPECT_EQ(written.Status(), c.status) << c.name;
    EXPECT_EQ(written.Refund(), c.refund) << c.name;
    EXPECT_EQ(written.OrderType(), c.orderType) << c.name;
    EXPECT_EQ(written.SheetType(), c.sheetType) << c.name;
    EXPECT_EQ(written.FilingDate(), c.filingDate) << c.name;
    EXPECT_EQ(written.OrderCite(), (Cite{61, 61, 234, 92})) << c.name;
    EXPECT_EQ(written.DocketRecord(), docketAt) << c.name;
    EXPECT_EQ(written.IssuerRecord(), issuerAt) << c.name;
    EXPECT_EQ(written.UpdDate(), Packed(1998, 3, 15)) << c.name << ": today";
    store.CloseHdr();
  }
}

// Compare answers 1 when the left sheet comes first, -1 when it comes later and 0 for a tie. The
// sheet number decides before the revision and is compared as a number: 9 precedes 10 although "9"
// sorts after "10" as text, and "010" equals "10".
TEST_F(SheetsTest, OrderOfSheets) {
  auto sheet = [](const char* no, uint16_t rev, uint8_t seq) {
    SheetSpec s;
    s.sheetNo = no;
    s.revNo = rev;
    s.sheetSeq = seq;
    return TSheet(s.Body(), 0, nullptr);
  };
  EXPECT_EQ(sheet("12", 3, 0).Compare(sheet("12", 1, 0)), 1) << "higher revision first";
  EXPECT_EQ(sheet("12", 3, 1).Compare(sheet("12", 3, 2)), 1) << "lower alternate first";
  EXPECT_EQ(sheet("9", 0, 0).Compare(sheet("10", 5, 0)), 1) << "smaller sheet number first";
  EXPECT_EQ(sheet("10A", 0, 0).Compare(sheet("10", 0, 0)), -1);
  EXPECT_EQ(sheet("010", 2, 0).Compare(sheet("10", 2, 0)), 0);
}

}  // namespace
}  // namespace korva::test
