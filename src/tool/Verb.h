// The verbs of korvatool. Each verb is one file in src/tool that registers itself with
// KORVA_VERB; korvatool.cpp finds the verb by its name and runs it.
#pragma once

#include <functional>
#include <iosfwd>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace korva::tool {

// Exit codes of korvatool.
enum ExitCode : int {
  kExitDone = 0,        // done
  kExitFindings = 1,    // the operation found damage or failures
  kExitUsage = 2,       // the command line is wrong
  kExitQuestion = 3,    // a question the options do not answer
  kExitCannotOpen = 4,  // a file could not be opened
  kExitBusy = 5,        // a store to be written is busy: another writer holds its lock
};

// A parsed command line of one verb: positional arguments and options. Options are "--name value"
// or "--name=value"; a flag is an option without a value. Which options take a value is declared
// by the verb (OptionSpec), so "--raw FILE" is not read as the value FILE.
struct OptionSpec {
  std::string name;       // without the leading "--"
  bool takesValue;        // true: "--name VALUE"; false: a flag
  bool repeatable;        // may be given more than once
  std::string help;       // one line for --help
};

class Args {
 public:
  std::vector<std::string> positional;                       // in order
  std::multimap<std::string, std::string> options;           // name -> value ("" for flags)

  bool Has(const std::string& name) const { return options.count(name) > 0; }
  // The value of an option given once; nullopt when it is absent.
  std::optional<std::string> Value(const std::string& name) const;
  // Every value of a repeatable option, in order.
  std::vector<std::string> Values(const std::string& name) const;
};

// Thrown by a verb for a usage error; korvatool prints the message and the verb's usage, exit 2.
class UsageError : public std::runtime_error {
 public:
  explicit UsageError(const std::string& m) : std::runtime_error(m) {}
};

struct VerbContext {
  std::ostream& out;  // standard output
  std::ostream& err;  // standard error
  bool outIsTerminal = false;  // standard output is a terminal (store text is shown escaped)
  bool errIsTerminal = false;  // standard error is a terminal
  // Failures the verb's environments reported on err (damage met in a store, reads and writes
  // that failed: VerbEnvironment). A verb that met one does not exit 0, nor 3 (FinalExitCode).
  int failuresReported = 0;
};

// The exit code of a verb that answered rc: a verb that reported failures exits 1 where it
// would have said done (0) or that a question had no answer (3); other codes stay.
int FinalExitCode(int rc, const VerbContext& vc);

struct VerbInfo {
  std::string name;                 // "volumes"
  std::string usage;                // "volumes STORE [--guru]"
  std::string summary;              // one line for korvatool --help
  std::vector<OptionSpec> options;  // options the verb accepts
  std::function<int(const Args&, VerbContext&)> run;
};

// The registry of verbs, filled by KORVA_VERB at start-up.
std::map<std::string, VerbInfo>& Verbs();

struct VerbRegistration {
  explicit VerbRegistration(VerbInfo info);
};

// Parses argv[first..] against the verb's options. Throws UsageError.
Args ParseArgs(const VerbInfo& verb, const std::vector<std::string>& argv);

}  // namespace korva::tool

#define KORVA_VERB_CAT2(a, b) a##b
#define KORVA_VERB_CAT(a, b) KORVA_VERB_CAT2(a, b)
// Registers a verb: KORVA_VERB({"name", "usage", "summary", {options}, run});
#define KORVA_VERB(...) \
  static ::korva::tool::VerbRegistration KORVA_VERB_CAT(korva_verb_, __LINE__)(::korva::tool::VerbInfo __VA_ARGS__)
