// What the store verbs of korvatool share: the platform services and application context of one
// verb run, opening a STORE argument, and printing store text.
//
// A STORE argument is the path of a PRIME or ZPRIME file, or a store directory (its ZPRIME when
// present, else its PRIME). A file whose name starts with Z (any case), as ZPRIME does, is the
// compressed kind, any other name the plain kind.
#pragma once

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tool/Verb.h"

namespace korva {
struct AppContext;
class DosFs;
class TFileCluster;
class BatchPrompter;
class THdrList;
class TVolumeListBuffer;
struct TSheetLine;
}  // namespace korva

namespace korva::tool {

// The services of one verb run: the drive map (KORVA_DRIVES), DosFs on the working directory,
// the date settings (KORVA_SHORT_DATE, KORVA_LONG_TIME), the system clock, a BatchPrompter (plain
// messages go to standard error; a question it is not told the answer to fails the verb with exit
// code 3) and the application context built on them.
//
// The engine's messages that report a failure (kFailureMessages: damage met in a store, a file
// that cannot be opened, read or written) are counted by the prompter; made for a verb's
// VerbContext, the environment adds its count to the context's failuresReported when it goes,
// so that the verb does not exit 0. The decompression failure's box is answered Cancel: the
// sheets of a chunk that will not decompress are not read, and that is a failure, not a question.
class VerbEnvironment {
 public:
  VerbEnvironment();                        // messages to std::cerr; failures not passed on
  explicit VerbEnvironment(std::ostream& err);  // messages to err; failures not passed on
  explicit VerbEnvironment(VerbContext& vc);    // messages to vc.err; failures passed to vc
  ~VerbEnvironment();
  VerbEnvironment(const VerbEnvironment&) = delete;
  VerbEnvironment& operator=(const VerbEnvironment&) = delete;

  AppContext& Context();
  DosFs& Fs();
  BatchPrompter& Prompter();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Where a STORE argument's PRIME file is.
struct StoreLocation {
  std::string primePath;  // path text of the PRIME or ZPRIME file
  bool compressed;        // ZPRIME: the compressed kind
};

// The PRIME file a STORE argument names (the argument passes through the canonical form first).
// nullopt when the argument is neither an existing PRIME/ZPRIME file nor a directory holding one.
std::optional<StoreLocation> FindStore(DosFs& fs, const std::string& arg);

// Opens the store of a STORE argument for reading. On failure prints why to vc.err (naming the
// file that could not be opened or read) and answers nullptr; the verb then exits with
// kExitCannotOpen.
std::unique_ptr<TFileCluster> OpenStoreArg(VerbEnvironment& env, const std::string& arg,
                                           VerbContext& vc);

// Names on vc.err every damaged chain the readers of store met (TFileCluster::DamageMet), as
// "korvatool VERB: <volume>: <reason>", and counts them in vc.failuresReported.
void ReportDamageMet(VerbContext& vc, const std::string& verb, const TFileCluster& store);

// Store text for the terminal: Windows-1252 converted to UTF-8, or the bytes as stored when raw.
// Going to a terminal (toTerminal) and not raw, its control bytes are first written as visible
// escapes ("\x1b", VisibleControls), so stored text cannot drive the terminal; --raw keeps them.
std::string OutputText(const std::string& text, bool raw, bool toTerminal = false);

// --raw of the verbs that print store text.
// --volume of the verbs over marked volumes.
inline const OptionSpec kVolumeOption{"volume", true, true,
                                      "mark this volume (0-based index in the volume list); default: every volume"};
inline const OptionSpec kRawOption{"raw", false, false,
                                   "print store text as stored (Windows-1252), not as UTF-8"};

// The one STORE operand of a verb that takes nothing else.
const std::string& StoreOperand(const Args& args);
// The value of the whole-number option name, required and checked to be 0 or more.
int NumberOption(const Args& args, const std::string& name);
// The volume index of --volume, required and checked against the store's volume list.
int VolumeOption(const Args& args, const TFileCluster& store);
// The volume indexes [first, last) a verb works on: the one of --volume, else every volume.
std::pair<size_t, size_t> VolumeRange(const Args& args, const TFileCluster& store);
// Marks in volumes (the store's volume list) each volume of --volume (repeatable), checked against
// the list; every volume when markAll and no --volume is given.
void MarkVolumes(const Args& args, TVolumeListBuffer& volumes, bool markAll);

// Writes text (OutputText, escaped when vc.out is a terminal) and a "\n" to vc.out.
void PrintLine(VerbContext& vc, const std::string& text, bool raw);

// Loads one volume's header list and makes its sheet lines in items, for the listing verbs. A
// chain that ends badly leaves the sheets read before it listed and sets rc to kExitFindings (the
// damage is named with the rest at the end, ReportDamageMet); a list that cannot be made is said
// on vc.err as "korvatool VERB: volume N: why" and sets rc likewise. False when nothing of the
// volume can be listed (a packed date the selectors cannot read).
bool LoadVolumeLines(THdrList& list, std::vector<TSheetLine>& items, const std::string& verb,
                     size_t volume, bool raw, VerbContext& vc, int& rc);

}  // namespace korva::tool
