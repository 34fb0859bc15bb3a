// Loading every volume's header list with its title lines, as the sheet list window does for a
// run over all volumes (Load, then FillList, volume after volume), explodes each chunk of a
// compressed store exactly once.
//
// The store is laid out the way stores grow: each volume gets its original sheets in a first
// round of filings and revisions of some of them in a second round, every filing on its own
// chunks. So a volume's chain continues past the other volumes' segments, its text lies in two
// runs of chunks with the other volumes' chunks between them, and in sheet number order (newest
// revision first) its title lines go back and forth between those runs.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "desk/AppContext.h"
#include "store/Cluster.h"
#include "store/Codes.h"
#include "store/Compression.h"
#include "store/Headers.h"
#include "store/StoreBuilder.h"
#include "support/TestSupport.h"

namespace korva::test {
namespace {

constexpr int kVolumes = 4;
constexpr int kSheetsPerVolume = 60;  // originals; every third one is revised in the second round

// The title of a sheet as its text's first line holds it.
std::string Title(int sheetNo, int rev) {
  return std::string(rev == 0 ? "Original" : "First Revised") + " Sheet No. " +
         std::to_string(sheetNo);
}

// A sheet text of about three blocks: the title line and rate lines with runs of blanks.
std::vector<std::string> SheetText(int volume, int sheetNo, int rev) {
  std::vector<std::string> lines = {Title(sheetNo, rev), "",
                                    "                    Volume " + std::to_string(volume)};
  for (int r = 0; r < 14; ++r)
    lines.push_back("   Rate Schedule FT-" + std::to_string(r) + "          " +
                    std::to_string(1000 + 37 * r + sheetNo) + "      " + std::to_string(rev) +
                    "    per Dth of contract demand");
  return lines;
}

// Byte offsets of the chunks of a compressed DBF file.
std::vector<size_t> ChunkOffsets(const std::vector<uint8_t>& dbf) {
  std::vector<size_t> offsets;
  for (size_t at = 0; at + 2 <= dbf.size(); at += ChunkLength(&dbf[at])) {
    offsets.push_back(at);
    if (ChunkLength(&dbf[at]) < 2) break;
  }
  return offsets;
}

struct Expected {
  std::vector<std::vector<std::string>> titles;  // per volume, in sheet list order
};

// Builds the store described at the top into dir; answers each volume's title lines in the order
// the sheet list shows them.
Expected BuildStore(StoreBuilder& b) {
  Expected expected;
  expected.titles.resize(kVolumes);
  std::vector<int32_t> ends(kVolumes);
  std::vector<int32_t> issuers(kVolumes);

  for (int v = 0; v < kVolumes; ++v) {  // first round: the originals
    const std::string code = "00000" + std::to_string(v + 1);
    const int32_t first = b.AddVolumeRecord(code, "1", "0", "ZELD Gas Tariff");
    issuers[v] = b.AddIssuer("Jane Roe, Vice President");
    DocketSpec d;
    d.docket = "RP95-" + std::to_string(v + 1) + "-000";
    d.effectiveDate = Packed(1995, 3, 1);
    const int32_t docket = b.AddDocket(d);
    for (int n = 1; n <= kSheetsPerVolume; ++n) {
      SheetSpec s;
      s.sheetNo = std::to_string(n);
      s.status = n % 3 == 0 ? kStatusSuperseded : kStatusEffective;
      s.issuerRecord = issuers[v];
      s.docketRecord = docket;
      s.SetText(b.AddText(SheetText(v, n, 0)));
      b.AddSheet(s);
    }
    b.EndChunk();  // a filing's text ends with its last chunk
    ends[v] = b.AddEnd();
    PrimeSpec p;
    p.companyName = "Pipeline Company " + std::string(1, char('A' + v));
    p.companyCode = code;
    p.firstRecord = first;
    p.sheetCount = kSheetsPerVolume;
    b.AddPrime(p);
  }

  for (int v = 0; v < kVolumes; ++v) {  // second round: revisions, chained on
    b.Record(ends[v]) = ContinuationRecord::FromEnd(b.Record(ends[v]), b.HdrCount());
    DocketSpec d;
    d.docket = "RP96-" + std::to_string(v + 1) + "-000";
    d.effectiveDate = Packed(1996, 6, 1);
    const int32_t docket = b.AddDocket(d);
    for (int n = 3; n <= kSheetsPerVolume; n += 3) {
      SheetSpec s;
      s.sheetNo = std::to_string(n);
      s.revNo = 1;
      s.issuerRecord = issuers[v];
      s.docketRecord = docket;
      s.SetText(b.AddText(SheetText(v, n, 1)));
      b.AddSheet(s);
    }
    b.EndChunk();
    b.AddEnd();
  }

  for (int v = 0; v < kVolumes; ++v)
    for (int n = 1; n <= kSheetsPerVolume; ++n) {
      if (n % 3 == 0) expected.titles[v].push_back(Title(n, 1));
      expected.titles[v].push_back(Title(n, 0));
    }
  return expected;
}

class HeadersLoadOnceTest : public ContextTest {};

TEST_F(HeadersLoadOnceTest, LoadingEveryVolumeWithTitlesExplodesEachChunkOnce) {
  StoreBuilder b(true);
  const Expected expected = BuildStore(b);
  const std::string dir = ctx.Native("C:\\STORE");
  std::filesystem::create_directories(dir);
  b.WriteTo(dir);
  const std::vector<size_t> chunks = ChunkOffsets(b.Dbf());
  ASSERT_GE(chunks.size(), size_t(2 * kVolumes)) << "every volume's text spans chunks";

  const uint64_t before = DecompressionCount();
  TFileCluster store(ctx.App(), true);
  ASSERT_TRUE(store.Open("C:\\STORE\\ZPRIME", false));
  ASSERT_EQ(store.VolumeList().Count(), size_t(kVolumes));

  for (int v = 0; v < kVolumes; ++v) {
    store.SetCurrentIndex(v);
    THdrList list(store.CurrentVolume(), ctx.App().criteria);
    ASSERT_GE(list.Load(), 0) << "volume " << v << ": " << list.LoadFault();
    std::vector<TSheetLine> items;
    TAuxList<T5Entry> issuers;
    TAuxList<T6Entry> dockets;
    list.FillList(items, std::make_shared<const std::string>(list.VolumeTitle()), issuers, dockets);
    std::vector<std::string> lines;
    for (const auto& item : items) lines.push_back(item.line);
    // Every chunk's titles come out right, so every chunk was exploded at least once.
    EXPECT_EQ(lines, expected.titles[static_cast<size_t>(v)]) << "volume " << v;
  }
  store.CloseDataBuffer();

  EXPECT_EQ(DecompressionCount() - before, chunks.size())
      << "chunks exploded more than once while loading the header lists";
}

}  // namespace
}  // namespace korva::test
