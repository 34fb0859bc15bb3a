// libFuzzer target: reading a store whose three files are arbitrary bytes.
//
// The input frames a store as FuzzStore.h describes.
//
// Each input is written as a store into one temporary directory, which is opened for reading;
// then every volume's header list is loaded and filled with its title lines, every loaded
// sheet's text is read, and the whole store is checked. The store's own errors (its exception
// classes, the file and conversion errors, the silent abort) are answers, not faults; anything
// else that leaves the engine, a crash, a hang or a sanitizer report is a fault.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FuzzStore.h"
#include "platform/Clock.h"
#include "platform/DosFs.h"
#include "platform/Errors.h"
#include "platform/Intl.h"
#include "platform/Prompter.h"
#include "desk/AppContext.h"
#include "store/Cluster.h"
#include "store/Headers.h"
#include "store/Records.h"
#include "store/StoreCheck.h"
#include "store/TextReader.h"

namespace {

using namespace korva;
using fuzz::AnsweringPrompter;

template <class F>
void Step(F&& f) {
  fuzz::Step("store_fuzz", std::forward<F>(f));
}

const std::string& StoreDir() {
  static const std::string dir = fuzz::MakeTempDir("korva-store-fuzz");
  return dir;
}

void ReadStore(bool compressed, bool yes) {
  static DosFs fs{DriveMap()};
  static Intl intl;
  static FixedClock clock(TDate{35869}, TimeOfDay{});  // 15 March 1998
  AnsweringPrompter prompter;
  prompter.SetYes(yes);
  AppContext ctx(fs, intl, clock, prompter);
  fs.SetFileMode(FileMode::ReadWrite);

  TFileCluster store(ctx, compressed);
  bool open = false;
  Step([&] {
    open = store.Open(StoreDir() + "/" + (compressed ? kZPrimeFileName : kPrimeFileName), false);
  });
  if (!open) return;

  const size_t volumes = store.VolumeList().Count();
  for (size_t v = 0; v < volumes; ++v) {
    store.SetCurrentIndex(static_cast<int>(v));
    THdrList list(store.CurrentVolume(), ctx.criteria);
    Step([&] { list.Load(); });
    std::vector<TSheetLine> items;
    TAuxList<T5Entry> issuers;
    TAuxList<T6Entry> dockets;
    Step([&] {
      list.FillList(items, std::make_shared<const std::string>(list.VolumeTitle()), issuers, dockets);
    });
    for (const SheetPtr& sheet : list.Sheets()) {
      Step([&] {
        std::vector<std::string> lines;
        sheet->ReadText(lines, store.DataBuffer(), prompter);
      });
    }
    Step([&] { store.CloseDataBuffer(); });
  }
  Step([&] {
    StoreCheckResult result = CheckStore(store);
    for (const StoreFault& fault : result.faults) (void)FaultLine(fault);
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::StoreInput input;
  if (!fuzz::WriteStoreInput(data, size, StoreDir(), input)) return 0;
  ReadStore(input.compressed, input.yes);
  return 0;
}
