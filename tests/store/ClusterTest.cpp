// The store object: opening stores, the volume list and its lines, and writing PRIME entries.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "desk/AppContext.h"
#include "platform/StoreLock.h"
#include "store/Cluster.h"
#include "store/CopyWriter.h"
#include "store/Fields.h"
#include "store/StoreBuilder.h"
#include "support/TestSupport.h"

namespace korva::test {
namespace {

class ClusterTest : public ContextTest {
 protected:
  // Writes the builder's store into the drive C directory name and answers its PRIME path text.
  std::string Put(StoreBuilder& b, const std::string& name) {
    std::filesystem::create_directories(ctx.Native("C:\\" + name));
    b.WriteTo(ctx.Native("C:\\" + name));
    return "C:\\" + name + "\\" + StoreBuilder::PrimeName(b.Compressed());
  }
  std::unique_ptr<TFileCluster> Store(bool compressed = false) {
    return std::make_unique<TFileCluster>(ctx.App(), compressed);
  }
  std::vector<std::string> Lines(const TFileCluster& s) {
    std::vector<std::string> lines;
    for (const auto& item : s.VolumeList().Items()) lines.push_back(item.line);
    return lines;
  }
  std::vector<PrimeEntry> PrimeRecords(const std::string& primeText) {
    std::string bytes = ctx.Read(primeText);
    std::vector<PrimeEntry> entries(bytes.size() / kPrimeRecordSize);
    for (size_t i = 0; i < entries.size(); ++i)
      std::copy_n(bytes.begin() + std::ptrdiff_t(i * kPrimeRecordSize), kPrimeRecordSize, entries[i].bytes.begin());
    return entries;
  }
};

PrimeSpec Company(const std::string& name, const std::string& code, uint8_t rev = 0) {
  PrimeSpec p;
  p.companyName = name;
  p.companyCode = code;
  p.volRevNo = rev;
  return p;
}

// ---- Open -----------------------------------------------------------------------------------------

TEST_F(ClusterTest, OpenExistingOutputStoreFollowsFlagsAndAnswers) {
  struct Case {
    const char* name;
    bool replaceFlag, addFlag;
    std::vector<Answer> answers;  // to "Add to existing file", then "Delete and rewrite these files?"
    bool opened;
    size_t volumesAfter;  // 1: files kept, 0: replaced by a new store
  };
  const Case cases[] = {
      {"replace flag", true, false, {}, true, 0},
      {"add flag", false, true, {}, true, 1},
      {"both flags: replace wins", true, true, {}, true, 0},
      {"Yes keeps", false, false, {Answer::Yes}, true, 1},
      {"Cancel fails", false, false, {Answer::Cancel}, false, 1},
      {"No then Yes rewrites", false, false, {Answer::No, Answer::Yes}, true, 0},
      {"No then No fails", false, false, {Answer::No, Answer::No}, false, 1},
      {"No then Cancel fails", false, false, {Answer::No, Answer::Cancel}, false, 1},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StoreBuilder b;
    b.AddSimpleVolume(Company("Acme Gas", "000001"), "Tariff", {});
    const std::string prime = Put(b, "OUT" + std::to_string(n++));
    ctx.App().shell.ReplaceExisting = c.replaceFlag;
    ctx.App().shell.AddToExisting = c.addFlag;
    const ExistingStore existing = TakeExistingStore(ctx.App().shell);
    if (!c.answers.empty())
      ctx.prompter.Expect(MessageKind::Confirmation, "Add to existing file", Buttons::YesNoCancel, c.answers[0]);
    if (c.answers.size() > 1)
      ctx.prompter.Expect(MessageKind::Warning, "Delete and rewrite these files?", Buttons::YesNoCancel,
                          c.answers[1]);
    const std::string dir = prime.substr(0, prime.rfind('\\'));
    const std::string before = ctx.Read(prime);
    auto store = Store();
    EXPECT_EQ(store->Open(prime, true, existing), c.opened);
    // Opening never touches the old files: a replacement is built beside them.
    EXPECT_EQ(ctx.Read(prime), before);
    if (c.opened) {
      EXPECT_FALSE(ctx.App().shell.ReplaceExisting);
      EXPECT_FALSE(ctx.App().shell.AddToExisting);
      EXPECT_EQ(store->VolumeList().Count(), c.volumesAfter);
      EXPECT_EQ(store->NewlyCreated(), c.volumesAfter == 0);
      EXPECT_EQ(store->Replacing(), c.volumesAfter == 0);
      // A run that writes the store and ends well swaps the replacement in.
      store->BeginWriting();
      store->EndWriting(true);
      EXPECT_FALSE(store->Replacing());
    }
    EXPECT_EQ(PrimeRecords(prime).size(), c.volumesAfter);
    std::vector<std::string> files = NativeList(ctx.Native(dir));
    std::erase(files, StoreLock::kFileName);
    EXPECT_EQ(files, (std::vector<std::string>{"PRIME", "TARDBF", "TARHDR"}));
    EXPECT_TRUE(ctx.prompter.ScriptDone());
  }
}

TEST_F(ClusterTest, AReplacementThatNoRunEndsWellLeavesTheOldStoreAsItWas) {
  // Dropped by a run that fails, by opening another store outside a run, and by the store
  // object going away.
  for (int way = 0; way < 3; ++way) {
    SCOPED_TRACE(way);
    StoreBuilder b;
    b.AddSimpleVolume(Company("Acme Gas", "000001"), "Tariff", {});
    const std::string prime = Put(b, "KEEP" + std::to_string(way));
    const std::string dir = ctx.Native(prime.substr(0, prime.rfind('\\')));
    const std::vector<std::string> filesBefore = NativeList(dir);
    std::vector<std::string> bytesBefore;
    for (const auto& f : filesBefore) bytesBefore.push_back(ReadFileBytes(dir + "/" + f));
    auto store = Store();
    ASSERT_TRUE(store->Open(prime, true, ExistingStore::Replace));
    ASSERT_TRUE(store->Replacing());
    if (way == 0) {
      store->BeginWriting();
      // The new store gets a volume; the run then fails before it ends.
      PrimeEntry entry;
      entry.SetCompanyName("Other Gas");
      entry.SetCompanyCode("000002");
      store->InsertVolumeLine("Other Gas", std::make_shared<PrimeObject>(entry, store.get()));
      store->RewritePrime();
      EXPECT_EQ(PrimeRecords(prime).size(), 1u);
      store->EndWriting(false);
    } else if (way == 1) {
      ASSERT_TRUE(store->Open("C:\\ELSEWHERE\\PRIME", true));
    }
    store.reset();
    std::vector<std::string> filesAfter = NativeList(dir);
    std::erase(filesAfter, StoreLock::kFileName);
    ASSERT_EQ(filesAfter, filesBefore);
    for (size_t i = 0; i < filesBefore.size(); ++i)
      EXPECT_EQ(ReadFileBytes(dir + "/" + filesBefore[i]), bytesBefore[i]) << filesBefore[i];
  }
}

TEST_F(ClusterTest, OpenForOutputCreatesDirectoryAndEmptyFiles) {
  auto store = Store(true);
  ASSERT_TRUE(store->Open("C:\\NEW\\DEEP\\ZPRIME", true));
  EXPECT_TRUE(store->NewlyCreated());
  EXPECT_EQ(store->Directory(), "C:\\NEW\\DEEP\\");
  // The files are made under the store's writer lock, whose file stays.
  EXPECT_EQ(NativeList(ctx.Native("C:\\NEW\\DEEP")),
            (std::vector<std::string>{StoreLock::kFileName, "ZIPDBF", "ZIPHDR", "ZPRIME"}));
  EXPECT_EQ(ctx.Read("C:\\NEW\\DEEP\\ZPRIME"), "");
}

// DataPosition opens the output buffer again, writing what it holds, unless nothing has had the
// buffer since it was opened.
TEST_F(ClusterTest, DataPositionWritesOutHeldTextOfABufferInUse) {
  auto store = Store();
  ASSERT_TRUE(store->Open("C:\\OUT\\PRIME", true));
  ASSERT_TRUE(store->OpenDataBuffer());
  EXPECT_EQ(store->DataPosition(), 0);
  TextLocation at;
  ASSERT_TRUE(store->OutBuffer()->WriteSheet({"First line", "Second line"}, at));
  EXPECT_EQ(ctx.Read("C:\\OUT\\TARDBF").size(), 0u) << "the sheet's block is held";
  EXPECT_EQ(store->DataPosition(), 1);
  EXPECT_EQ(ctx.Read("C:\\OUT\\TARDBF").size(), 256u) << "written when the buffer is opened again";
  store->CloseDataBuffer();
  ASSERT_TRUE(store->OpenDataBuffer());
  EXPECT_EQ(store->DataPosition(), 1);
}

// A plain writer closed by one volume is opened again for the next: it must go on at the end of
// the file the store names now, also once a replacement has been swapped in under the same name.
TEST_F(ClusterTest, APlainWriterOpenedAgainWritesAtTheEndOfTheStoresFileOfNow) {
  auto store = Store();
  ASSERT_TRUE(store->Open("C:\\OUT\\PRIME", true));
  TextLocation at;
  for (int32_t volume = 0; volume < 2; ++volume) {
    ASSERT_TRUE(store->OpenDataBuffer());
    EXPECT_EQ(store->DataPosition(), volume);
    ASSERT_TRUE(store->OutBuffer()->WriteSheet({"Volume " + std::to_string(volume)}, at));
    EXPECT_EQ(at.TextPos, volume);
    store->CloseDataBuffer();
  }
  EXPECT_EQ(ctx.Read("C:\\OUT\\TARDBF").size(), 512u);

  // Another file renamed over it between volumes (as a writer elsewhere swapping in its own):
  // the writer kept for the next volume writes to the file of that name, at its end.
  ctx.Write("C:\\OUT\\NEWDBF", std::string(3 * 256, '\0'));
  std::filesystem::rename(ctx.Native("C:\\OUT\\NEWDBF"), ctx.Native("C:\\OUT\\TARDBF"));
  ASSERT_TRUE(store->OpenDataBuffer());
  EXPECT_EQ(store->DataPosition(), 3);
  ASSERT_TRUE(store->OutBuffer()->WriteSheet({"Outside"}, at));
  store->CloseDataBuffer();
  ASSERT_EQ(ctx.Read("C:\\OUT\\TARDBF").size(), 1024u) << "written to the file of that name";
  EXPECT_EQ(ctx.Read("C:\\OUT\\TARDBF").substr(3 * 256 + 1, 7), "Outside");
  // The same file grown from outside: the next volume starts after what was added.
  ctx.Write("C:\\OUT\\TARDBF", ctx.Read("C:\\OUT\\TARDBF") + std::string(256, '\0'));
  ASSERT_TRUE(store->OpenDataBuffer());
  EXPECT_EQ(store->DataPosition(), 5);
  store->CloseDataBuffer();
  ctx.Write("C:\\OUT\\TARDBF", std::string(2 * 256, '\0'));  // back to the two volumes' size
  {
    TStoreWriting writing(*store);
    ASSERT_TRUE(store->Open("C:\\OUT\\PRIME", true, ExistingStore::Replace));
    ASSERT_TRUE(store->OpenDataBuffer());
    EXPECT_EQ(store->DataPosition(), 0) << "the replacement's own file, empty";
    ASSERT_TRUE(store->OutBuffer()->WriteSheet({"Replacement"}, at));
    store->CloseDataBufferToDisk();
    EXPECT_EQ(ctx.Read("C:\\OUT\\TARDBF").size(), 512u) << "the old store stays until the swap";
    writing.Commit();
  }
  ASSERT_EQ(ctx.Read("C:\\OUT\\TARDBF").size(), 256u);
  ASSERT_TRUE(store->OpenDataBuffer());
  EXPECT_EQ(store->DataPosition(), 1) << "the file swapped in, not the one it replaced";
  ASSERT_TRUE(store->OutBuffer()->WriteSheet({"After"}, at));
  store->CloseDataBuffer();
  const std::string text = ctx.Read("C:\\OUT\\TARDBF");
  ASSERT_EQ(text.size(), 512u);
  EXPECT_EQ(text.substr(1, 11), "Replacement");
  EXPECT_EQ(text.substr(257, 5), "After");
}

// The HDR file closed by CloseHdr is kept for the next OpenHdr, but never serves once another
// file has taken its name (another program's replacement renamed over it, or the program's
// own), nor for a mode it was not opened in.
TEST_F(ClusterTest, AKeptHdrFileIsNotUsedOnceAnotherFileHasItsName) {
  auto store = Store();
  ASSERT_TRUE(store->Open("C:\\OUT\\PRIME", true));
  HdrRecord record;
  record.SetType(kVolumeRecordType);
  ASSERT_TRUE(store->ReopenHdrForWrite());
  store->AppendRecord(record);
  store->CloseHdr();
  ASSERT_TRUE(store->OpenHdr());
  EXPECT_EQ(store->RecordCount(), 1);
  store->CloseHdr();

  // Three records put in its place, as a writer elsewhere swapping in a new file does.
  const std::string hdr = ctx.Native("C:\\OUT\\TARHDR");
  ctx.Write("C:\\OUT\\NEWHDR", std::string(3 * kHdrRecordSize, '\0'));
  std::filesystem::rename(ctx.Native("C:\\OUT\\NEWHDR"), hdr);
  ASSERT_TRUE(store->OpenHdr());
  EXPECT_EQ(store->RecordCount(), 3);
  store->AppendRecord(record);
  store->CloseHdr();
  EXPECT_EQ(ctx.Read("C:\\OUT\\TARHDR").size(), 4u * kHdrRecordSize) << "written to the file of that name";

  {
    FileModeScope readOnly(ctx.fs, FileMode::ReadOnlyShared);
    ASSERT_TRUE(store->OpenHdr());
    EXPECT_THROW(store->AppendRecord(record), EInOutError) << "opened for reading, as the mode says";
    store->CloseHdr();
  }
  // The file that served the reading takes writes again once it is opened for writing.
  ASSERT_TRUE(store->ReopenHdrForWrite());
  store->AppendRecord(record);
  store->CloseHdr();
  EXPECT_EQ(ctx.Read("C:\\OUT\\TARHDR").size(), 5u * kHdrRecordSize);

  // The program's own replacement: the file swapped in serves from then on.
  {
    TStoreWriting writing(*store);
    ASSERT_TRUE(store->Open("C:\\OUT\\PRIME", true, ExistingStore::Replace));
    ASSERT_TRUE(store->ReopenHdrForWrite());
    EXPECT_EQ(store->RecordCount(), 0);
    store->CloseHdr();
    writing.Commit();
  }
  ASSERT_TRUE(store->ReopenHdrForWrite());
  EXPECT_EQ(store->RecordCount(), 0);
  store->AppendRecord(record);
  store->CloseHdr();
  EXPECT_EQ(ctx.Read("C:\\OUT\\TARHDR").size(), size_t(kHdrRecordSize));
}

TEST_F(ClusterTest, HeldAppendsGoOutInOneWriteBeforeAnyOtherUseOfTheFile) {
  auto store = Store();
  ASSERT_TRUE(store->Open("C:\\OUT\\PRIME", true));
  ASSERT_TRUE(store->ReopenHdrForWrite());
  HdrRecord volume, end;
  volume.SetType(kVolumeRecordType);
  end.SetType(kEndRecordType);
  store->AppendRecord(volume);  // record 0, written at once
  const std::string hdr = "C:\\OUT\\TARHDR";
  int writes = 0;
  ctx.fs.FaultSeam = [&](const FileOperation& op) {
    if (op.kind == FileOperation::kWrite && op.pathText == hdr) ++writes;
    return FileFault{};
  };

  store->HoldAppends();
  EXPECT_EQ(store->AppendRecord(end), 1);
  EXPECT_EQ(store->AppendRecords({volume, volume}), 2);
  EXPECT_EQ(store->RecordCount(), 4) << "counted at once";
  EXPECT_EQ(ctx.Read(hdr).size(), size_t(kHdrRecordSize)) << "not written yet";
  HdrRecord read;
  store->ReadRecordAt(1, read);  // a read writes them first
  EXPECT_EQ(read.Type(), kEndRecordType);
  EXPECT_EQ(ctx.Read(hdr).size(), 4u * kHdrRecordSize);
  EXPECT_EQ(writes, 1);
  store->AppendRecord(end);
  store->WriteRecordAt(end, 0);  // a write elsewhere too, before its own
  EXPECT_EQ(writes, 3);
  store->AppendRecord(volume);
  store->WriteHeldAppends();
  EXPECT_EQ(writes, 4);
  EXPECT_EQ(ctx.Read(hdr).size(), 6u * kHdrRecordSize);

  // A failed write leaves none of them; a close writes what is still held.
  store->HoldAppends();
  store->AppendRecords({volume, end});
  ctx.fs.FaultSeam = [&](const FileOperation& op) {
    return op.kind == FileOperation::kWrite ? FileFault{ENOSPC, kHdrRecordSize + 7} : FileFault{};
  };
  EXPECT_THROW(store->WriteHeldAppends(), EInOutError);
  ctx.fs.FaultSeam = nullptr;
  EXPECT_EQ(store->RecordCount(), 6);
  EXPECT_EQ(ctx.Read(hdr).size(), 6u * kHdrRecordSize);
  store->HoldAppends();
  store->AppendRecord(end);
  store->CloseHdr();
  EXPECT_EQ(ctx.Read(hdr).size(), 7u * kHdrRecordSize);
  ASSERT_TRUE(store->ReopenHdrForWrite());
  EXPECT_EQ(store->AppendRecord(end), 7) << "appends go to the file again";
  EXPECT_EQ(ctx.Read(hdr).size(), 8u * kHdrRecordSize);
  // A write the closing could not make is raised by WriteHeldAppends.
  store->HoldAppends();
  store->AppendRecord(end);
  ctx.fs.FaultSeam = [&](const FileOperation& op) {
    return op.kind == FileOperation::kWrite ? FileFault{ENOSPC, 0} : FileFault{};
  };
  ASSERT_TRUE(store->ReopenHdrForWrite());
  ctx.fs.FaultSeam = nullptr;
  EXPECT_THROW(store->WriteHeldAppends(), EInOutError);
  EXPECT_EQ(store->RecordCount(), 8);
  EXPECT_EQ(ctx.Read(hdr).size(), 8u * kHdrRecordSize);
  store->CloseHdr();
}

TEST_F(ClusterTest, OpenInputStoreWithoutPrimeSaysCantFind) {
  auto store = Store();
  EXPECT_FALSE(store->Open("C:\\NONE\\PRIME", false));
  EXPECT_EQ(ctx.prompter.Texts(), (std::vector<std::string>{"Can't find C:\\NONE\\PRIME"}));
  EXPECT_FALSE(NativeExists(ctx.Native("C:\\NONE")));
}

TEST_F(ClusterTest, SplitStoreSameNameAgainExtendsWithoutQuestion) {
  auto store = Store();
  store->SetBaseDirectory("C:\\SPLIT\\");
  ExistingStore existing = ExistingStore::Ask;
  ASSERT_TRUE(store->OpenSplitStore("000123", existing));
  EXPECT_TRUE(NativeExists(ctx.Native("C:\\SPLIT\\000123\\PRIME")));
  EXPECT_EQ(existing, ExistingStore::Add);  // later split stores of the run are extended
  existing = ExistingStore::Ask;
  EXPECT_TRUE(store->OpenSplitStore("000123", existing));  // no question scripted: none may be asked
  EXPECT_FALSE(store->NewlyCreated());
}

TEST_F(ClusterTest, SplitStoreNameMustBeOnePathComponent) {
  for (const std::string name : {"..", "../x", "a\\b", "C:", "", "ab\x01"}) {
    SCOPED_TRACE(name);
    auto store = Store();
    store->SetBaseDirectory("C:\\SPLIT\\");
    ExistingStore existing = ExistingStore::Ask;
    EXPECT_FALSE(store->OpenSplitStore(name, existing));
  }
  EXPECT_FALSE(NativeExists(ctx.Native("C:\\SPLIT")));
  EXPECT_FALSE(NativeExists(ctx.Native("C:\\x")));
}

// ---- Volume lines ---------------------------------------------------------------------------------

TEST_F(ClusterTest, VolumeLineLayout) {
  PrimeSpec p = Company("Acme Gas Co", "000123", 1);
  p.volId = "2A";
  p.sheetCount = 42;
  p.lowSheetNo = "       5";
  p.highSheetNo = "  0120A ";
  PrimeObject o(p.Entry(), nullptr);
  EXPECT_EQ(o.VolumeLine(), std::string("Acme Gas Co") + std::string(35, ' ') + "   First Vol 2A:    42 Sheets, " +
                                "5-120A    ; 000123");
}

TEST_F(ClusterTest, VolumeLineParts) {
  struct Case {
    const char* name;
    std::string company;
    uint8_t rev;
    uint16_t sheetCount;
    std::string low, high;
    std::string wantName;   // first 46 characters, trailing blanks removed
    std::string wantRest;   // from character 47 to the ":" and the range
  };
  const Case cases[] = {
      {"anr in any case", "anr Pipeline", 0, 0, kBlankSheetNo, kBlankSheetNo, "ANR Pipeline", "Original Vol 1:     0 Sheets, -         "},
      {"lng inside", "Texas lng Co", 12, 3, "1", "3", "Texas LNG Co", " Twelfth Vol 1:     3 Sheets, 1-3       "},
      {"anr wins over lng", "Anr lng Co", 13, 1, "1", "1", "ANR lng Co", "   13'th Vol 1:     1 Sheets, 1-1       "},
      {"DOS n-tilde letters", "Compa\xA4ia \xA5u \xA4", 2, 0xFFFF, "0000", "12345678", "Compa\xF1ia \xD1u \xA4",
       "  Second Vol 1:    -1 Sheets, 0-1234    "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PrimeSpec p = Company(c.company, "000001", c.rev);
    p.sheetCount = c.sheetCount;
    p.lowSheetNo = c.low;
    p.highSheetNo = c.high;
    PrimeObject o(p.Entry(), nullptr);
    std::string line = o.VolumeLine();
    ASSERT_EQ(line.size(), 46u + 8 + 7 + 6 + 9 + 10 + 2 + 6);
    EXPECT_EQ(TrimRight(line.substr(0, 46)), c.wantName);
    EXPECT_EQ(line.substr(46, 8 + 7 + 6 + 9 + 10), c.wantRest);
  }
}

TEST_F(ClusterTest, ListLinesByStoreKindAndMode) {
  StoreBuilder b;
  b.AddSimpleVolume(Company("Zeta Gas", "000002"), "ZELD Gas Tariff", {});
  b.AddSimpleVolume(Company("acme gas", "000001"), "Pro forma tariff", {});
  b.AddSimpleVolume(Company("Acme Gas", "000001"), "ZELD Gas Tariff", {});
  const std::string prime = Put(b, "S");
  const std::string acme = "Acme Gas" + std::string(38, ' ');
  const std::string acmeLower = "acme gas" + std::string(38, ' ');
  const std::string zeta = "Zeta Gas" + std::string(38, ' ');
  const std::string tail = ":     0 Sheets, -         ";

  auto input = Store();
  ASSERT_TRUE(input->Open(prime, false));
  EXPECT_EQ(Lines(*input), (std::vector<std::string>{acme + "Original Vol 1" + tail, acmeLower + "ProForma Vol 1" + tail,
                                                     zeta + "Original Vol 1" + tail}));

  input->SetGuruLines(true);
  ASSERT_TRUE(input->ReadVolumeList());
  EXPECT_EQ(input->VolumeList().Line(2), zeta + "Original Vol 1" + tail + "; 000002");

  auto output = Store();
  ASSERT_TRUE(output->Open(prime, true, ExistingStore::Add));
  EXPECT_EQ(Lines(*output), (std::vector<std::string>{acme + "Original Vol 1", acmeLower + "ProForma Vol 1",
                                                      zeta + "Original Vol 1"}));
  EXPECT_EQ(output->FindVolumeLine(acme + "ProForma Vol 1:   12 Sheets"), 1);
  EXPECT_EQ(output->CurrentIndex(), 1);
  EXPECT_EQ(output->FindVolumeLine("ACME GAS" + std::string(38, ' ') + "Original Vol 1"), 0);
  EXPECT_EQ(output->FindVolumeLine(acme + "   First Vol 1"), -1);
}

TEST_F(ClusterTest, EntryWithFirstRecordOutsideHdrIsStillListed) {
  StoreBuilder b;
  b.AddSimpleVolume(Company("Acme Gas", "000001"), "A", {});
  b.AddSimpleVolume(Company("Beta Gas", "000002"), "Pro Forma", {});
  b.Prime(0).SetFirstRecord(99);
  auto store = Store();
  ASSERT_TRUE(store->Open(Put(b, "F"), false));
  ASSERT_EQ(store->VolumeList().Count(), 2u);
  EXPECT_EQ(store->VolumeList().Line(0).substr(46, 8), "Original");
  EXPECT_EQ(store->VolumeList().Line(1).substr(46, 8), "ProForma");
}

TEST_F(ClusterTest, DataBufferWithoutItsFileIsNotOpen) {
  StoreBuilder b;
  b.AddSimpleVolume(Company("Acme Gas", "000001"), "A", {});
  auto store = Store();
  ASSERT_TRUE(store->Open(Put(b, "B"), false));
  std::filesystem::remove(ctx.Native("C:\\B\\TARDBF"));
  EXPECT_EQ(store->DataBuffer(), nullptr);
  EXPECT_FALSE(store->DataOpen());
  EXPECT_FALSE(ctx.prompter.Texts().empty());  // the reader said why
}

// ---- PRIME entries --------------------------------------------------------------------------------

TEST_F(ClusterTest, DuplicateLineIsListedOnceButKeptInFile) {
  StoreBuilder b;
  b.AddSimpleVolume(Company("Acme Gas", "000001"), "A", {});
  b.AddSimpleVolume(Company("ACME GAS", "000001"), "B", {});
  b.AddSimpleVolume(Company("Beta Gas", "000002"), "C", {});
  const std::string prime = Put(b, "D");
  ctx.App().shell.AddToExisting = true;
  auto store = Store();
  ASSERT_TRUE(store->Open(prime, true, TakeExistingStore(ctx.App().shell)));
  ASSERT_EQ(store->VolumeList().Count(), 2u);
  EXPECT_EQ(store->VolumeList().Object(0)->Entry.CompanyName(), "Acme Gas");  // the first one stays

  store->RewritePrime();
  auto records = PrimeRecords(prime);
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].CompanyName(), "Acme Gas");
  EXPECT_EQ(records[1].CompanyName(), "Beta Gas");
  EXPECT_EQ(records[2].CompanyName(), "ACME GAS");  // the left-out entry follows the listed ones
  EXPECT_EQ(store->VolumeList().Count(), 2u);
}

TEST_F(ClusterTest, EntriesAreWrittenToTheRecordTheyWereReadFrom) {
  // Another program wrote this PRIME file out of our order: Zeta before Acme.
  StoreBuilder b;
  b.AddSimpleVolume(Company("Zeta Gas", "000002"), "Z", {});
  b.AddSimpleVolume(Company("Acme Gas", "000001"), "A", {});
  const std::string prime = Put(b, "O");
  const std::string before = ctx.Read(prime);
  ctx.App().shell.AddToExisting = true;
  auto store = Store();
  ASSERT_TRUE(store->Open(prime, true, TakeExistingStore(ctx.App().shell)));
  ASSERT_EQ(store->VolumeList().Object(0)->Entry.CompanyName(), "Acme Gas");

  store->SetCurrentIndex(0);
  store->AdjustSheetCount(-3);
  auto records = PrimeRecords(prime);
  EXPECT_EQ(records[1].SheetCount(), 0xFFFD);  // Acme's record, lowered below zero
  EXPECT_EQ(ctx.Read(prime).substr(0, kPrimeRecordSize), before.substr(0, kPrimeRecordSize));  // Zeta untouched

  PrimeEntry changed = store->VolumeList().Object(1)->Entry;  // Zeta, listed second
  changed.SetSheetCount(7);
  store->UpdateVolumeRecord(changed, 1);
  records = PrimeRecords(prime);
  EXPECT_EQ(records[0].SheetCount(), 7);  // written where Zeta was read from
  EXPECT_EQ(records[1].CompanyName(), "Acme Gas");
  EXPECT_EQ(store->VolumeList().Object(1)->Entry.SheetCount(), 7);

  changed.SetCompanyName("Able Gas");  // now sorts first: the file is put in list order
  store->UpdateVolumeRecord(changed, 1);
  records = PrimeRecords(prime);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].CompanyName(), "Able Gas");
  EXPECT_EQ(records[1].CompanyName(), "Acme Gas");
}

TEST_F(ClusterTest, FailedRewriteLeavesOldPrimeFile) {
  StoreBuilder b;
  b.AddSimpleVolume(Company("Acme Gas", "000001"), "A", {});
  const std::string prime = Put(b, "R");
  const std::string before = ctx.Read(prime);
  ctx.App().shell.AddToExisting = true;
  auto store = Store();
  ASSERT_TRUE(store->Open(prime, true, TakeExistingStore(ctx.App().shell)));
  store->VolumeList().Object(0)->Entry.SetSheetCount(99);
  store->BeforePrimeRename = [](const std::string&) {
    throw EInOutError(EInOutError::kDiskFull, "Disk full");
  };
  EXPECT_THROW(store->RewritePrime(), EInOutError);
  EXPECT_EQ(ctx.Read(prime), before);
  EXPECT_EQ(NativeList(ctx.Native("C:\\R")), (std::vector<std::string>{"PRIME", "TARDBF", "TARHDR"}));
}

TEST_F(ClusterTest, PrimeReadErrorKeepsPartialListAndBlocksRewrite) {
  StoreBuilder b;
  b.AddSimpleVolume(Company("Acme Gas", "000001"), "A", {});
  const std::string prime = Put(b, "E");
  ctx.App().shell.AddToExisting = true;
  auto store = Store();
  ASSERT_TRUE(store->Open(prime, true, TakeExistingStore(ctx.App().shell)));
  std::filesystem::remove(ctx.Native("C:\\E\\TARHDR"));
  EXPECT_FALSE(store->ReadVolumeList());
  EXPECT_EQ(ctx.prompter.Texts().back(), "Error in reading Prime file");
  const std::string before = ctx.Read(prime);
  EXPECT_THROW(store->RewritePrime(), EInOutError);
  EXPECT_EQ(ctx.Read(prime), before);
}

// A copy writer that writes a minimal chain (volume record and end record) for a new volume and
// one more segment for a merge, as the copy run's writer would.
class FakeWriter : public TCopyWriter {
 public:
  FakeWriter(TFileCluster& store, bool writes) : store_(store), writes_(writes) {}
  void CopyNewVolume(PrimeObject& entry) override {
    calls.push_back("new");
    if (!writes_) return;
    VolumeRecord v;
    v.SetVolumeName("Copied");
    store_.WriteVolumeRecord(v);
    store_.AppendRecord(EndRecord());
    entry.AddStatistics({"       1", "       2"});
  }
  SegmentLink MergeIntoVolume(PrimeObject& entry) override {
    calls.push_back("merge");
    entry.AddStatistics({"       3"});
    return {};
  }
  void ShowCopyMode(const std::string& caption) override { captions.push_back(caption); }
  std::vector<std::string> calls, captions;

 private:
  TFileCluster& store_;
  bool writes_;
};

TEST_F(ClusterTest, AddVolumeAddsThenMerges) {
  auto store = Store();
  ASSERT_TRUE(store->Open("C:\\TO\\PRIME", true));
  StoreBuilder from;
  from.AddSimpleVolume(Company("Acme Gas", "000001"), "A", {});
  const PrimeEntry entry = from.Prime(0);
  const std::string line = PrimeObject(entry, nullptr).VolumeLine();
  FakeWriter writer(*store, true);
  store->AddVolume(line, writer, entry);
  store->AddVolume(line, writer, entry);
  EXPECT_EQ(writer.calls, (std::vector<std::string>{"new", "merge"}));
  EXPECT_EQ(writer.captions, (std::vector<std::string>{"Adding", "Merging"}));
  auto records = PrimeRecords("C:\\TO\\PRIME");
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].FirstRecord(), 0);
  EXPECT_EQ(records[0].SheetCount(), 3);
  EXPECT_EQ(records[0].LowSheetNo(), "       1");
  EXPECT_EQ(records[0].HighSheetNo(), "       3");
}

TEST_F(ClusterTest, AddVolumeWithNothingWrittenAddsNoEntry) {
  // An entry whose volume record was never written would point at the next volume's chain.
  auto store = Store();
  ASSERT_TRUE(store->Open("C:\\TO\\PRIME", true));
  StoreBuilder from;
  from.AddSimpleVolume(Company("Empty Gas", "000009"), "E", {});
  from.AddSimpleVolume(Company("Acme Gas", "000001"), "A", {});
  FakeWriter none(*store, false), some(*store, true);
  store->AddVolume(PrimeObject(from.Prime(0), nullptr).VolumeLine(), none, from.Prime(0));
  store->AddVolume(PrimeObject(from.Prime(1), nullptr).VolumeLine(), some, from.Prime(1));
  auto records = PrimeRecords("C:\\TO\\PRIME");
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].CompanyName(), "Acme Gas");
  EXPECT_EQ(records[0].FirstRecord(), 0);
}

}  // namespace
}  // namespace korva::test
