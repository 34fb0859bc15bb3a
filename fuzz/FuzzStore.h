// What the store-reading fuzz targets share: the input framing of a three-file store, a prompter
// that answers every question without a user, and the line between the engine's own answers and
// faults.
//
// Input framing:
//   byte 0       bit 0: the store's kind (1 = compressed: ZPRIME, ZIPHDR, ZIPDBF; 0 = plain:
//                PRIME, TARHDR, TARDBF); bit 1: how questions are answered (1 = OK or Yes, 0 = Cancel
//                or No, whichever the question offers)
//   bytes 1..4   n1, little-endian: length of the PRIME file
//   bytes 5..8   n2, little-endian: length of the HDR file
//   then         n1 bytes of PRIME, n2 bytes of HDR, and the rest is the DBF file
// Lengths that run past the input are cut to what is there.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <optional>
#include <string>

#include "platform/Errors.h"
#include "platform/Prompter.h"
#include "store/Records.h"

namespace korva::fuzz {

constexpr size_t kHeaderBytes = 9;  // kind byte and the two lengths

// Answers every question without a user: OK or Yes when yes is set, Cancel or No otherwise,
// falling back to the first button offered. A save dialog gets saveFile (none: cancelled), an
// open dialog is cancelled.
class AnsweringPrompter : public Prompter {
 public:
  void SetYes(bool yes) { yes_ = yes; }
  void SetSaveFile(std::optional<std::string> path) { saveFile_ = std::move(path); }

  Answer ask(MessageKind, const std::string&, Buttons buttons) override {
    const Answer preferred[] = {yes_ ? Answer::OK : Answer::Cancel, yes_ ? Answer::Yes : Answer::No,
                                Answer::OK, Answer::Cancel, Answer::Yes, Answer::No};
    for (Answer a : preferred)
      if (buttons.Allows(a)) return a;
    for (int a = int(Answer::OK); a <= int(Answer::Help); ++a)
      if (buttons.Allows(Answer(a))) return Answer(a);
    return Answer::None;
  }
  std::optional<std::string> chooseFile(const FileDialogRequest& request) override {
    return request.save ? saveFile_ : std::nullopt;
  }
  void busy(bool) override {}
  void pump() override {}
  void setClipboard(const std::string&) override {}
  void waitUntil(const std::function<bool()>&) override {}

 private:
  bool yes_ = true;                       // answer OK / Yes rather than Cancel / No
  std::optional<std::string> saveFile_;   // what a save dialog answers
};

// Runs f; the engine's own errors (its exception classes, the file and conversion errors, the
// silent abort) are answers, anything else is a fault that ends the target.
template <class F>
void Step(const char* target, F&& f) {
  try {
    f();
  } catch (const EKorvaError&) {  // EUnzipError, EmptyBufError, EListNotAdded, EBadContinuation
  } catch (const EInOutError&) {
  } catch (const EConvertError&) {  // a packed date the selection tests cannot read
  } catch (const EAbort&) {
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: unexpected exception: %s\n", target, e.what());
    std::abort();
  }
}

// A new directory under /tmp whose name starts with prefix; made once per process.
inline std::string MakeTempDir(const char* prefix) {
  std::string tmpl = std::string("/tmp/") + prefix + "-XXXXXX";
  if (::mkdtemp(tmpl.data()) == nullptr) std::abort();
  return tmpl;
}

inline void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
}

// What an input makes: the store's kind and how questions are answered.
struct StoreInput {
  bool compressed = false;
  bool yes = false;
};

// Writes the store framed in data into dir. False for an input too short to frame a store.
inline bool WriteStoreInput(const uint8_t* data, size_t size, const std::string& dir, StoreInput& input) {
  if (size < kHeaderBytes) return false;
  const auto length = [](const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
  };
  input.compressed = (data[0] & 1) != 0;
  input.yes = (data[0] & 2) != 0;
  size_t rest = size - kHeaderBytes;
  const uint8_t* p = data + kHeaderBytes;
  const size_t primeSize = std::min<size_t>(length(data + 1), rest);
  rest -= primeSize;
  const size_t hdrSize = std::min<size_t>(length(data + 5), rest);
  rest -= hdrSize;
  const bool z = input.compressed;
  WriteFile(dir + "/" + (z ? kZPrimeFileName : kPrimeFileName), p, primeSize);
  WriteFile(dir + "/" + (z ? kZipHdrFileName : kTarHdrFileName), p + primeSize, hdrSize);
  WriteFile(dir + "/" + (z ? kZipDbfFileName : kTarDbfFileName), p + primeSize + hdrSize, rest);
  return true;
}

}  // namespace korva::fuzz
