// korvatool's verbs that write a store, with another writer at work on it, and copy --replace on
// a disk that fills up: a busy store is refused at once with its holder's name and exit code 5
// and stays as it was; a replacement that cannot be completed leaves the old store byte for byte.

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editing/Delvol.h"
#include "export/ExportStore.h"
#include "platform/StoreLock.h"
#include "store/Cluster.h"
#include "store/StoreBuilder.h"
#include "tool/ToolRun.h"

namespace korva::test {
namespace {

std::string Col(const std::string& text, size_t width) {
  std::string s = text.substr(0, std::min(text.size(), width));
  s.resize(width, ' ');
  return s;
}

// A filing of one company with one volume of one sheet.
std::string Filing(const std::string& company = "GAMMA PIPELINE CO") {
  return "TF00" + Col("RP96-1-000", 20) + "031596\r\n" + "TF01" + Col("000099", 6) + "031596" + company +
         "\r\n" + "TF02   1  0ZELD GAS TARIFF VOLUME NO. 1\r\n" + "TF06031596" + std::string(26, ' ') +
         "040196\r\n" + "TF03" + Col("1", 8) + "  0 0 3P106" + "ORIGINAL SHEET NO. 1\r\n" +
         "   text of sheet 1\r\n";
}

// Every file under a directory but the lock file, with its bytes ("<dir>" for a directory).
std::map<std::string, std::string> FilesUnder(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
    if (e.path().filename() == StoreLock::kFileName) continue;
    const std::string rel = std::filesystem::relative(e.path(), dir).string();
    files[rel] = e.is_regular_file() ? ReadFileBytes(e.path().string()) : std::string("<dir>");
  }
  return files;
}

class WriterLockTest : public ::testing::Test {
 protected:
  // The store: Alpha (two sheets) and Beta (one); FROM: a copy of it.
  void SetUp() override {
    auto& a = store_.Volume("Alpha", "AAA");
    a.Sheet("1", {"Original Sheet No. 1", "alpha"});
    a.Sheet("2", {"Original Sheet No. 2", "alpha two"});
    store_.Volume("Beta", "BBB").Sheet("1", {"Original Sheet No. 1", "beta"});
    store_.Open(ctx_);
    std::filesystem::create_directories(From());
    for (const char* f : {"PRIME", "TARHDR", "TARDBF"})
      std::filesystem::copy_file(Store() + "/" + f, From() + "/" + f);
    WriteFileBytes(ctx_.temp / "filing.asc", Filing());
  }
  std::string Store() { return ctx_.Native(ExportStore::kDir); }
  std::string From() { return ctx_.temp / "from"; }
  ToolRun Tool(const std::vector<std::string>& words) {
    std::string args;
    for (const auto& w : words) args += " " + Quote(w);
    return RunTool(args, ctx_.temp.Path());
  }
  // The first word (of the company name) of every volume line of the store.
  std::vector<std::string> VolumeLines(const std::string& store) {
    std::vector<std::string> lines;
    const std::string out = Tool({"volumes", store}).out;
    for (size_t at = 0; at < out.size();) {
      const size_t end = out.find('\n', at);
      lines.push_back(out.substr(at, out.find(' ', at) - at));
      at = end == std::string::npos ? out.size() : end + 1;
    }
    return lines;
  }

  TestContext ctx_;
  ExportStore store_;
};

TEST_F(WriterLockTest, EveryVerbThatWritesIsRefusedWhileAnotherWriterHoldsTheStore) {
  const auto before = FilesUnder(Store());
  const std::string holder = "is busy: process " + std::to_string(::getpid()) + " on ";
  {
    // The first writer: this process, through the engine, with the store's lock.
    TFileCluster first(ctx_.App(), false);
    ASSERT_TRUE(first.Open(store_.PrimePath(), true, ExistingStore::Add));
    TStoreWriting writing(first);

    const std::vector<std::vector<std::string>> writers = {
        {"import", ctx_.temp / "filing.asc", Store(), "--unknown", "accept"},
        {"copy", From(), Store(), "--add"},
        {"copy", From(), Store(), "--replace"},
        {"copy", From(), ctx_.temp / "split", "--split", "--add"},  // the split base is locked below
        {"delete-volumes", Store(), "--volume", "0", "--yes"},
        {"delete-sheets", Store(), "--volume", "0", "--yes"},
        {"repair", Store()},
    };
    std::filesystem::create_directories(ctx_.temp / "split");
    StoreLock splitBase(ctx_.fs, ctx_.temp / "split");
    for (const auto& words : writers) {
      SCOPED_TRACE(words[0] + " " + words.back());
      const ToolRun r = Tool(words);
      EXPECT_EQ(r.exitCode, 5) << r.err;
      EXPECT_NE(r.err.find("The store "), std::string::npos) << r.err;
      EXPECT_NE(r.err.find(holder), std::string::npos) << r.err;
      EXPECT_EQ(FilesUnder(Store()), before);
    }

    // Meanwhile the first writer finishes its own work.
    EXPECT_EQ(DeleteVolumesAt(first, {1}), 1);
    writing.Commit();
  }
  EXPECT_EQ(Tool({"check", Store()}).exitCode, 0);
  EXPECT_EQ(VolumeLines(Store()), std::vector<std::string>{"Alpha"});

  // Once the lock is given up, the next writer goes ahead.
  const ToolRun r = Tool({"import", ctx_.temp / "filing.asc", Store(), "--unknown", "accept"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(VolumeLines(Store()), (std::vector<std::string>{"Alpha", "Gamma"}));
  EXPECT_EQ(Tool({"check", Store()}).exitCode, 0);
}

TEST_F(WriterLockTest, ImportsStartedTogetherEachFinishOrAreRefusedAndTheStoreStaysSound) {
  const std::vector<std::string> companies = {"DELTA", "EPSILON", "ZETA", "ETA", "THETA", "IOTA"};
  std::string script;
  for (size_t i = 0; i < companies.size(); ++i) {
    const std::string filing = ctx_.temp / ("f" + std::to_string(i) + ".asc");
    WriteFileBytes(filing, Filing(companies[i] + " PIPELINE CO"));
    script += "(" + Quote(KORVATOOL_PATH) + " import " + Quote(filing) + " " + Quote(Store()) +
              " --unknown accept >/dev/null 2>&1; echo " + std::to_string(i) + " $?) & ";
  }
  script += "wait";
  FILE* p = ::popen(("env -u KORVA_DRIVES sh -c " + Quote(script)).c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::vector<std::string> imported;
  int index = -1, code = -1, runs = 0;
  while (std::fscanf(p, "%d %d", &index, &code) == 2) {
    ++runs;
    EXPECT_TRUE(code == 0 || code == 5) << companies[static_cast<size_t>(index)] << ": exit " << code;
    if (code == 0) imported.push_back(companies[static_cast<size_t>(index)]);
  }
  ::pclose(p);
  ASSERT_EQ(runs, static_cast<int>(companies.size()));
  ASSERT_FALSE(imported.empty());

  // Every import that finished is in the store, nothing else is, and the store is sound.
  EXPECT_EQ(Tool({"check", Store()}).exitCode, 0);
  std::vector<std::string> expected = {"Alpha", "Beta"};
  for (const auto& c : imported) {
    std::string name = c;
    for (size_t i = 1; i < name.size(); ++i) name[i] = static_cast<char>(std::tolower(name[i]));
    expected.push_back(name);
  }
  std::vector<std::string> listed = VolumeLines(Store());
  std::sort(expected.begin(), expected.end());
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, expected);
}

TEST_F(WriterLockTest, HelpNamesTheBusyExitCode) {
  EXPECT_NE(Tool({"--help"}).out.find("5 a store to be written is busy"), std::string::npos);
}

TEST_F(WriterLockTest, ReplaceOnAFullDiskLeavesTheOldStoreByteForByte) {
  // FROM is larger than the files the copy may write: the new store cannot be completed.
  StoreBuilder b(true);
  uint32_t seed = 12345;
  for (int v = 0; v < 4; ++v) {
    const std::string code = "00000" + std::to_string(v + 1);
    std::vector<TextLocation> texts;
    for (int s = 0; s < 40; ++s) {
      std::string line;
      for (int i = 0; i < 90; ++i) {
        seed = seed * 1103515245u + 12345u;
        line += static_cast<char>('A' + (seed >> 16) % 26);
      }
      texts.push_back(b.AddText({"Original Sheet No. " + std::to_string(s + 1), line}));
    }
    PrimeSpec p;
    p.companyName = "Company " + std::to_string(v + 1);
    p.companyCode = code;
    p.firstRecord = b.AddVolumeRecord(code, "1", "0", "ZELD Gas Tariff");
    const int32_t docket = b.AddDocket(DocketSpec{});
    for (int s = 0; s < 40; ++s) {
      SheetSpec sheet;
      sheet.sheetNo = std::to_string(s + 1);
      sheet.docketRecord = docket;
      sheet.SetText(texts[static_cast<size_t>(s)]);
      b.AddSheet(sheet);
    }
    b.AddEnd();
    p.sheetCount = 40;
    p.lowSheetNo = "1";
    p.highSheetNo = "40";
    b.AddPrime(p);
  }
  const std::string big = ctx_.temp / "big";
  std::filesystem::create_directories(big);
  b.WriteTo(big);
  const auto before = FilesUnder(Store());

  // No file may grow past 8 blocks: a write beyond fails as on a full disk (SIGXFSZ ignored).
  const std::string cmd = "trap '' XFSZ; ulimit -f 8; exec env -u KORVA_DRIVES " + Quote(KORVATOOL_PATH) +
                          " copy " + Quote(big) + " " + Quote(Store()) + " --replace 2>" + Quote(ctx_.temp / "full.txt");
  FILE* p = ::popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  char buf[4096];
  while (std::fread(buf, 1, sizeof buf, p) > 0) {
  }
  const int status = ::pclose(p);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(ReadFileBytes(ctx_.temp / "full.txt").find("Won't fit, new disk needed"), std::string::npos);
  EXPECT_EQ(FilesUnder(Store()), before);
  EXPECT_EQ(Tool({"check", Store()}).exitCode, 0);

  // With room to write, the same copy replaces the store.
  const ToolRun r = Tool({"copy", big, Store(), "--replace"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(VolumeLines(Store()), (std::vector<std::string>{"Company", "Company", "Company", "Company"}));
  EXPECT_EQ(Tool({"check", Store()}).exitCode, 0);
  for (const auto& [name, bytes] : FilesUnder(Store())) EXPECT_EQ(name.find(".KORVA-NEW-"), std::string::npos);
}

}  // namespace
}  // namespace korva::test
