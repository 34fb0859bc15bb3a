// A tariff store whose volumes hold several dockets, for the docket picker's tests: Alpha's
// sheets 1 and 2 under RP98-1-000 and sheet 3 under RP98-2-000; Beta's sheets 10 and 11 under
// RP98-7-000. Header-only, shared by the shell and view tests.
#pragma once

#include <string>
#include <vector>

#include "store/StoreBuilder.h"

namespace korva::test {

struct DocketGroup {
  std::string docket;
  uint16_t effective;
  std::vector<std::string> sheetNos;
};

inline void WriteDocketStore(const std::string& dir) {
  struct Volume {
    std::string company, code;
    std::vector<DocketGroup> groups;
  };
  const std::vector<Volume> volumes = {
      {"Alpha Pipeline Company", "000012",
       {{"RP98-1-000", Packed(1998, 3, 1), {"       1", "       2"}}, {"RP98-2-000", Packed(1998, 4, 1), {"       3"}}}},
      {"Beta Gas Transmission", "000034", {{"RP98-7-000", Packed(1998, 5, 1), {"      10", "      11"}}}},
  };
  StoreBuilder b(false);
  for (const Volume& v : volumes) {
    const int32_t first = b.AddVolumeRecord(v.code, "1", "0", "ZELD Gas Tariff");
    const int32_t issuer = b.AddIssuer("jane doe, vice president");
    int count = 0;
    for (const DocketGroup& g : v.groups) {
      DocketSpec d;
      d.docket = g.docket;
      d.effectiveDate = g.effective;
      const int32_t docket = b.AddDocket(d);
      for (const std::string& no : g.sheetNos) {
        SheetSpec rec;
        rec.sheetNo = no;
        rec.issuerRecord = issuer;
        rec.docketRecord = docket;
        rec.SetText(b.AddText({"Original Sheet No. " + no.substr(no.find_first_not_of(' ')), "TEXT"}));
        b.AddSheet(rec);
        ++count;
      }
    }
    b.AddEnd(first);
    PrimeSpec p;
    p.companyName = v.company;
    p.companyCode = v.code;
    p.firstRecord = first;
    p.sheetCount = static_cast<uint16_t>(count);
    b.AddPrime(p);
  }
  b.WriteTo(dir);
}

}  // namespace korva::test
