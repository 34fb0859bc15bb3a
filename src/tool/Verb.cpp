/*
 * Keeps the table of verbs and turns a command line into the Args a verb reads. Static
 * VerbRegistration objects fill the table before main runs; ParseArgs then checks the arguments
 * against the options of one verb, and the verb looks them up by name. FinalExitCode adjusts the
 * verb's code by the failures counted in its context.
 */
#include "tool/Verb.h"

namespace korva::tool {

// A flag that was given yields "", not nullopt.
std::optional<std::string> Args::Value(const std::string& name) const {
  auto it = options.find(name);
  if (it == options.end()) return std::nullopt;
  return it->second;
}

std::vector<std::string> Args::Values(const std::string& name) const {
  std::vector<std::string> values;
  auto range = options.equal_range(name);
  // A multimap keeps equal keys in insertion order, so the values come out in command-line order.
  for (auto it = range.first; it != range.second; ++it) values.push_back(it->second);
  return values;
}

int FinalExitCode(int rc, const VerbContext& vc) {
  if (vc.failuresReported > 0 && (rc == kExitDone || rc == kExitQuestion)) return kExitFindings;
  return rc;
}

std::map<std::string, VerbInfo>& Verbs() {
  // Built on the first call, so registrations in other source files work whatever order their
  // statics are initialized in.
  static std::map<std::string, VerbInfo> verbs;
  return verbs;
}

VerbRegistration::VerbRegistration(VerbInfo info) {
  std::string name = info.name;
  // emplace keeps an existing entry: a second verb of the same name is ignored.
  Verbs().emplace(name, std::move(info));
}

Args ParseArgs(const VerbInfo& verb, const std::vector<std::string>& argv) {
  Args args;
  bool onlyPositional = false;
  for (size_t i = 0; i < argv.size(); ++i) {
    const std::string& a = argv[i];
    // Too short to be an option: "-" and "-x" are operands, while "--" is dropped and makes a
    // later "--raw" an operand.
    if (onlyPositional || a.size() < 3 || a.compare(0, 2, "--") != 0) {
      if (a == "--") {
        onlyPositional = true;
        continue;
      }
      args.positional.push_back(a);
      continue;
    }
    std::string name = a.substr(2);
    std::optional<std::string> inlineValue;
    // Splits at the first '=', so "--name=a=b" has the value "a=b", and "--name=" has an empty
    // value rather than none.
    if (auto eq = name.find('='); eq != std::string::npos) {
      inlineValue = name.substr(eq + 1);
      name = name.substr(0, eq);
    }
    const OptionSpec* option = nullptr;
    for (const auto& o : verb.options)
      if (o.name == name) option = &o;
    if (!option) throw UsageError("unknown option --" + name);
    if (!option->repeatable && args.Has(name)) throw UsageError("option --" + name + " given twice");
    if (option->takesValue) {
      if (inlineValue) {
        args.options.emplace(name, *inlineValue);
      } else {
        if (i + 1 >= argv.size()) throw UsageError("option --" + name + " needs a value");
        // Takes the next argument whatever it looks like, even "--raw", and steps past it.
        args.options.emplace(name, argv[++i]);
      }
    } else {
      if (inlineValue) throw UsageError("option --" + name + " takes no value");
      args.options.emplace(name, "");
    }
  }
  return args;
}

}  // namespace korva::tool
