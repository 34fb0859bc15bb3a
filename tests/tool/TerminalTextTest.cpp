// Store text that korvatool prints to a terminal cannot drive the terminal: control bytes and
// escape sequences in company names and titles are shown as visible escapes ("\x1b") when
// standard output is a terminal; a pipe gets the text as stored (in UTF-8), and --raw keeps the
// bytes on a terminal too.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "export/ExportStore.h"
#include "platform/CodePage.h"
#include "tool/ToolRun.h"

namespace korva::test {
namespace {

// A title sequence, a screen clear and the undefined byte 0x9D (U+009D, a C1 control).
const std::string kName = "Alpha\x1b]0;owned\x07 Gas\x9D";
const std::string kTitle = "Original Sheet No. 1\x1b[2J";

TEST(TerminalTextTest, ControlsInStoreTextAreEscapedOnATerminal) {
  const int pty = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (pty < 0) GTEST_SKIP() << "no pseudo-terminal to run on";
  ::close(pty);
  TestContext ctx;
  ExportStore store;
  store.Volume(kName, "AAA").Sheet("1", {kTitle, "", "text"}).updDate = Packed(1998, 3, 1);
  store.Open(ctx);
  const std::string dir = Quote(ctx.Native(ExportStore::kDir));

  const std::string escapedName = "Alpha\\x1b]0;owned\\x07 Gas\\x9d";
  const std::string escapedTitle = "Original Sheet No. 1\\x1b[2J";
  const struct {
    const char* verb;  // the verb's words after korvatool, before the store
    const char* after;
    std::string stored, escaped;  // the text as stored, and as a terminal shows it
  } verbs[] = {
      {"volumes", "", kName, escapedName},
      {"sheets", "", kTitle, escapedTitle},
      {"scan", "--since 2/1/1998", kName, escapedName},
  };
  for (const auto& v : verbs) {
    SCOPED_TRACE(v.verb);
    const std::string args = std::string(v.verb) + " " + dir + " " + v.after;
    const ToolRun terminal = RunToolOnTerminal(args, ctx.temp.Path());
    EXPECT_EQ(terminal.exitCode, 0) << terminal.err;
    EXPECT_NE(terminal.out.find(v.escaped), std::string::npos) << terminal.out;
    EXPECT_EQ(terminal.out.find('\x1b'), std::string::npos) << terminal.out;
    EXPECT_EQ(terminal.out.find("\xC2\x9D"), std::string::npos) << terminal.out;

    const ToolRun piped = RunTool(args, ctx.temp.Path());
    EXPECT_NE(piped.out.find(Win1252ToUtf8(v.stored)), std::string::npos) << piped.out;

    const ToolRun raw = RunToolOnTerminal(args + " --raw", ctx.temp.Path());
    EXPECT_NE(raw.out.find(v.stored), std::string::npos) << raw.out;
  }
  EXPECT_EQ(VisibleControls(std::string("a\tb\r\n\x7F\x81\x80\xA0", 9)), "a\tb\\x0d\\x0a\\x7f\\x81\x80\xA0");
}

}  // namespace
}  // namespace korva::test
