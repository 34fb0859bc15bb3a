// korvatool: the engine of the tariff store program on the command line, for unattended and
// scripted work on machines without a display.
#include <unistd.h>

#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "platform/BatchPrompter.h"
#include "platform/Errors.h"
#include "platform/StoreLock.h"
#include "tool/Verb.h"

using namespace korva::tool;

namespace {

// The caller picks the stream: standard output when help was asked for, standard error when the
// command line was wrong.
void PrintOverview(std::ostream& os) {
  os << "usage: korvatool VERB [OPTIONS] ...\n"
        "       korvatool VERB --help\n\n"
        "verbs:\n";
  for (const auto& [name, verb] : Verbs()) os << "  " << verb.usage << "\n      " << verb.summary << "\n";
  os << "\nexit codes: 0 done; 1 damage or failures found (named on standard error); 2 usage; 3 a\n"
        "question the options do not answer; 4 a file could not be opened;\n"
        "5 a store to be written is busy (another writer holds its lock; the message names the\n"
        "holder). A verb that met damage never exits 0 or 3.\n";
}

void PrintVerbHelp(std::ostream& os, const VerbInfo& verb) {
  os << "usage: korvatool " << verb.usage << "\n" << verb.summary << "\n";
  if (!verb.options.empty()) os << "\noptions:\n";
  for (const auto& o : verb.options) {
    std::string left = "--" + o.name + (o.takesValue ? " VALUE" : "");
    os << "  " << left;
    // Pads the option to 22 characters so the help texts line up. "--out VALUE" has 11 and gets 11
    // spaces; one of 22 or more gets two spaces instead. The test also keeps the unsigned
    // subtraction from wrapping.
    if (left.size() < 22) os << std::string(22 - left.size(), ' ');
    else os << "  ";
    os << o.help << (o.repeatable ? " (repeatable)" : "") << "\n";
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> rest(argv + 1, argv + argc);
  // A bare call prints the same overview as a request for help, but counts as a usage error.
  if (rest.empty() || rest[0] == "--help" || rest[0] == "-h" || rest[0] == "help") {
    PrintOverview(rest.empty() ? std::cerr : std::cout);
    return rest.empty() ? kExitUsage : kExitDone;
  }
  auto it = Verbs().find(rest[0]);
  if (it == Verbs().end()) {
    std::cerr << "korvatool: unknown verb '" << rest[0] << "'\n\n";
    PrintOverview(std::cerr);
    return kExitUsage;
  }
  const VerbInfo& verb = it->second;
  std::vector<std::string> verbArgs(rest.begin() + 1, rest.end());
  // Looked for before ParseArgs runs, so help is printed even when the other arguments would be
  // rejected.
  for (const auto& a : verbArgs)
    if (a == "--help" || a == "-h") {
      PrintVerbHelp(std::cout, verb);
      return kExitDone;
    }
  // Declared outside the try block because the handlers below still need its failure count.
  VerbContext ctx{std::cout, std::cerr, ::isatty(STDOUT_FILENO) == 1, ::isatty(STDERR_FILENO) == 1};
  try {
    Args args = ParseArgs(verb, verbArgs);
    const int rc = verb.run(args, ctx);
    // Failures counted in ctx can override the verb's own code. The line below is printed only
    // when they did, so that the changed code is explained.
    const int final = FinalExitCode(rc, ctx);
    if (final != rc)
      std::cerr << "korvatool " << verb.name << ": " << ctx.failuresReported
                << (ctx.failuresReported == 1 ? " failure" : " failures")
                << " reported above: the store is damaged or could not be read or written\n";
    return final;
  } catch (const UsageError& e) {
    std::cerr << "korvatool " << verb.name << ": " << e.what() << "\n";
    PrintVerbHelp(std::cerr, verb);
    return kExitUsage;
  } catch (const korva::EUnansweredQuestion& e) {
    // The prompter has already printed the question.
    return FinalExitCode(kExitQuestion, ctx);
  } catch (const korva::EStoreBusy& e) {
    // Handlers are tried in order, so the one for std::exception has to stay last, or it would
    // take the exceptions derived from it.
    std::cerr << "korvatool " << verb.name << ": " << e.what() << "\n";
    return kExitBusy;
  } catch (const korva::EInOutError& e) {
    std::cerr << "korvatool " << verb.name << ": " << e.what() << "\n";
    return kExitCannotOpen;
  } catch (const korva::EAbort&) {
    // Prints nothing: this exception is the silent abort, and only the exit code reports it.
    return kExitFindings;
  } catch (const std::exception& e) {
    std::cerr << "korvatool " << verb.name << ": " << e.what() << "\n";
    return kExitFindings;
  }
}
