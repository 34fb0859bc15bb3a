// Running korvatool as a program from the tests: the command line goes through the shell, with no
// drive map and the default date formats, and the exit code, standard output and standard error
// come back.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace korva::test {

struct ToolRun {
  int exitCode = -1;  // korvatool's exit code; -1 when it did not exit normally
  std::string out;    // standard output
  std::string err;    // standard error
};

// text quoted as one word for the shell.
inline std::string Quote(const std::string& text) {
  std::string q = "'";
  for (char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Runs a shell command whose standard error goes to errFile: its output, exit code and errors.
inline ToolRun RunCommand(const std::string& cmd, const std::string& errFile) {
  ToolRun r;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  const int status = ::pclose(p);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.err = ReadFileBytes(errFile);
  return r;
}

// Runs korvatool with args (already quoted where they need it). Standard error goes through a
// file in scratchDir, which must exist. runner, when given, is a command (with its options)
// that runs korvatool, such as one that runs it as another user.
inline ToolRun RunTool(const std::string& args, const std::string& scratchDir,
                       const std::string& runner = "") {
  const std::string errFile = scratchDir + "/stderr.txt";
  const std::string cmd = "env -u KORVA_DRIVES -u KORVA_SHORT_DATE -u KORVA_LONG_TIME " +
                          (runner.empty() ? std::string() : runner + " ") +
                          Quote(KORVATOOL_PATH) + " " + args + " 2>" + Quote(errFile);
  return RunCommand(cmd, errFile);
}

// Runs korvatool with args as RunTool does, under limits set by the shell: the run is ended
// after `seconds` (exit code 124 then, as timeout(1) gives it), and with virtualKiB > 0 the
// program's address space is limited to that many KiB (ulimit -v).
inline ToolRun RunToolLimited(const std::string& args, const std::string& scratchDir, int seconds,
                              long virtualKiB = 0) {
  const std::string limit = virtualKiB > 0 ? "ulimit -v " + std::to_string(virtualKiB) + "; " : "";
  const std::string errFile = scratchDir + "/stderr.txt";
  const std::string cmd = limit + "exec env -u KORVA_DRIVES -u KORVA_SHORT_DATE -u KORVA_LONG_TIME timeout -k 5 " +
                          std::to_string(seconds) + " " + Quote(KORVATOOL_PATH) + " " + args + " 2>" +
                          Quote(errFile);
  return RunCommand(cmd, errFile);
}

// Runs korvatool with args as RunTool does, but with its standard output on a terminal (a
// pseudo-terminal in raw mode, so the bytes come back as written). For short outputs only: the
// terminal holds what the program writes until the run has ended.
inline ToolRun RunToolOnTerminal(const std::string& args, const std::string& scratchDir) {
  ToolRun r;
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return r;
  const std::string slaveName = ::ptsname(master);
  const int slave = ::open(slaveName.c_str(), O_RDWR | O_NOCTTY);
  if (slave < 0) {
    ::close(master);
    return r;
  }
  struct termios raw;
  ::tcgetattr(slave, &raw);
  ::cfmakeraw(&raw);
  ::tcsetattr(slave, TCSANOW, &raw);
  const std::string errFile = scratchDir + "/stderr.txt";
  const std::string cmd = "env -u KORVA_DRIVES -u KORVA_SHORT_DATE -u KORVA_LONG_TIME " + Quote(KORVATOOL_PATH) +
                          " " + args + " >" + Quote(slaveName) + " 2>" + Quote(errFile);
  const int status = std::system(cmd.c_str());
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  ::fcntl(master, F_SETFL, O_NONBLOCK);
  char buf[4096];
  ssize_t n;
  while ((n = ::read(master, buf, sizeof buf)) > 0) r.out.append(buf, static_cast<size_t>(n));
  ::close(slave);
  ::close(master);
  r.err = ReadFileBytes(errFile);
  return r;
}

// Runs korvatool with each of words as one argument; standard error is not kept.
inline ToolRun RunToolWords(const std::vector<std::string>& words) {
  std::string args;
  for (const auto& w : words) args += " " + Quote(w);
  ToolRun r;
  const std::string cmd = "env -u KORVA_DRIVES -u KORVA_SHORT_DATE -u KORVA_LONG_TIME " +
                          Quote(KORVATOOL_PATH) + args + " 2>/dev/null";
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  const int status = ::pclose(p);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

}  // namespace korva::test
