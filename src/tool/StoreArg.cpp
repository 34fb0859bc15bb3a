#include "tool/StoreArg.h"

#include <iostream>
#include <ostream>

#include "platform/BatchPrompter.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "platform/DosFs.h"
#include "platform/PathText.h"
#include "platform/Intl.h"
#include "desk/AppContext.h"
#include "store/Cluster.h"

namespace korva::tool {

struct VerbEnvironment::Impl {
  explicit Impl(std::ostream& err)
      : fs(DriveMap::FromEnvironment()),
        intl(Intl::FromEnvironment()),
        prompter(err),
        ctx(fs, intl, clock, prompter) {}

  DosFs fs;
  Intl intl;
  SystemClock clock;
  BatchPrompter prompter;
  AppContext ctx;
};

VerbEnvironment::VerbEnvironment() : VerbEnvironment(std::cerr) {}
VerbEnvironment::VerbEnvironment(std::ostream& err) : impl_(std::make_unique<Impl>(err)) {}
VerbEnvironment::~VerbEnvironment() = default;

AppContext& VerbEnvironment::Context() { return impl_->ctx; }
DosFs& VerbEnvironment::Fs() { return impl_->fs; }
BatchPrompter& VerbEnvironment::Prompter() { return impl_->prompter; }

namespace {

// The separator to join a name to dir with: a native path keeps '/', a path text uses '\'.
std::string JoinName(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  char last = dir.back();
  if (last == '\\' || last == '/') return dir + name;
  bool native = !DosFs::HasDrive(dir) && dir.find('/') != std::string::npos;
  return dir + (native ? "/" : "\\") + name;
}

}  // namespace

// A split output store is always named PRIME, whatever its kind: a PRIME file with a ZIPHDR and
// no TARHDR beside it belongs to a compressed store.
static bool PrimeHoldsZipFiles(DosFs& fs, const std::string& dir) {
  return fs.FileExists(JoinName(dir, "ZIPHDR")) && !fs.FileExists(JoinName(dir, "TARHDR"));
}

std::optional<StoreLocation> FindStore(DosFs& fs, const std::string& arg) {
  if (arg.empty()) return std::nullopt;
  const std::string text = fs.Canonical(arg);
  if (fs.DirectoryExists(text)) {
    std::string zprime = JoinName(text, "ZPRIME");
    if (fs.FileExists(zprime)) return StoreLocation{zprime, true};
    std::string prime = JoinName(text, "PRIME");
    if (fs.FileExists(prime)) return StoreLocation{prime, PrimeHoldsZipFiles(fs, text)};
    return std::nullopt;
  }
  if (!fs.FileExists(text)) return std::nullopt;
  std::string name = FilePart(text);
  std::string dir = DirectoryPart(text);
  bool compressed = (!name.empty() && (name[0] == 'Z' || name[0] == 'z')) || PrimeHoldsZipFiles(fs, dir);
  return StoreLocation{text, compressed};
}

std::unique_ptr<TFileCluster> OpenStoreArg(VerbEnvironment& env, const std::string& arg,
                                           VerbContext& vc) {
  auto location = FindStore(env.Fs(), arg);
  if (!location) {
    vc.err << "korvatool: no PRIME or ZPRIME file at " << OutputText(arg, false) << "\n";
    return nullptr;
  }
  auto store = std::make_unique<TFileCluster>(env.Context(), location->compressed);
  store->SetGuruLines(env.Context().shell.GuruMode);
  if (!store->Open(location->primePath, false)) return nullptr;  // the store has said why
  return store;
}

std::string OutputText(const std::string& text, bool raw, bool toTerminal) {
  if (raw) return text;
  return Win1252ToUtf8(toTerminal ? VisibleControls(text) : text);
}

void PrintLine(VerbContext& vc, const std::string& text, bool raw) {
  vc.out << OutputText(text, raw, vc.outIsTerminal) << "\n";
}

}  // namespace korva::tool
