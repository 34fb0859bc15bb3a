/*
 * Builds the fixed-column records of a filing, runs them through the import into a store on disk,
 * and reads the stored volumes back for comparison. An import writes the filing to a file, opens a
 * store, hands it to the import window and keeps the log, the refused count and the questions
 * asked in the fixture. Reading opens the store again through a new cluster, so it sees what
 * reached the disk. Import and read-back both build the store's name from storeDir and the
 * compressed flag, so a test must use the same pair for both.
 */
#include "ImportHarness.h"

#include "platform/DosFs.h"
#include "store/Fields.h"
#include "store/Sheets.h"
#include "store/StoreCheck.h"
#include "store/TextReader.h"

namespace korva::test {

namespace {

// Text is cut or filled with blanks on the right, and an empty text becomes a blank field.
// Right-aligned numbers are the caller's task: "1" in four columns becomes "1   ", so tests pass "
// 1".
std::string Col(const std::string& text, size_t width) {
  std::string s = text.substr(0, std::min(text.size(), width));
  s.resize(width, ' ');
  return s;
}

}  // namespace

std::string TF00(const std::string& docket, const std::string& date) { return "TF00" + Col(docket, 20) + Col(date, 6); }

// In the record the date stands in columns 11 to 16, before the name, although it is the last
// parameter.
std::string TF01(const std::string& number, const std::string& name, const std::string& date) {
  return "TF01" + Col(number, 6) + Col(date, 6) + name;
}

std::string TF02(const std::string& volume, const std::string& rev, const std::string& title) {
  return "TF02" + Col(volume, 4) + Col(rev, 3) + title;
}

// The format takes four columns: orientation, two digits of characters per inch, and lines per
// inch, so "P106" is portrait, 10 and 6.
std::string TF03(const std::string& sheetNo, const std::string& rev, const std::string& title,
                 const std::string& alt, const std::string& type, const std::string& format) {
  return "TF03" + Col(sheetNo, 8) + Col(rev, 3) + Col(alt, 2) + Col(type, 2) + Col(format, 4) + title;
}

std::string TF04(const std::string& from, const std::string& to, const std::string& text) {
  return "TF04" + Col(from, 8) + Col(to, 8) + text;
}

std::string TF05(const std::string& issuer) { return "TF05" + issuer; }

std::string TF06(const std::string& issue, const std::string& complianceDate,
                 const std::string& complianceDkt, const std::string& effective) {
  return "TF06" + Col(issue, 6) + Col(complianceDate, 6) + Col(complianceDkt, 20) + Col(effective, 6);
}

void ImportTest::Import(const Lines& filing, bool compressed, const std::string& eol) {
  std::string bytes;
  for (const auto& l : filing) bytes += l + eol;
  ImportBytes(bytes, compressed);
}

// A failed ASSERT returns from this helper only. The calling test goes on, with the log and counts
// of the import before.
void ImportTest::ImportBytes(const std::string& bytes, bool compressed) {
  ctx.Write(kFilingPath, bytes);
  AppContext& app = ctx.App();
  auto store = std::make_unique<TFileCluster>(app, compressed);
  if (workerThreads > 0) store->SetWorkerThreads(workerThreads);
  // Must be set before Open, because Open's last argument is worked out from the shell.
  app.shell.AddToExisting = true;
  ASSERT_TRUE(store->Open(storeDir + (compressed ? "ZPRIME" : "PRIME"), true, TakeExistingStore(app.shell)));
  SheetItems sheetList;
  AnsweringVerifyView view(unknown);
  FixedDocketAnswer docket(docketAnswer);
  TAddSheets window(app, sheetList, view, docket, TVerifyDlg::kDefaultVerifierDir);
  // The import takes over the store here, so the pointer must not be used afterwards.
  ASSERT_TRUE(window.ImportFiling(std::move(store), kFilingPath));
  // The window and both answering objects end with this function, so their results are copied into
  // the fixture.
  log = window.ErrorBox;
  lastRefused = window.RefusedSheets;
  verifierAsked = view.Asked();
  docketAsked = docket.Asked();
  EXPECT_TRUE(sheetList.Empty()) << "every volume was committed";
}

std::vector<StoredVolume> ImportTest::Volumes(bool compressed) {
  std::vector<StoredVolume> out;
  AppContext& app = ctx.App();
  TFileCluster store(app, compressed);
  if (!store.Open(storeDir + (compressed ? "ZPRIME" : "PRIME"), false)) {
    ADD_FAILURE() << "store does not open";
    return out;
  }
  for (size_t v = 0; v < store.VolumeList().Count(); ++v) {
    auto object = store.VolumeList().Object(v);
    StoredVolume vol;
    vol.line = store.VolumeList().Line(v);
    vol.entry = object->Entry;
    // The header file is opened before the walker starts and closed again after each volume,
    // together with the text buffer.
    store.OpenHdr();
    TDataBuffer* reader = store.DataBuffer();
    TChainWalker walker(store, object->Entry.FirstRecord());
    HdrRecord r;
    int32_t n;
    while (walker.Next(r, n)) {
      // One letter is added for each record in chain order, so a test can compare a whole chain
      // with a string such as "VIDSSE". An unexpected type shows up as "?" instead of being lost.
      switch (r.Type()) {
        case kVolumeRecordType:
          vol.chain += "V";
          vol.volumeName = VolumeRecord(r).VolumeName();
          break;
        case kIssuerRecordType: vol.chain += "I"; break;
        case kDocketRecordType: vol.chain += "D"; break;
        case kEndRecordType: vol.chain += "E"; break;
        case kContinuationRecordType: vol.chain += "C"; break;
        case kSheetRecordType: {
          vol.chain += "S";
          StoredSheet s;
          s.record = n;
          s.body = SheetBody::FromRecord(r);
          TSheet sheet(s.body, n, object);
          s.title = sheet.TitleLine(reader);
          sheet.ReadText(s.text, reader, app.prompter);
          // A negative record number means that the sheet has no issuer or docket; 0 is a valid
          // record.
          if (s.body.IssuerRecord() >= 0) s.issuer = T5Entry::FromFile(store, s.body.IssuerRecord())->Issuer;
          if (s.body.DocketRecord() >= 0) {
            s.docket = T6Entry::FromFile(store, s.body.DocketRecord())->Body;
            s.hasDocket = true;
          }
          vol.sheets.push_back(std::move(s));
          break;
        }
        default: vol.chain += "?";
      }
    }
    // The loop may also have ended because of damage, and a broken chain would then look like a
    // short one.
    EXPECT_FALSE(walker.Damaged()) << walker.Damage();
    store.CloseHdr();
    store.CloseDataBuffer();
    out.push_back(std::move(vol));
  }
  return out;
}

void ImportTest::ExpectSound(bool compressed) {
  TFileCluster store(ctx.App(), compressed);
  ASSERT_TRUE(store.Open(storeDir + (compressed ? "ZPRIME" : "PRIME"), false));
  StoreCheckResult result = CheckStore(store);
  // Every fault becomes a failure of its own, so one run lists them all.
  for (const auto& f : result.faults) ADD_FAILURE() << FaultLine(f);
}

// Needed before Import in a test that expects a company to be known; without it the company is put
// to the verifier view.
void ImportTest::WriteVerifier(const std::vector<std::pair<std::string, std::string>>& companies) {
  StoreBuilder b(true);
  for (const auto& [name, code] : companies) {
    PrimeSpec p;
    p.companyName = name;
    p.companyCode = code;
    b.AddPrime(p);
  }
  ctx.fs.CreateDirs("C:\\ZIP");
  b.WriteTo(ctx.Native("C:\\ZIP"));
}

}  // namespace korva::test
