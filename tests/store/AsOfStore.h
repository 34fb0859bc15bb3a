// A volume in which sheet number 5 has lived its whole life: the Original, filed and made effective,
// superseded by First Revised (itself pending, then suspended, then effective); a Second Revised
// filing rejected and another withdrawn; a Second Revised suspended; a Third Revised pending; a
// Fourth Revised marked Deleted. Beside it sheet 6 (two versions effective on one day, filed on
// different days), sheet 7 (filed on one day too, different revisions), sheet 8 (Effective, but its
// docket gives no effective date), sheet 9 (a plain Effective sheet of another type) and sheet 10
// (a new sheet number, only proposed).
// Header-only, shared by the engine, korvatool and desktop tests.
#pragma once

#include <string>
#include <vector>

#include "store/StoreBuilder.h"

namespace korva::test {

struct AsOfVersion {
  std::string sheetNo;
  uint16_t revNo;
  uint8_t status;
  uint16_t filed;
  uint16_t effective;  // the docket's effective date, 0: none
  std::string docket;
  std::vector<std::string> text;  // title line first
  uint8_t type = 3;
};

// The texts the redline compares: First Revised changes a rate, inserts a line and deletes a
// paragraph of the Original.
inline std::vector<std::string> OriginalRates() {
  return {"Original Sheet No. 5",
          "                     RATES",
          "Rate Schedule FT",
          "  Reservation      1.2300   per Dth",
          "  Commodity        0.0150   per Dth",
          "",
          "Surcharges are billed monthly",
          "as the order directs.",
          "",
          "Issued by: Jane Doe"};
}
inline std::vector<std::string> FirstRevisedRates() {
  return {"First Revised Sheet No. 5",
          "                     RATES",
          "Rate Schedule FT",
          "  Reservation      1.4500   per Dth",
          "  Commodity        0.0150   per Dth",
          "  Fuel             0.5%",
          "",
          "Issued by: Jane Doe"};
}

inline std::vector<AsOfVersion> AsOfVersions() {
  return {
      {"       5", 0, 0, Packed(1995, 1, 10), Packed(1995, 3, 1), "RP95-10-000", OriginalRates()},
      {"       5", 1, 3, Packed(1996, 3, 15), Packed(1996, 6, 1), "RP96-20-000", FirstRevisedRates()},
      {"       5", 2, 1, Packed(1997, 5, 1), Packed(1997, 7, 1), "RP97-30-000", {"Second Revised Sheet No. 5", "rejected"}},
      {"       5", 2, 6, Packed(1997, 6, 1), Packed(1997, 8, 1), "RP97-31-000", {"Second Revised Sheet No. 5", "withdrawn"}},
      {"       5", 2, 2, Packed(1997, 8, 15), Packed(1997, 10, 1), "RP97-32-000", {"Second Revised Sheet No. 5", "suspended"}},
      {"       5", 3, 4, Packed(1997, 11, 1), Packed(1998, 1, 1), "RP98-40-000", {"Third Revised Sheet No. 5", "pending"}},
      {"       5", 4, 5, Packed(1998, 1, 5), Packed(1998, 2, 1), "RP98-41-000", {"Fourth Revised Sheet No. 5", "deleted"}},
      {"       6", 0, 0, Packed(1996, 1, 2), Packed(1996, 2, 1), "RP96-50-000", {"Original Sheet No. 6", "filed first"}},
      {"       6", 1, 3, Packed(1996, 1, 9), Packed(1996, 2, 1), "RP96-51-000", {"First Revised Sheet No. 6", "filed later"}},
      {"       7", 1, 0, Packed(1996, 1, 2), Packed(1996, 2, 1), "RP96-60-000", {"First Revised Sheet No. 7", "lower revision"}},
      {"       7", 2, 3, Packed(1996, 1, 2), Packed(1996, 2, 1), "RP96-61-000", {"Second Revised Sheet No. 7", "higher revision"}},
      {"       8", 0, 3, Packed(1996, 1, 2), 0, "RP96-70-000", {"Original Sheet No. 8", "no effective date"}},
      {"       9", 0, 3, Packed(1994, 1, 2), Packed(1994, 2, 1), "RP94-80-000", {"Original Sheet No. 9", "terms"}, 5},
      {"      10", 0, 4, Packed(1998, 2, 2), Packed(1998, 4, 1), "RP98-90-000", {"Original Sheet No. 10", "proposed"}},
  };
}

// Writes the volume into the native directory dir (which must exist). The HDR record of the
// i-th version's sheet record is AsOfSheetRecord(i).
inline int32_t AsOfSheetRecord(size_t i) { return static_cast<int32_t>(2 + 2 * i + 1); }

inline void WriteAsOfStore(const std::string& dir, bool compressed = false) {
  StoreBuilder b(compressed);
  const auto versions = AsOfVersions();
  PrimeSpec p;
  p.companyName = "Alpha Pipeline Company";
  p.companyCode = "000012";
  const int32_t first = b.AddVolumeRecord(p.companyCode, "1", "0", "ZELD Gas Tariff");  // 0
  const int32_t issuer = b.AddIssuer("jane doe, vice president");                        // 1
  std::vector<SheetSpec> sheets;
  for (const AsOfVersion& v : versions) {
    DocketSpec d;
    d.docket = v.docket;
    d.effectiveDate = v.effective;
    d.issueDate = v.filed;
    const int32_t docket = b.AddDocket(d);  // 2 + 2i
    SheetSpec s;
    s.sheetNo = v.sheetNo;
    s.revNo = v.revNo;
    s.status = v.status;
    s.filingDate = v.filed;
    s.sheetType = v.type;
    s.issuerRecord = issuer;
    s.docketRecord = docket;
    s.SetText(b.AddText(v.text));
    b.AddSheet(s);  // 3 + 2i
    sheets.push_back(s);
  }
  b.EndVolume(p, first, sheets);
  b.WriteTo(dir);
}

}  // namespace korva::test
