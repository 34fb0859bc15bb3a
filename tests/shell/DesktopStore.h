// A small tariff store for the desktop's tests: two companies, five live sheets of different
// statuses, types, revisions and pitches, and one Deleted sheet that no default selection lists.
// Header-only, shared by the shell, copy, selection, presentation and view tests.
#pragma once

#include <string>
#include <vector>

#include "store/StoreBuilder.h"

namespace korva::test {

struct DesktopSheet {
  std::string sheetNo;
  uint16_t revNo;
  uint8_t type;
  uint8_t status;
  uint8_t pitch;
  char orientation;
  std::vector<std::string> text;  // title line first
};

struct DesktopVolume {
  std::string company;
  std::string code;
  std::string volumeName;
  std::vector<DesktopSheet> sheets;
};

// Alpha: sheets 1 (Effective table of contents), 2 (Pending rate sheet, first revision, pitch 0),
// 3 (Superseded rate schedule text), 4 (Deleted). Beta: sheets 10 (Effective general terms,
// pitch 9, landscape) and 11 (Suspended, its text only a title line).
inline std::vector<DesktopVolume> DesktopVolumes() {
  return {
      {"Alpha Pipeline Company", "000012", "ZELD Gas Tariff",
       {{"       1", 0, 1, 3, 1, 'P', {"Original Sheet No. 1", "TABLE OF CONTENTS", "Rate Schedules ..... 5"}},
        {"       2", 1, 3, 4, 0, 'P', {"First Revised Sheet No. 2", "RATES", "Firm service    1.23"}},
        {"       3", 0, 4, 0, 2, 'P', {"Original Sheet No. 3", "RATE SCHEDULE FT"}},
        {"       4", 0, 9, 5, 1, 'P', {"Original Sheet No. 4", "Withdrawn text"}}}},
      {"Beta Gas Transmission", "000034", "Second Revised Volume No. 1",
       {{"      10", 0, 5, 3, 9, 'L', {"Original Sheet No. 10", "GENERAL TERMS AND CONDITIONS"}},
        {"      11", 0, 2, 2, 1, 'P', {"Original Sheet No. 11"}}}},
  };
}

// Writes the store of volumes into the native directory dir (which must exist).
inline void WriteDesktopStore(const std::string& dir, bool compressed = false,
                              const std::vector<DesktopVolume>& volumes = DesktopVolumes()) {
  StoreBuilder b(compressed);
  for (const DesktopVolume& v : volumes) {
    const int32_t first = b.AddVolumeRecord(v.code, "1", "0", v.volumeName);
    const int32_t issuer = b.AddIssuer("jane doe, vice president");
    DocketSpec d;
    d.effectiveDate = Packed(1998, 3, 1);
    const int32_t docket = b.AddDocket(d);
    std::vector<SheetSpec> sheets;
    for (const DesktopSheet& s : v.sheets) {
      SheetSpec rec;
      rec.sheetNo = s.sheetNo;
      rec.revNo = s.revNo;
      rec.sheetType = s.type;
      rec.status = s.status;
      rec.pitch = s.pitch;
      rec.orientation = s.orientation;
      rec.issuerRecord = issuer;
      rec.docketRecord = docket;
      rec.SetText(b.AddText(s.text));
      b.AddSheet(rec);
      sheets.push_back(rec);
    }
    PrimeSpec p;
    p.companyName = v.company;
    p.companyCode = v.code;
    b.EndVolume(p, first, sheets, first);
  }
  b.WriteTo(dir);
}

// n volumes of one sheet each, companies "Company 01".. with codes 000001..
inline std::vector<DesktopVolume> ManyVolumes(int n) {
  std::vector<DesktopVolume> out;
  for (int i = 1; i <= n; ++i) {
    std::string num = (i < 10 ? "0" : "") + std::to_string(i);
    out.push_back({"Company " + num, "0000" + num, "ZELD Gas Tariff",
                   {{"       1", 0, 1, 3, 1, 'P', {"Original Sheet No. 1", "Text"}}}});
  }
  return out;
}

}  // namespace korva::test
