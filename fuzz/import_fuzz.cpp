// Fuzz target: the filing reader. The input is an ASCII filing; it is imported twice into a store
// in a temporary directory (the second time every volume exists, so the duplicate finder and the
// chain extension run too), and the store must then pass the integrity check. The first byte
// chooses the store kind.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <streambuf>
#include <string>

#include "import/Addsheet.h"
#include "copy/Idverify.h"
#include "platform/BatchPrompter.h"
#include "platform/Clock.h"
#include "platform/DosFs.h"
#include "platform/Intl.h"
#include "desk/SheetItems.h"
#include "desk/AppContext.h"
#include "store/Cluster.h"
#include "store/StoreCheck.h"

namespace {

using namespace korva;

// Swallows the prompter's messages.
class NullBuffer : public std::streambuf {
 protected:
  int overflow(int c) override { return c; }
};

std::string ScratchRoot() {
  static const std::string root = [] {
    char tmpl[] = "/tmp/korva-import-fuzz-XXXXXX";
    const char* dir = ::mkdtemp(tmpl);
    if (!dir) std::abort();
    return std::string(dir);
  }();
  return root;
}

void ImportOnce(AppContext& ctx, const std::string& filing, const std::string& prime, bool compressed) {
  auto store = std::make_unique<TFileCluster>(ctx, compressed);
  if (!store->Open(prime, true, ExistingStore::Add)) std::abort();
  SheetItems sheetList;
  AnsweringVerifyView verifier(AnsweringVerifyView::Mode::Accept);
  FixedDocketAnswer docket(DocketAnswer{"RP99-1-000", "010199"});
  TAddSheets window(ctx, sheetList, verifier, docket, ScratchRoot() + "/");
  if (!window.ImportFiling(std::move(store), filing)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool compressed = (data[0] & 1) != 0;
  const std::string dir = ScratchRoot() + "/run";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string filing = dir + "/F.ASC";
  {
    FILE* f = std::fopen(filing.c_str(), "wb");
    if (!f) std::abort();
    if (size > 1 && std::fwrite(data + 1, 1, size - 1, f) != size - 1) std::abort();
    std::fclose(f);
  }

  NullBuffer nothing;
  std::ostream quiet(&nothing);
  DosFs fs{DriveMap()};
  Intl intl;
  FixedClock clock(EncodeDate(1998, 3, 15), TimeOfDay{10, 20, 30});
  BatchPrompter prompter(quiet);
  prompter.SetQuiet(true);
  for (Answer a : {Answer::No, Answer::OK, Answer::Cancel})
    prompter.SetAnswerWhen([](const std::string&) { return true; }, a);
  AppContext ctx(fs, intl, clock, prompter);

  const std::string prime = dir + (compressed ? "/ZPRIME" : "/PRIME");
  ImportOnce(ctx, filing, prime, compressed);
  ImportOnce(ctx, filing, prime, compressed);

  TFileCluster store(ctx, compressed);
  if (!store.Open(prime, false)) std::abort();
  StoreCheckResult result = CheckStore(store);
  if (!result.Sound()) {
    for (const auto& fault : result.faults) std::fprintf(stderr, "%s\n", FaultLine(fault).c_str());
    std::abort();
  }
  return 0;
}
