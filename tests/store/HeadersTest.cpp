// Header lists: loading a volume's chain into sheet number groups, the selection tests applied
// while loading, the order inside a group, the title lines and damaged chains.
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "desk/AppContext.h"
#include "platform/CodePage.h"
#include "store/Cluster.h"
#include "store/Compression.h"
#include "store/Fields.h"
#include "store/Headers.h"
#include "store/StoreBuilder.h"
#include "support/TestSupport.h"

namespace korva::test {
namespace {

// Each test fills a StoreBuilder, calls Open to write it to disk and read it back, and then loads
// lists from Volume(). Open writes what the builder holds at that moment, so records must be added
// before it. Positions and Keys reduce a list to plain vectors that a failed comparison can print.
class HeadersTest : public ContextTest {
 protected:
  // Writes the builder's store to C:\STORE and opens it for reading; the first volume is current.
  TFileCluster& Open(StoreBuilder& b) {
    std::filesystem::create_directories(ctx.Native("C:\\STORE"));
    b.WriteTo(ctx.Native("C:\\STORE"));
    store_ = std::make_unique<TFileCluster>(ctx.App(), b.Compressed());
    // EXPECT and not ASSERT, as a fatal assertion needs a function that returns nothing. A failed
    // open is therefore reported, and the code runs on.
    EXPECT_TRUE(store_->Open("C:\\STORE\\" + StoreBuilder::PrimeName(b.Compressed()), false));
    store_->SetCurrentIndex(0);
    return *store_;
  }
  std::shared_ptr<PrimeObject> Volume() { return store_->CurrentVolume(); }

  // A sheet record whose text is one title line.
  static SheetSpec Sheet(StoreBuilder& b, const std::string& sheetNo, const std::string& title,
                         uint16_t rev = 0) {
    SheetSpec s;
    s.sheetNo = sheetNo;
    s.revNo = rev;
    // The text goes into the builder here, the record only when the caller passes the result to
    // AddSheet. Text order and record order can therefore differ, and fields such as the docket
    // can still be set in between.
    s.SetText(b.AddText({title, "text of " + title}));
    return s;
  }

  // The HDR record numbers of the list's sheets, groups in key order.
  static std::vector<int32_t> Positions(const THdrList& list) {
    std::vector<int32_t> out;
    for (const auto& s : list.Sheets()) out.push_back(s->Position);
    return out;
  }
  static std::vector<std::string> Keys(const THdrList& list) {
    std::vector<std::string> out;
    for (size_t i = 0; i < list.GroupCount(); ++i) out.push_back(list.Key(i));
    return out;
  }

  std::unique_ptr<TFileCluster> store_;
};

TEST_F(HeadersTest, LoadFollowsTheChainAndSharesEntries) {
  StoreBuilder b;
  SheetSpec s2 = Sheet(b, "       2", "Original Sheet No. 2");
  SheetSpec s1 = Sheet(b, "1", "Original Sheet No. 1");
  SheetSpec s1a = Sheet(b, "  1A", "Original Sheet No. 1A");
  SheetSpec s10 = Sheet(b, "10", "Original Sheet No. 10");
  SheetSpec stray = Sheet(b, "99", "Original Sheet No. 99");
  // Records 6 and 7 are named before they exist. The numbers are positions in the order of the Add
  // calls below, so a record put in or taken out ahead of them would make the sheets point at the
  // wrong ones.
  for (SheetSpec* s : {&s2, &s1, &s1a, &s10}) {
    s->issuerRecord = 6;  // the issuer and docket records lie after the first sheets
    s->docketRecord = 7;
  }
  DocketSpec d;
  d.effectiveDate = Packed(1995, 3, 1);

  const int32_t first = b.AddVolumeRecord("000001", "1", "0", "ZELD Gas Tariff");  // 0
  b.AddSheet(s2);                                                                  // 1
  // Records of types 3, 7 and 2 lie in the chain; the load must pass over them without stopping.
  b.AddTyped(3);                                                                   // 2
  // The jump goes from record 3 straight to 5, so sheet 99 in record 4 is not part of the chain
  // and must not show up.
  b.AddContinuation(5);                                                            // 3
  b.AddSheet(stray);                                                               // 4: jumped over
  b.AddSheet(s1);                                                                  // 5
  b.AddIssuer("john q. smith, president");                                         // 6
  b.AddDocket(d);                                                                  // 7
  b.AddTyped(7);                                                                   // 8
  b.AddSheet(s10);                                                                 // 9
  b.AddTyped(2);                                                                   // 10
  b.AddSheet(s1a);                                                                 // 11
  const int32_t end = b.AddEnd();                                                  // 12
  PrimeSpec p;
  p.firstRecord = first;
  b.AddPrime(p);
  Open(b);

  THdrList list(Volume(), ctx.App().criteria);
  // A load that reaches the end record returns its number, here 12; a damaged chain gives -1.
  EXPECT_EQ(list.Load(), end);
  EXPECT_EQ(list.LoadFault(), "");
  EXPECT_EQ(list.VolumeTitle(), "ZELD Gas Tariff");
  // Padding to eight columns puts 2 before 10 even when keys are compared as plain text, and the
  // suffix puts 1A directly after 1.
  EXPECT_EQ(Keys(list),
            (std::vector<std::string>{"       1", "       1A", "       2", "      10"}));
  EXPECT_EQ(Positions(list), (std::vector<int32_t>{5, 11, 1, 9}));

  const auto sheets = list.Sheets();
  for (const auto& s : sheets) {
    ASSERT_TRUE(s->CurrentIssuer() && s->CurrentDocket());
    // Sheets 2 and 1 are read before the issuer and docket records, the other two after them, yet
    // all four must end up with the same entry.
    EXPECT_EQ(s->IssuerEntry, sheets[0]->IssuerEntry) << "one issuer entry for the volume";
    EXPECT_EQ(s->DocketEntry, sheets[0]->DocketEntry) << "one docket entry for the volume";
  }
  EXPECT_EQ(sheets[0]->CurrentIssuer()->Issuer, "John Q. Smith, President");
  EXPECT_EQ(sheets[0]->CurrentIssuer()->Position, 6);
  EXPECT_TRUE(sheets[0]->CurrentIssuer()->InUse);
  EXPECT_EQ(sheets[0]->CurrentDocket()->Position, 7);
  EXPECT_EQ(list.DocketEntries().Count(), 1u);

  std::vector<TSheetLine> items;
  TAuxList<T5Entry> issuers;
  TAuxList<T6Entry> dockets;
  auto title = std::make_shared<const std::string>(list.VolumeTitle());
  list.FillList(items, title, issuers, dockets);
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[0].line, "Original Sheet No. 1");
  EXPECT_EQ(items[1].line, "Original Sheet No. 1A");
  EXPECT_EQ(items[3].line, "Original Sheet No. 10");
  // The issuer and the docket that four sheets share are handed over once each.
  EXPECT_EQ(issuers.Count(), 1u);
  EXPECT_EQ(dockets.Count(), 1u);
  EXPECT_EQ(items[0].sheet->DisplayName(), "Test Pipeline Company: ZELD Gas Tariff");

  // The sheets outlive the list that made them.
  SheetPtr kept = items[2].sheet;
  items.clear();
  { THdrList gone(Volume(), ctx.App().criteria); }
  EXPECT_EQ(kept->CurrentIssuer()->Issuer, "John Q. Smith, President");
}

// The expected order shows the sort keys one by one: higher revision first, then lower sequence
// number, then later effective date, then later filing date. The seven sheets are records 3 to 9
// and come out as 6, 9, 8, 7, 5, 3, 4.
TEST_F(HeadersTest, GroupOrderNewestRevisionFirst) {
  StoreBuilder b;
  DocketSpec early, late;
  early.docket = "RP95-1-000";
  early.effectiveDate = Packed(1995, 1, 1);
  late.docket = "RP96-1-000";
  late.effectiveDate = Packed(1996, 1, 1);

  const int32_t first = b.AddVolumeRecord("000001", "1", "0", "Tariff");  // 0
  const int32_t dEarly = b.AddDocket(early);                                // 1
  const int32_t dLate = b.AddDocket(late);                                  // 2
  auto add = [&](uint16_t rev, uint8_t seq, int32_t docket, uint16_t filed) {
    SheetSpec s = Sheet(b, "5", "Sheet No. 5", rev);
    s.sheetSeq = seq;
    s.docketRecord = docket;
    s.filingDate = filed;
    return b.AddSheet(s);
  };
  const int32_t r1 = add(1, 0, dEarly, 0);
  const int32_t r0 = add(0, 0, dEarly, 0);
  const int32_t r2seq2 = add(2, 2, dEarly, 0);
  const int32_t r2 = add(2, 0, dEarly, 0);
  const int32_t r2seq1early = add(2, 1, dEarly, 0);
  const int32_t r2seq1late = add(2, 1, dLate, 0);                     // later effective date
  const int32_t r2seq1lateFiled = add(2, 1, dLate, Packed(1996, 2, 1));  // and later filing
  b.AddEnd();
  PrimeSpec p;
  p.firstRecord = first;
  b.AddPrime(p);
  Open(b);

  THdrList list(Volume(), ctx.App().criteria);
  list.Load();
  ASSERT_EQ(list.GroupCount(), 1u);
  EXPECT_EQ(Positions(list), (std::vector<int32_t>{r2, r2seq1lateFiled, r2seq1late, r2seq1early,
                                                   r2seq2, r1, r0}));
}

TEST_F(HeadersTest, RepeatedSheetStandsRightAfterItsTwin) {
  StoreBuilder b;
  const int32_t first = b.AddVolumeRecord("000001", "1", "0", "Tariff");
  SheetSpec a = Sheet(b, "8", "Original Sheet No. 8");
  SheetSpec other = Sheet(b, "8", "Substitute Original Sheet No. 8");
  const int32_t ra = b.AddSheet(a);
  const int32_t rOther = b.AddSheet(other);
  // Adding the same spec again gives a record equal to the first, down to the place of its text.
  // Number, revision and sequence are the same for all three sheets, so chain order alone would
  // give ra, rOther, rRepeat; the repeat has to move ahead of rOther.
  const int32_t rRepeat = b.AddSheet(a);
  b.AddEnd();
  PrimeSpec p;
  p.firstRecord = first;
  b.AddPrime(p);
  Open(b);

  THdrList list(Volume(), ctx.App().criteria);
  list.Load();
  EXPECT_EQ(Positions(list), (std::vector<int32_t>{ra, rRepeat, rOther}));
}

TEST_F(HeadersTest, DocketTestLeavesOutEverySheetOfAFailingDocket) {
  StoreBuilder b;
  DocketSpec wanted, before, after;
  wanted.docket = "RP95-1-000";
  wanted.effectiveDate = Packed(1995, 1, 1);
  before.docket = "RP95-2-000";
  after.docket = "RP95-3-000";

  const int32_t first = b.AddVolumeRecord("000001", "1", "0", "Tariff");  // 0
  const int32_t dWanted = b.AddDocket(wanted);                              // 1
  const int32_t dBefore = b.AddDocket(before);                              // 2
  auto add = [&](const char* no, int32_t docket) {
    SheetSpec s = Sheet(b, no, std::string("Sheet No. ") + no);
    s.docketRecord = docket;
    return b.AddSheet(s);
  };
  const int32_t keep = add("1", dWanted);  // 3
  add("2", dBefore);                       // 4
  // Nine is the record number that the docket added after the sheets will get, so the load meets
  // two sheets of that docket before it can test it. Another record added above would shift the
  // number.
  add("3", 9);                             // 5: docket record after the sheets
  add("4", -1);                            // 6: no docket record
  add("5", dBefore);                       // 7
  add("6", 9);                             // 8
  b.AddDocket(after);                      // 9
  b.AddEnd();
  PrimeSpec p;
  p.firstRecord = first;
  b.AddPrime(p);
  Open(b);

  ctx.App().criteria.DocketSelectionActive = true;
  // A selection holds display lines made by DocketLine, docket and date together, not docket
  // numbers alone. It is set before the list is built, as the list is given the criteria in its
  // constructor.
  ctx.App().criteria.SelectedDockets = {DocketLine(wanted.Body(), ctx.intl)};
  THdrList list(Volume(), ctx.App().criteria);
  list.Load();
  EXPECT_EQ(Positions(list), (std::vector<int32_t>{keep}));
  // Dockets that fail the test leave no entry behind, whether they were read before or after their
  // sheets.
  EXPECT_EQ(list.DocketEntries().Count(), 1u);
}

TEST_F(HeadersTest, SheetTestAndMatchListChooseSheets) {
  StoreBuilder b;
  const int32_t first = b.AddVolumeRecord("000001", "1", "0", "Tariff");
  auto add = [&](const char* no, uint8_t status) {
    SheetSpec s = Sheet(b, no, std::string("Sheet No. ") + no);
    s.status = status;
    return b.AddSheet(s);
  };
  const int32_t pending7 = add("7", kStatusPending);
  add("7", kStatusSuperseded);
  const int32_t effective8 = add("8", kStatusEffective);
  add("9", kStatusDeleted);
  b.AddEnd();
  PrimeSpec p;
  p.firstRecord = first;
  b.AddPrime(p);
  Open(b);

  THdrList all(Volume(), ctx.App().criteria);
  all.Load();
  EXPECT_EQ(all.SheetCount(), 3u) << "every sheet but the deleted one";

  ctx.App().criteria.SelectStatuses(kStatusBitEffective);
  THdrList effective(Volume(), ctx.App().criteria);
  effective.Load();
  EXPECT_EQ(Positions(effective), (std::vector<int32_t>{effective8}));

  THdrMatch match(Volume());
  // Names to match are keys in the form SheetNoKey makes. Both sheets numbered 7 have this key,
  // but the superseded one is left out. The pending one comes through although the criteria now
  // select effective sheets: this list is built without them.
  match.SetMatchNames({SheetNoKey("7")});
  match.Load();
  EXPECT_EQ(Positions(match), (std::vector<int32_t>{pending7}));
}

TEST_F(HeadersTest, DamagedChainsFailTheLoadButKeepWhatWasRead) {
  struct Case {
    const char* name;
    int32_t continueAt;  // -2: no continuation, the file simply ends
  } cases[] = {{"loop", 1}, {"pointer out of range", 500}, {"negative pointer", -7},
               {"no end record", -2}};
  // Each case writes a volume record, one sheet and, except in the last, a continuation, as
  // records 0 to 2. In the loop case record 2 points back to record 1, so a load that did not
  // notice would read the sheet over and over. Record 500 lies past the three records there are.
  for (const auto& c : cases) {
    StoreBuilder b;
    const int32_t first = b.AddVolumeRecord("000001", "1", "0", "Tariff");
    const int32_t sheet = b.AddSheet(Sheet(b, "1", "Sheet No. 1"));
    if (c.continueAt != -2) b.AddContinuation(c.continueAt);
    PrimeSpec p;
    p.firstRecord = first;
    b.AddPrime(p);
    Open(b);

    THdrList list(Volume(), ctx.App().criteria);
    EXPECT_EQ(list.Load(), -1) << c.name;
    EXPECT_NE(list.LoadFault(), "") << c.name;
    // The sheet read before the fault stays in the list, and only once: the loop case must not add
    // it again.
    EXPECT_EQ(Positions(list), (std::vector<int32_t>{sheet})) << c.name;
    // A failed load must also tidy up: the HDR file is closed, and the file mode of ctx.fs is
    // read-write although the store was opened for reading.
    EXPECT_FALSE(store_->HdrOpen()) << c.name;
    EXPECT_EQ(ctx.fs.GetFileMode(), FileMode::ReadWrite) << c.name;
    // Only a chain that ran into the end of the file was read once through.
    EXPECT_EQ(list.LoadEndedAtFileEnd(), c.continueAt == -2) << c.name;
    // The store keeps the damage for the run to name, once however often the volume is read.
    THdrList again(Volume(), ctx.App().criteria);
    std::vector<std::string> log;
    // CheckTitles is called with no Load before it, so it reads the volume itself. That is the
    // second time the damage is met, and the store must still hold one entry for it.
    EXPECT_FALSE(again.CheckTitles(log)) << c.name;
    ASSERT_EQ(store_->DamageMet().size(), 1u) << c.name;
    EXPECT_EQ(store_->DamageMet()[0].reason, list.LoadFault()) << c.name;
    EXPECT_EQ(store_->DamageMet()[0].line, VolumeKey(store_->VolumeList().Line(0))) << c.name;
    // The verification list names it before the titles read, which agree.
    EXPECT_EQ(log, std::vector<std::string>{list.LoadFault()}) << c.name;
    // So does the record listing.
    TRecordListing listing(Volume(), nullptr);
    EXPECT_FALSE(listing.Run()) << c.name;
    EXPECT_NE(listing.Damage, "") << c.name;
  }
}

TEST_F(HeadersTest, EntryThatIsNoVolumeRecordFailsTheLoad) {
  StoreBuilder b;
  b.AddVolumeRecord("000001", "1", "0", "Tariff");
  const int32_t sheet = b.AddSheet(Sheet(b, "1", "Sheet No. 1"));
  b.AddEnd();
  PrimeSpec p;
  // The entry points at the sheet in record 1 and not at the volume record in front of it. The
  // load must give up there rather than search back or read on, which leaves the list empty.
  p.firstRecord = sheet;
  b.AddPrime(p);
  Open(b);

  THdrList list(Volume(), ctx.App().criteria);
  EXPECT_EQ(list.Load(), -1);
  EXPECT_TRUE(list.IsEmpty());
  EXPECT_EQ(ctx.prompter.Texts().back(), "Bad PRIME file entry. Can't find Volume record");
  // The record listing, which starts where the entry points, says so too.
  TRecordListing listing(Volume(), nullptr);
  EXPECT_FALSE(listing.Run());
  EXPECT_EQ(listing.Damage, "Bad PRIME file entry. Can't find Volume record");
}

TEST_F(HeadersTest, TitlesAreReadInTextOrderOneExplodePerChunk) {
  StoreBuilder b(true);
  // Sheets 1..6: the odd ones' text in the first chunk, the even ones' in the second, so that
  // reading titles in sheet number order would go back and forth between the chunks.
  std::vector<TextLocation> text(7);
  for (int n : {1, 3, 5}) text[n] = b.AddText({"Original Sheet No. " + std::to_string(n)});
  // Closes the first chunk so that the next texts start a second one; without it all six titles
  // could share a chunk and the count would prove nothing.
  b.EndChunk();
  for (int n : {2, 4, 6}) text[n] = b.AddText({"Original Sheet No. " + std::to_string(n)});
  const int32_t first = b.AddVolumeRecord("000001", "1", "0", "Tariff");
  for (int n : {6, 5, 4, 3, 2, 1}) {
    SheetSpec s;
    s.sheetNo = std::to_string(n);
    s.SetText(text[n]);
    b.AddSheet(s);
  }
  b.AddEnd();
  PrimeSpec p;
  p.firstRecord = first;
  b.AddPrime(p);
  Open(b);

  THdrList list(Volume(), ctx.App().criteria);
  ASSERT_GE(list.Load(), 0);
  std::vector<TSheetLine> items;
  TAuxList<T5Entry> issuers;
  TAuxList<T6Entry> dockets;
  // Taken after Load, so that only the chunks exploded by FillList count. Titles read in number
  // order would switch chunks from each sheet to the next; read in text order they need two
  // explosions.
  const uint64_t before = DecompressionCount();
  list.FillList(items, nullptr, issuers, dockets);
  EXPECT_EQ(DecompressionCount() - before, 2u);
  ASSERT_EQ(items.size(), 6u);
  for (int n = 1; n <= 6; ++n) EXPECT_EQ(items[n - 1].line, "Original Sheet No. " + std::to_string(n));
}

// A chain whose sheets come out of number order (a second filing's after the first's, its texts
// far behind the first's with another volume's text between): the groups stand in key order, sheet
// numbers whose suffixes differ only in case share a group, and every line is its own sheet's
// title. A second Load takes the sheets again into the same groups, each after its first copy.
TEST_F(HeadersTest, GroupsAndTitlesWhateverTheChainOrder) {
  StoreBuilder b;
  const int32_t first = b.AddVolumeRecord("000001", "1", "0", "Tariff");
  struct Case {
    const char* sheetNo;
    uint16_t rev;
  };
  const std::vector<Case> firstFiling = {{"1", 0}, {"2a", 0}, {"3", 0}, {"10", 0}};
  const std::vector<Case> secondFiling = {{"3", 1}, {"2A", 1}, {"1", 1}, {"7", 0}, {"10", 1}};
  // Filled through k in the order of the AddSheet calls: 0 to 3 are the first filing, 4 to 8 the
  // second. So record[6] is the revised sheet 1 and record[0] its original.
  std::vector<int32_t> record(9);
  size_t k = 0;
  auto add = [&](const Case& c) {
    const std::string title = std::string(c.rev ? "First Revised" : "Original") + " Sheet No. " + c.sheetNo;
    record[k++] = b.AddSheet(Sheet(b, c.sheetNo, title, c.rev));
  };
  for (const Case& c : firstFiling) add(c);
  // Text of no sheet of this volume: more blocks than a window holds.
  for (int i = 0; i < 40; ++i) b.AddText({std::string(200, 'x'), std::string(200, 'y')});
  for (const Case& c : secondFiling) add(c);
  b.AddEnd();
  PrimeSpec p;
  p.firstRecord = first;
  b.AddPrime(p);
  Open(b);

  THdrList list(Volume(), ctx.App().criteria);
  ASSERT_GE(list.Load(), 0);
  EXPECT_EQ(Keys(list), (std::vector<std::string>{"       1", "       2A", "       3", "       7", "      10"}));
  // Newest revision first in each group.
  const std::vector<int32_t> order = {record[6], record[0], record[5], record[1], record[4],
                                      record[2], record[7], record[8], record[3]};
  EXPECT_EQ(Positions(list), order);
  ASSERT_NE(list.FindGroup("       2A"), nullptr);
  EXPECT_EQ(list.FindGroup("       2A")->size(), 2u);
  EXPECT_EQ(list.GroupAt(1).front()->Position, record[5]);

  std::vector<TSheetLine> items;
  TAuxList<T5Entry> issuers;
  TAuxList<T6Entry> dockets;
  list.FillList(items, nullptr, issuers, dockets);
  ASSERT_EQ(items.size(), order.size());
  for (const TSheetLine& item : items) {
    const std::string no = TrimBoth(item.sheet->Body.SheetNo());
    // The titles were written with "2a" for one sheet, but its line shows "2A", with a capital
    // after the digit. The expected text therefore raises the stored number too.
    EXPECT_EQ(item.line, std::string(item.sheet->Body.RevNo() ? "First Revised" : "Original") +
                             " Sheet No. " + UpperCaseAZ(no))
        << item.sheet->Position;
  }

  // The second Load clears nothing, so a caller who wants a fresh list needs a new THdrList. The
  // repeats stand beside their twins by the rule that RepeatedSheetStandsRightAfterItsTwin checks.
  ASSERT_GE(list.Load(), 0);
  EXPECT_EQ(list.GroupCount(), 5u);
  std::vector<int32_t> twice;
  for (size_t g = 0; g < list.GroupCount(); ++g)
    for (const SheetPtr& s : list.GroupAt(g)) twice.push_back(s->Position);
  const std::vector<int32_t> doubled = {record[6], record[6], record[0], record[0], record[5], record[5],
                                        record[1], record[1], record[4], record[4], record[2], record[2],
                                        record[7], record[7], record[8], record[8], record[3], record[3]};
  EXPECT_EQ(twice, doubled);
}

// The sheets a list makes outlive it, however many it made and wherever the last one is let go.
TEST_F(HeadersTest, SheetsOutliveTheirListAndAreFreedWhereverTheLastGoes) {
  StoreBuilder b;
  const int32_t first = b.AddVolumeRecord("000001", "1", "0", "Tariff");
  constexpr int kSheets = 300;  // several of the list's blocks of sheets
  for (int i = 1; i <= kSheets; ++i) b.AddSheet(Sheet(b, std::to_string(i), "Sheet No. " + std::to_string(i)));
  b.AddEnd();
  PrimeSpec p;
  p.firstRecord = first;
  b.AddPrime(p);
  Open(b);

  std::vector<SheetPtr> kept;
  {
    THdrList list(Volume(), ctx.App().criteria);
    ASSERT_GE(list.Load(), 0);
    std::vector<TSheetLine> items;
    TAuxList<T5Entry> issuers;
    TAuxList<T6Entry> dockets;
    list.FillList(items, nullptr, issuers, dockets);
    ASSERT_EQ(items.size(), size_t(kSheets));
    // Every seventh sheet, 43 of the 300, is kept while the list goes at the closing brace.
    // Keeping a few spread over the whole run means that memory shared by neighbouring sheets must
    // live until the last of them goes.
    for (size_t i = 0; i < items.size(); i += 7) kept.push_back(items[i].sheet);
  }
  for (size_t k = 0; k < kept.size(); ++k) {
    EXPECT_EQ(TrimBoth(kept[k]->Body.SheetNo()), std::to_string(7 * k + 1));
    EXPECT_EQ(kept[k]->Volume, Volume());
  }
  // The last holders go on another thread, one at a time.
  std::thread([sheets = std::move(kept)]() mutable {
    while (!sheets.empty()) sheets.pop_back();
  }).join();
}

// Loads one after another reuse the store's reader while the text file is the one it names; a
// file put in its place is read anew.
TEST_F(HeadersTest, AReloadReadsTheTextFileTheStoreNamesNow) {
  // The stores built here have the same records; only the first word of the titles differs. That
  // matters because the loop below exchanges the text file alone, and the HDR records of the first
  // store must still point at the right places in it.
  auto build = [this](StoreBuilder& b, const std::string& word) {
    const int32_t first = b.AddVolumeRecord("000001", "1", "0", "Tariff");
    for (const char* no : {"1", "2"}) b.AddSheet(Sheet(b, no, word + " Sheet No. " + no));
    b.AddEnd();
    PrimeSpec p;
    p.firstRecord = first;
    b.AddPrime(p);
  };
  auto titles = [this] {
    THdrList list(Volume(), ctx.App().criteria);
    EXPECT_GE(list.Load(), 0);
    EXPECT_FALSE(store_->DataOpen()) << "a load leaves the text file closed";
    std::vector<TSheetLine> items;
    TAuxList<T5Entry> issuers;
    TAuxList<T6Entry> dockets;
    list.FillList(items, nullptr, issuers, dockets);
    store_->CloseDataBuffer();
    std::vector<std::string> lines;
    for (const TSheetLine& item : items) lines.push_back(item.line);
    return lines;
  };
  StoreBuilder a;
  build(a, "Original");
  Open(a);
  EXPECT_EQ(titles(), (std::vector<std::string>{"Original Sheet No. 1", "Original Sheet No. 2"}));

  // Same layout, other words: a new file renamed over the text file, then the file written over
  // where it stands.
  const std::string dbf = ctx.Native("C:\\STORE") + "/" + StoreBuilder::DbfName(false);
  for (const char* word : {"Replaced", "Rewritten"}) {
    StoreBuilder next;
    build(next, word);
    std::filesystem::create_directories(ctx.Native("C:\\NEXT"));
    next.WriteTo(ctx.Native("C:\\NEXT"));
    const std::string fresh = ctx.Native("C:\\NEXT") + "/" + StoreBuilder::DbfName(false);
    // The two ways of exchange differ in what can be noticed. A rename puts another file under the
    // name, while an overwriting copy keeps the same file and changes its contents, so checking
    // the file's identity alone would miss the second.
    if (std::string(word) == "Replaced")
      std::filesystem::rename(fresh, dbf);
    else
      std::filesystem::copy_file(fresh, dbf, std::filesystem::copy_options::overwrite_existing);
    EXPECT_EQ(titles(), (std::vector<std::string>{std::string(word) + " Sheet No. 1", std::string(word) + " Sheet No. 2"}))
        << word;
  }
}

TEST_F(HeadersTest, FullListRefusesMoreLinesAndKeepsThoseAdded) {
  StoreBuilder b;
  const int32_t first = b.AddVolumeRecord("000001", "1", "0", "Tariff");
  for (const char* no : {"1", "2", "3"}) b.AddSheet(Sheet(b, no, std::string("Sheet No. ") + no));
  b.AddEnd();
  PrimeSpec p;
  p.firstRecord = first;
  b.AddPrime(p);
  Open(b);

  THdrList list(Volume(), ctx.App().criteria);
  list.Load();
  std::vector<TSheetLine> items;
  TAuxList<T5Entry> issuers;
  TAuxList<T6Entry> dockets;
  try {
    // The limit of 2 lets in two of the three sheets, and the third raises the error. Lines added
    // before it are not taken back, so a caller that catches the error is left with a short list.
    list.FillList(items, nullptr, issuers, dockets, 2);
    FAIL() << "no EListNotAdded";
  } catch (const EListNotAdded& e) {
    EXPECT_STREQ(e.what(), "Can't add any more sheet names");
  }
  EXPECT_EQ(items.size(), 2u);
}

TEST_F(HeadersTest, CheckTitlesLogsEachDisagreement) {
  StoreBuilder b;
  const int32_t first = b.AddVolumeRecord("000001", "1", "0", "Tariff");
  // The record says revision 2 while the title says first revised, which is revision 1. Sheet 6
  // has the same revision and a title that agrees, so a check that logged every sheet would fail
  // here too.
  b.AddSheet(Sheet(b, "       5", "First Revised Sheet No. 5", 2));
  b.AddSheet(Sheet(b, "       6", "Second Revised Sheet No. 6", 2));
  b.AddEnd();
  PrimeSpec p;
  p.firstRecord = first;
  b.AddPrime(p);
  Open(b);

  THdrList list(Volume(), ctx.App().criteria);
  std::vector<std::string> log;
  EXPECT_FALSE(list.CheckTitles(log));
  EXPECT_EQ(log, (std::vector<std::string>{"       5:2; First Revised Sheet No. 5"}));
}

}  // namespace
}  // namespace korva::test
