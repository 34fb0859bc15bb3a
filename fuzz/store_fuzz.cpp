// libFuzzer target: reading a store whose three files are arbitrary bytes.
//
// Input framing:
//   byte 0       bit 0: the store's kind (1 = compressed: ZPRIME, ZIPHDR, ZIPDBF; 0 = plain:
//                PRIME, TARHDR, TARDBF); bit 1: how questions are answered (1 = OK or Yes, 0 = Cancel
//                or No, whichever the question offers)
//   bytes 1..4   n1, little-endian: length of the PRIME file
//   bytes 5..8   n2, little-endian: length of the HDR file
//   then         n1 bytes of PRIME, n2 bytes of HDR, and the rest is the DBF file
// Lengths that run past the input are cut to what is there.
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

#include <unistd.h>

#include "platform/Clock.h"
#include "platform/DosFs.h"
#include "platform/Errors.h"
#include "platform/Intl.h"
#include "platform/Prompter.h"
#include "shell/AppContext.h"
#include "store/Cluster.h"
#include "store/Headers.h"
#include "store/Records.h"
#include "store/StoreCheck.h"
#include "store/TextReader.h"

namespace {

using namespace korva;

constexpr size_t kHeaderBytes = 9;  // kind byte and the two lengths

// Answers every question without a user: OK or Yes when yes_ is set, Cancel or No otherwise,
// falling back to the first button offered.
class AnsweringPrompter : public Prompter {
 public:
  void SetYes(bool yes) { yes_ = yes; }

  Answer ask(MessageKind, const std::string&, Buttons buttons) override {
    const Answer preferred[] = {yes_ ? Answer::OK : Answer::Cancel, yes_ ? Answer::Yes : Answer::No,
                                Answer::OK, Answer::Cancel, Answer::Yes, Answer::No};
    for (Answer a : preferred)
      if (buttons.Allows(a)) return a;
    for (int a = int(Answer::OK); a <= int(Answer::Help); ++a)
      if (buttons.Allows(Answer(a))) return Answer(a);
    return Answer::None;
  }
  std::optional<std::string> chooseFile(const FileDialogRequest&) override { return std::nullopt; }
  void busy(bool) override {}
  void pump() override {}
  void setClipboard(const std::string&) override {}
  void waitUntil(const std::function<bool()>&) override {}

 private:
  bool yes_ = true;  // answer OK / Yes rather than Cancel / No
};

// Runs one step of the read; the store's own errors end the step and nothing more.
template <class F>
void Step(F&& f) {
  try {
    f();
  } catch (const EKorvaError&) {  // EUnzipError, EmptyBufError, EListNotAdded, EBadContinuation
  } catch (const EInOutError&) {
  } catch (const EConvertError&) {  // a packed date the selection tests cannot read
  } catch (const EAbort&) {
  } catch (const std::exception& e) {
    std::fprintf(stderr, "store_fuzz: unexpected exception: %s\n", e.what());
    std::abort();
  }
}

uint32_t LoadLength(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
}

const std::string& StoreDir() {
  static const std::string dir = [] {
    char tmpl[] = "/tmp/korva-store-fuzz-XXXXXX";
    if (::mkdtemp(tmpl) == nullptr) std::abort();
    return std::string(tmpl);
  }();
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
    THdrList list(store.CurrentVolume());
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
  if (size < kHeaderBytes) return 0;
  const bool compressed = (data[0] & 1) != 0;
  const bool yes = (data[0] & 2) != 0;
  size_t rest = size - kHeaderBytes;
  const uint8_t* p = data + kHeaderBytes;
  const size_t primeSize = std::min<size_t>(LoadLength(data + 1), rest);
  rest -= primeSize;
  const size_t hdrSize = std::min<size_t>(LoadLength(data + 5), rest);
  rest -= hdrSize;

  const std::string& dir = StoreDir();
  WriteFile(dir + "/" + (compressed ? kZPrimeFileName : kPrimeFileName), p, primeSize);
  WriteFile(dir + "/" + (compressed ? kZipHdrFileName : kTarHdrFileName), p + primeSize, hdrSize);
  WriteFile(dir + "/" + (compressed ? kZipDbfFileName : kTarDbfFileName), p + primeSize + hdrSize,
            rest);
  ReadStore(compressed, yes);
  return 0;
}
