// The search over a whole store: the word index and reading every sheet find the same lines, the
// index follows a changed store volume by volume, and a damaged or foreign index file is built
// again rather than believed.
#include "search/StoreSearch.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "desk/AppContext.h"
#include "search/SearchIndex.h"
#include "shell/DesktopStore.h"
#include "store/Cluster.h"
#include "store/SheetSelection.h"
#include "support/TestSupport.h"

namespace korva {
namespace {

// Searches small two-volume stores in two ways, by Stream(), which reads the sheets, and by
// Indexed(), which goes through a word index kept in a file, and compares the lines found. The
// texts here are chosen for word borders, hyphens, phrases running over a line end and a line
// without a word. Store() writes and opens a store, Lines() makes its hits comparable, and
// IndexPath() names one file that successive TSearchIndex objects share, so what one writes the
// next one finds. The later tests change or damage the store or that file between searches.
std::vector<test::DesktopVolume> SearchVolumes() {
  auto volumes = test::DesktopVolumes();
  volumes[0].sheets[2].text = {"Original Sheet No. 3", "RATE SCHEDULE FT", "Firm", "Transportation Service",
                               "CORPORATE RATE", "rates  F-1 Rate-Zone"};
  volumes[1].sheets[0].text = {"Original Sheet No. 10", "GENERAL TERMS AND CONDITIONS", "interruptible storage",
                               "Rate (firm)", "RATESCH", "$ 1.23"};
  return volumes;
}

class StoreSearchTest : public test::ContextTest {
 protected:
  // Plain and compressed stores get separate directories, so both can be open in one test. Calling
  // it again with the same flag writes over the earlier store of that kind, which is how a test
  // changes a store the index already knows.
  std::unique_ptr<TFileCluster> Store(bool compressed, const std::vector<test::DesktopVolume>& volumes) {
    const std::string dir = compressed ? "C:\\ZSTORE" : "C:\\STORE";
    std::filesystem::create_directories(ctx.Native(dir));
    test::WriteDesktopStore(ctx.Native(dir), compressed, volumes);
    auto store = std::make_unique<TFileCluster>(ctx.App(), compressed);
    EXPECT_TRUE(store->Open(dir + "\\" + test::StoreBuilder::PrimeName(compressed), false));
    return store;
  }
  // Joins title, line number and text with bars, so a failing comparison prints readable lines and
  // also shows a wrong order.
  static std::vector<std::string> Lines(const std::vector<TStoreHit>& hits) {
    std::vector<std::string> out;
    for (const auto& h : hits) out.push_back(h.title + "|" + std::to_string(h.line) + "|" + h.text);
    return out;
  }
  std::string IndexPath() const { return ctx.Native("C:\\") + "/store.words"; }
};

TEST_F(StoreSearchTest, IndexAndReadingEverySheetFindTheSameLines) {
  struct Case {
    const char* phrase;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"rate", {"Original Sheet No. 1|3|Rate Schedules ..... 5", "Original Sheet No. 3|2|RATE SCHEDULE FT", "Original Sheet No. 3|5|CORPORATE RATE",
                "Original Sheet No. 3|6|rates  F-1 Rate-Zone", "Original Sheet No. 10|4|Rate (firm)"}},
      {"rate sch", {"Original Sheet No. 1|3|Rate Schedules ..... 5", "Original Sheet No. 3|2|RATE SCHEDULE FT"}},
      {"firm transportation", {"Original Sheet No. 3|3|Firm"}},
      {"f-1 rate", {"Original Sheet No. 3|6|rates  F-1 Rate-Zone"}},
      {"f-1 rate-z", {"Original Sheet No. 3|6|rates  F-1 Rate-Zone"}},
      // A later word may go on inside the word before it: the index must not lose that hit.
      {"general te rms", {"Original Sheet No. 10|2|GENERAL TERMS AND CONDITIONS"}},
      {"interruptible storage", {"Original Sheet No. 10|3|interruptible storage"}},
      {"superseding", {"First Revised Sheet No. 2|2|Superseding: RATES"}},
      {"superseding: rates", {"First Revised Sheet No. 2|2|Superseding: RATES"}},
      {"$", {"Original Sheet No. 10|6|$ 1.23"}},
      {"ratesch x", {}},
      {"pipeline", {}},
  };
  for (bool compressed : {false, true}) {
    SCOPED_TRACE(compressed ? "compressed" : "plain");
    auto store = Store(compressed, SearchVolumes());
    // The plain pass leaves its index in this file, so it is removed to make the compressed pass
    // build one from nothing. On the first pass there is no file, which remove() reports as false
    // and not as an error.
    std::filesystem::remove(IndexPath());
    TSearchIndex index(IndexPath());
    for (const Case& c : cases) {
      SCOPED_TRACE(c.phrase);
      TStoreSearch search(*store, EverySheet());
      const auto streamed = Lines(search.Stream(c.phrase));
      EXPECT_EQ(streamed, c.expected);
      EXPECT_EQ(Lines(search.Indexed(c.phrase, index)), streamed);
      EXPECT_EQ(search.UsedIndex(), std::string(c.phrase) != "$");
    }
  }
}

TEST_F(StoreSearchTest, HitsCarryTheirVolumeAndTheScopeLimitsThem) {
  auto store = Store(false, SearchVolumes());
  TStoreSearch search(*store, EverySheet());
  search.SetVolumes({1});
  TSearchIndex index(IndexPath());
  const auto hits = search.Indexed("rate", index);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].volumeIndex, 1);
  EXPECT_EQ(hits[0].volumeLine, store->VolumeList().Line(1));
  // The sheet number is stored right-aligned in eight characters, so "10" has six spaces before
  // it.
  EXPECT_EQ(hits[0].sheet->Body.SheetNo(), "      10");
  EXPECT_EQ(hits[0].ViewerLine(), 2);
}

TEST_F(StoreSearchTest, AChangedVolumeIsIndexedAgainAndTheOthersAreKept) {
  auto volumes = SearchVolumes();
  {
    // The inner block closes the first store and its index before the store is written again; only
    // the index file carries over to the second half.
    auto store = Store(false, volumes);
    TSearchIndex index(IndexPath());
    ASSERT_TRUE(index.Update(*store));
    EXPECT_EQ(index.VolumesIndexed(), 2u);
    ASSERT_TRUE(index.Update(*store));
    EXPECT_EQ(index.VolumesIndexed(), 0u);  // nothing changed: not looked at again
  }
  // Beta gets a new sheet, as an import appends it; Alpha's records stay where they were.
  volumes[1].sheets.push_back({"      12", 0, 2, 3, 1, 'P', {"Original Sheet No. 12", "new interruptible rate"}});
  auto store = Store(false, volumes);
  TSearchIndex index(IndexPath());
  TStoreSearch search(*store, EverySheet());
  // Indexed() brings the index up to date by itself, so no Update() is needed before it. Of the
  // two volumes only the changed one is read again, hence the count of 1, and Rebuilt() stays
  // false because the file as a whole was kept.
  const auto hits = search.Indexed("interruptible", index);
  EXPECT_TRUE(search.UsedIndex());
  EXPECT_EQ(index.VolumesIndexed(), 1u);
  EXPECT_FALSE(index.Rebuilt());
  EXPECT_EQ(Lines(hits), (std::vector<std::string>{"Original Sheet No. 10|3|interruptible storage",
                                                   "Original Sheet No. 12|2|new interruptible rate"}));
}

TEST_F(StoreSearchTest, ADamagedOrForeignIndexFileIsBuiltAgain) {
  auto store = Store(false, SearchVolumes());
  for (const std::string& bytes : {std::string("not a database at all, just bytes\n"), std::string(8192, '\0')}) {
    std::filesystem::remove(IndexPath());
    ctx.Write("C:\\store.words", bytes);
    TSearchIndex index(IndexPath());
    TStoreSearch search(*store, EverySheet());
    EXPECT_EQ(Lines(search.Indexed("interruptible storage", index)),
              (std::vector<std::string>{"Original Sheet No. 10|3|interruptible storage"}));
    // Reading every sheet would find the same line, so only this check shows that the answer came
    // from an index built anew.
    EXPECT_TRUE(search.UsedIndex()) << index.Why();
  }
  // The index of another store in the same file is not believed either.
  auto other = Store(true, test::DesktopVolumes());
  // The file still holds the plain store's index, which knows "interruptible". The other store has
  // no such word, so any hit below would come from entries left behind.
  TSearchIndex index(IndexPath());
  ASSERT_TRUE(index.Update(*other));
  EXPECT_TRUE(index.Rebuilt());
  TStoreSearch search(*other, EverySheet());
  EXPECT_TRUE(search.Indexed("interruptible", index).empty());
}

// Sheet text that cannot be read is damage met, by the search that reads every sheet and by the
// search through an index, also one made by an earlier run that did not read the sheet again.
TEST_F(StoreSearchTest, UnreadableTextIsDamageMetWithOrWithoutTheIndex) {
  auto store = Store(false, SearchVolumes());
  // The text file is cut to 256 bytes after the store was opened, so the damage is there for the
  // search that follows to meet.
  std::filesystem::resize_file(ctx.Native("C:\\STORE\\") + test::StoreBuilder::DbfName(false), 256);
  {
    TStoreSearch search(*store, EverySheet());
    search.Stream("rate");
    EXPECT_FALSE(store->DamageMet().empty());
  }
  // Run 0 builds the index over both volumes; run 1 finds it up to date and indexes none. Each run
  // opens a new store object, whose damage list must be filled even when the text is not read for
  // indexing.
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    auto fresh = Store(false, SearchVolumes());
    std::filesystem::resize_file(ctx.Native("C:\\STORE\\") + test::StoreBuilder::DbfName(false), 256);
    TSearchIndex index(IndexPath());
    TStoreSearch search(*fresh, EverySheet());
    search.Indexed("rate", index);
    EXPECT_TRUE(search.UsedIndex());
    EXPECT_EQ(index.VolumesIndexed(), run == 0 ? 2u : 0u);
    EXPECT_FALSE(fresh->DamageMet().empty());
  }
}

TEST_F(StoreSearchTest, AnIndexThatCannotBeWrittenLeavesTheSearchToReadEverySheet) {
  auto store = Store(false, SearchVolumes());
  // The directory does not exist, so the index file cannot be created. The search must still find
  // its one line, and Why() must give a reason.
  TSearchIndex index(ctx.Native("C:\\") + "/no/such/dir/store.words");
  TStoreSearch search(*store, EverySheet());
  EXPECT_EQ(search.Indexed("interruptible", index).size(), 1u);
  EXPECT_FALSE(search.UsedIndex());
  EXPECT_FALSE(index.Why().empty());
}

}  // namespace
}  // namespace korva
