#include "tool/StoreArg.h"

#include <iostream>
#include <memory>
#include <ostream>

#include "platform/BatchPrompter.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "platform/Convert.h"
#include "platform/DosFs.h"
#include "platform/Errors.h"
#include "platform/PathText.h"
#include "platform/Intl.h"
#include "desk/AppContext.h"
#include "copy/Runs.h"
#include "store/Cluster.h"
#include "store/Headers.h"

namespace korva::tool {

namespace {

// The starts of the engine's messages that report a failure: damage in a store's files, a file
// that cannot be opened, read or written, memory that runs out, a list that cannot take more.
// Other messages (a verifier file that is not there, "Saved to ...") say how the run went.
const char* const kFailureMessages[] = {
    "Bad PRIME file entry",
    "Error in reading Prime file",
    "File seek failed",
    "Error reading DBF",
    "Empty Buffer",
    "Zip data check failed",
    "Bad DBF read",
    "zipRead failed",
    "Bad continuation in Hdr file",
    "Record type ",
    "Can't open ",
    "Can't find ",
    "Cannot open input file",
    "Cannot open output files",
    "Can't create DBF file",
    "Write error",
    "Error zipping output file",
    "Can't get RAM",
    "Not enough RAM",
    "Can't allocate",
    "Cannot find Prime buffer",
    "input Prime does not point at this cluster",
    "List overflow",
    "Can't add any more sheet names",
};

// The box of a chunk that does not decompress (OK: go on with what was decompressed; Cancel:
// give the read up).
constexpr char kUnzipFailure[] = "UNZIP returned error code ";
constexpr char kUnzipNote[] =
    "the compressed sheet text in the DBF file is damaged and cannot be decompressed; the sheets "
    "stored there are not read";

}  // namespace

struct VerbEnvironment::Impl {
  explicit Impl(std::ostream& err)
      : fs(DriveMap::FromEnvironment()),
        intl(Intl::FromEnvironment()),
        prompter(err),
        ctx(fs, intl, clock, prompter) {
    prompter.SetFailure(kUnzipFailure, Answer::Cancel, kUnzipNote);
    for (const char* text : kFailureMessages) prompter.SetFailure(text);
  }

  DosFs fs;
  Intl intl;
  SystemClock clock;
  BatchPrompter prompter;
  AppContext ctx;
  VerbContext* vc = nullptr;  // where the failures go, or none
};

VerbEnvironment::VerbEnvironment() : VerbEnvironment(std::cerr) {}
VerbEnvironment::VerbEnvironment(std::ostream& err) : impl_(std::make_unique<Impl>(err)) {}
VerbEnvironment::VerbEnvironment(VerbContext& vc) : impl_(std::make_unique<Impl>(vc.err)) {
  impl_->vc = &vc;
}
VerbEnvironment::~VerbEnvironment() {
  if (impl_->vc) impl_->vc->failuresReported += impl_->prompter.FailureCount();
}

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
  if (!store->Open(location->primePath, false)) {
    // The store's message is the desktop's; the file it could not open or read is named here.
    if (!store->FileFault().empty())
      vc.err << "korvatool: " << OutputText(store->FileFault(), false) << "\n";
    return nullptr;
  }
  return store;
}

void ReportDamageMet(VerbContext& vc, const std::string& verb, const TFileCluster& store) {
  for (const auto& note : store.DamageMet()) {
    vc.err << "korvatool " << verb << ": " << OutputText(note.line, false, vc.errIsTerminal) << ": "
           << OutputText(note.reason, false, vc.errIsTerminal) << "\n";
    ++vc.failuresReported;
  }
}

std::string OutputText(const std::string& text, bool raw, bool toTerminal) {
  if (raw) return text;
  return Win1252ToUtf8(toTerminal ? VisibleControls(text) : text);
}

void PrintLine(VerbContext& vc, const std::string& text, bool raw) {
  vc.out << OutputText(text, raw, vc.outIsTerminal) << "\n";
}

const std::string& StoreOperand(const Args& args) {
  if (args.positional.size() != 1) throw UsageError("expects one STORE");
  return args.positional[0];
}

int NumberOption(const Args& args, const std::string& name) {
  const auto v = args.Value(name);
  if (!v) throw UsageError("--" + name + " is required");
  int n = 0;
  if (!TryStrToInt(*v, n) || n < 0) throw UsageError("--" + name + " expects a number 0 or more");
  return n;
}

int VolumeOption(const Args& args, const TFileCluster& store) {
  const int n = NumberOption(args, "volume");
  if (static_cast<size_t>(n) >= store.VolumeList().Count())
    throw UsageError("--volume " + std::to_string(n) + ": the store has " +
                     std::to_string(store.VolumeList().Count()) + " volumes (0-based)");
  return n;
}

std::pair<size_t, size_t> VolumeRange(const Args& args, const TFileCluster& store) {
  if (!args.Has("volume")) return {0, store.VolumeList().Count()};
  const auto first = static_cast<size_t>(VolumeOption(args, store));
  return {first, first + 1};
}

void MarkVolumes(const Args& args, TVolumeListBuffer& volumes, bool markAll) {
  const std::vector<std::string> wanted = args.Values("volume");
  for (const auto& v : wanted) {
    int n = -1;
    if (!TryStrToInt(v, n) || n < 0 || n >= volumes.LineCount())
      throw UsageError("--volume " + v + ": the store has " + std::to_string(volumes.LineCount()) +
                       " volumes (0-based)");
    volumes.SetMarked(n, true);
  }
  if (wanted.empty() && markAll) volumes.MarkAll();
}

bool LoadVolumeLines(THdrList& list, std::vector<TSheetLine>& items, const std::string& verb,
                     size_t volume, bool raw, VerbContext& vc, int& rc) {
  auto say = [&](const char* why) {
    vc.err << "korvatool " << verb << ": volume " << volume << ": " << OutputText(why, raw, vc.errIsTerminal)
           << "\n";
    rc = kExitFindings;
  };
  try {
    if (list.Load() < 0) rc = kExitFindings;
    TAuxList<T5Entry> issuers;
    TAuxList<T6Entry> dockets;
    list.FillList(items, std::make_shared<const std::string>(list.VolumeTitle()), issuers, dockets);
  } catch (const EKorvaError& e) {  // EListNotAdded, EUnzipError: the lines made so far stand
    say(e.what());
  } catch (const EConvertError& e) {  // a packed date the selectors cannot read
    say(e.what());
    return false;
  }
  return true;
}

}  // namespace korva::tool
