// Small ASCII filings and a verifier file for the tests of the Add New Filing run in the desktop
// (shell and view tests). Header-only.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "desk/AppContext.h"
#include "store/Cluster.h"
#include "store/StoreBuilder.h"
#include "store/StoreCheck.h"
#include "support/TestSupport.h"

namespace korva::test {

// text padded with blanks (or cut) to n characters.
inline std::string Pad(const std::string& text, size_t n) {
  std::string out = text.substr(0, n);
  out.resize(n, ' ');
  return out;
}

// A filing of one company (number, name) with one volume and the sheets given as (sheet number,
// title, text line). docket "" gives a filing record without docket.
struct FilingSheet {
  std::string sheetNo;
  std::string title;
  std::string text;
};

inline std::vector<std::string> OneVolumeFiling(const std::string& docket, const std::string& number,
                                                const std::string& company,
                                                const std::vector<FilingSheet>& sheets) {
  std::vector<std::string> lines;
  lines.push_back("TF00" + Pad(docket, 20) + "031598");
  lines.push_back("TF01" + Pad(number, 6) + "031598" + company);
  lines.push_back("TF02" + Pad("   1", 4) + Pad("  0", 3) + "ZELD GAS TARIFF");
  lines.push_back("TF05JANE DOE, PRESIDENT");
  lines.push_back("TF06031598" + Pad("", 6) + Pad("", 20) + "040198");
  for (const FilingSheet& s : sheets) {
    lines.push_back("TF03" + Pad(s.sheetNo, 8) + "  0" + " 0" + " 3" + "P106" + s.title);
    lines.push_back(s.text);
  }
  return lines;
}

// The usual filing of the tests: Alpha Pipeline Company (number 12) with sheets 1 and 2.
inline std::vector<std::string> AlphaFiling(const std::string& docket = "RP98-1-000") {
  return OneVolumeFiling(docket, "000012", "ALPHA PIPELINE COMPANY",
                         {{"       1", "ORIGINAL SHEET NO. 1", "TABLE OF CONTENTS"},
                          {"       2", "ORIGINAL SHEET NO. 2", "RATES"}});
}

// Writes the lines, each ended by CR LF, to the file named by a path text.
inline void WriteFiling(TestContext& ctx, const std::string& pathText, const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& l : lines) bytes += l + "\r\n";
  ctx.Write(pathText, bytes);
}

// A verifier file C:\ZIP\ZPRIME listing these companies (name, six-character code).
inline void WriteVerifier(TestContext& ctx, const std::vector<std::pair<std::string, std::string>>& companies) {
  StoreBuilder b(true);
  for (const auto& [name, code] : companies) {
    PrimeSpec p;
    p.companyName = name;
    p.companyCode = code;
    b.AddPrime(p);
  }
  ctx.fs.CreateDirs("C:\\ZIP");
  b.WriteTo(ctx.Native("C:\\ZIP"));
}

// The volume lines of the plain store whose PRIME file is primePath, and whether the store
// passes the integrity check (every fault is a test failure).
inline std::vector<std::string> StoredVolumeLines(AppContext& app, const std::string& primePath,
                                                  int* sheets = nullptr) {
  TFileCluster store(app, false);
  store.SetGuruLines(app.shell.GuruMode);
  EXPECT_TRUE(store.Open(primePath, false));
  std::vector<std::string> lines;
  for (const auto& item : store.VolumeList().Items()) lines.push_back(item.line);
  const StoreCheckResult check = CheckStore(store);
  for (const StoreFault& f : check.faults) ADD_FAILURE() << FaultLine(f);
  if (sheets) *sheets = check.sheets;
  return lines;
}

}  // namespace korva::test
