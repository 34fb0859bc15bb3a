// korvatool implode and explode: the compression kit on whole files, one stream per file.
//
// The output is written beside OUT under a temporary name and renamed over OUT only when the
// whole stream was written, so a failed run (damaged input, full disk) leaves an existing OUT as
// it was and never a truncated one.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>

#include "dcl/Dcl.h"
#include "platform/DosFs.h"
#include "tool/Verb.h"

namespace korva::tool {

namespace {

// The two files of a run, for the kit's callbacks.
struct FilePipe {
  FILE* in = nullptr;
  FILE* out = nullptr;
  int readError = 0;   // errno of a failed read, or 0
  int writeError = 0;  // errno of a failed write, or 0
};

size_t ReadFromFile(uint8_t* buf, size_t size, void* context) {
  FilePipe& p = *static_cast<FilePipe*>(context);
  size_t n = std::fread(buf, 1, size, p.in);
  if (n < size && std::ferror(p.in) && !p.readError) p.readError = errno ? errno : EIO;
  return n;
}

size_t WriteToFile(const uint8_t* data, size_t size, void* context) {
  FilePipe& p = *static_cast<FilePipe*>(context);
  size_t n = std::fwrite(data, 1, size, p.out);
  if (n < size && !p.writeError) p.writeError = errno ? errno : EIO;
  return n;
}

// A new file beside `target`, renamed over it by Commit; removed if never committed.
class PendingOutput {
 public:
  explicit PendingOutput(std::string target) : target_(std::move(target)) {}
  ~PendingOutput() {
    if (file_) std::fclose(file_);
    if (!temp_.empty()) ::unlink(temp_.c_str());
  }
  PendingOutput(const PendingOutput&) = delete;
  PendingOutput& operator=(const PendingOutput&) = delete;

  // Creates the temporary file. False (errno set) when it cannot be created.
  bool Open() {
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string name = target_ + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
      int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd < 0) {
        if (errno == EEXIST) continue;
        return false;
      }
      file_ = ::fdopen(fd, "wb");
      if (!file_) {
        int e = errno;
        ::close(fd);
        ::unlink(name.c_str());
        errno = e;
        return false;
      }
      temp_ = name;
      return true;
    }
    errno = EEXIST;
    return false;
  }

  FILE* File() const { return file_; }

  // Closes the file and puts it in the target's place. Returns 0 or the errno of the failure.
  int Commit() {
    int rc = std::fflush(file_) == 0 ? 0 : errno;
    if (std::fclose(file_) != 0 && rc == 0) rc = errno;
    file_ = nullptr;
    if (rc == 0 && std::rename(temp_.c_str(), target_.c_str()) != 0) rc = errno;
    if (rc == 0) temp_.clear();
    return rc;
  }

 private:
  std::string target_;    // native path of OUT
  std::string temp_;      // native path of the temporary file, while it exists
  FILE* file_ = nullptr;  // open temporary file
};

// What a failed explode says about its input.
const char* StreamFault(int rc) {
  switch (rc) {
    case kDclBadDictSize: return "not a compressed stream (bad dictionary size byte)";
    case kDclBadLiteralMode: return "not a compressed stream (bad literal mode byte)";
    default: return "compressed data check failed (the stream is damaged or cut short)";
  }
}

// Runs one kit operation from IN to OUT. `op` gets the pipe and returns the kit's result.
template <class Op>
int RunOnFiles(const std::string& verb, const Args& args, VerbContext& vc, Op op) {
  if (args.positional.size() != 2) throw UsageError("expects IN and OUT");
  DosFs fs(DriveMap::FromEnvironment());
  const std::string& inText = args.positional[0];
  const std::string& outText = args.positional[1];
  std::optional<std::string> inPath = fs.Resolve(inText);
  std::optional<std::string> outPath = fs.Resolve(outText);
  const std::string prefix = "korvatool " + verb + ": ";

  FilePipe pipe;
  pipe.in = inPath ? std::fopen(inPath->c_str(), "rb") : nullptr;
  if (!pipe.in) {
    vc.err << prefix << "cannot open " << inText << ": "
           << (inPath ? std::strerror(errno) : "no such drive") << "\n";
    return kExitCannotOpen;
  }
  struct Closer {
    FILE* f;
    ~Closer() { std::fclose(f); }
  } closeIn{pipe.in};

  if (!outPath) {
    vc.err << prefix << "cannot create " << outText << ": no such drive\n";
    return kExitCannotOpen;
  }
  PendingOutput out(*outPath);
  if (!out.Open()) {
    vc.err << prefix << "cannot create " << outText << ": " << std::strerror(errno) << "\n";
    return kExitCannotOpen;
  }
  pipe.out = out.File();

  const int rc = op(pipe);
  if (pipe.readError) {
    vc.err << prefix << "cannot read " << inText << ": " << std::strerror(pipe.readError) << "\n";
    return kExitFindings;
  }
  if (pipe.writeError || rc == kDclOutputStopped) {
    vc.err << prefix << "cannot write " << outText << ": "
           << std::strerror(pipe.writeError ? pipe.writeError : EIO) << "\n";
    return kExitFindings;
  }
  if (rc != kDclOk) {
    vc.err << prefix << inText << ": " << StreamFault(rc) << "\n";
    return kExitFindings;
  }
  if (int e = out.Commit(); e != 0) {
    vc.err << prefix << "cannot write " << outText << ": " << std::strerror(e) << "\n";
    return kExitFindings;
  }
  return kExitDone;
}

int RunImplode(const Args& args, VerbContext& vc) {
  unsigned dict = 4096;
  if (auto v = args.Value("dict")) {
    if (*v == "1024") dict = 1024;
    else if (*v == "2048") dict = 2048;
    else if (*v == "4096") dict = 4096;
    else throw UsageError("--dict must be 1024, 2048 or 4096");
  }
  const LiteralMode mode = args.Has("binary") ? LiteralMode::Binary : LiteralMode::Ascii;
  return RunOnFiles("implode", args, vc, [&](FilePipe& p) {
    return Implode(ReadFromFile, WriteToFile, &p, mode, dict);
  });
}

int RunExplode(const Args& args, VerbContext& vc) {
  return RunOnFiles("explode", args, vc,
                    [](FilePipe& p) { return Explode(ReadFromFile, WriteToFile, &p); });
}

}  // namespace

KORVA_VERB({"implode",
            "implode [--binary] [--dict 1024|2048|4096] IN OUT",
            "compresses the whole file IN into OUT as one stream of the compression kit (ASCII "
            "literals and a 4096-byte dictionary unless told otherwise)",
            {{"binary", false, false, "code literals as plain bytes (binary mode), not for text"},
             {"dict", true, false, "dictionary size: 1024, 2048 or 4096 (the default)"}},
            RunImplode});

KORVA_VERB({"explode",
            "explode IN OUT",
            "decompresses the stream in the file IN (any literal mode and dictionary size) into "
            "OUT; exit 1 if the stream is damaged, and OUT is then left as it was",
            {},
            RunExplode});

}  // namespace korva::tool
