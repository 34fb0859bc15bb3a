// Small stores for the tests of the exports and the runs over marked volumes: volumes of named
// companies, each chain holding its docket records before its sheets, written with StoreBuilder
// and opened through a TestContext.
//
//   ExportStore s;
//   auto& v = s.Volume("Alpha Pipeline Co", "000111");
//   v.dockets.push_back(DocketSpec{});
//   v.Sheet("1", {"Original Sheet No. 1", "", "text"}).docket = 0;
//   TFileCluster& store = s.Open(ctx);
#pragma once

#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "desk/AppContext.h"
#include "store/Cluster.h"
#include "store/StoreBuilder.h"
#include "support/TestSupport.h"

namespace korva::test {

struct ExportSheet {
  std::string sheetNo = "1";
  uint16_t revNo = 0;
  std::vector<std::string> text;  // the text lines, title first
  uint8_t status = 3;             // Effective
  uint8_t sheetType = 3;          // Rate Sheet
  int docket = -1;                // index into the volume's dockets, -1 = no docket record
  int issuer = -1;                // index into the volume's issuers, -1 = no issuer record
  char orientation = 'P';
  uint8_t pitch = 1;
  uint16_t updDate = 0;
  uint16_t filingDate = 0;
  uint8_t refund = 0;
  uint8_t orderType = 0;
  Cite orderCite = Cite::None();
};

struct ExportVolume {
  PrimeSpec prime;
  std::string title = "ZELD Gas Tariff";
  std::vector<DocketSpec> dockets;
  std::vector<std::string> issuers;  // written after the dockets
  std::vector<ExportSheet> sheets;

  // Dockets of these numbers, nothing else set: sheets name them by index (ExportSheet::docket).
  void DocketsNamed(const std::vector<std::string>& numbers) {
    dockets.clear();
    for (const std::string& n : numbers) {
      DocketSpec d;
      d.docket = n;
      dockets.push_back(d);
    }
  }

  // Adds a sheet and answers it for further settings (valid until the next Sheet).
  ExportSheet& Sheet(const std::string& sheetNo, std::vector<std::string> text) {
    ExportSheet s;
    s.sheetNo = sheetNo;
    s.text = std::move(text);
    sheets.push_back(std::move(s));
    return sheets.back();
  }
};

class ExportStore {
 public:
  explicit ExportStore(bool compressed = false) : compressed_(compressed) {}

  ExportVolume& Volume(const std::string& company, const std::string& code,
                       const std::string& volId = "1") {
    ExportVolume v;
    v.prime.companyName = company;
    v.prime.companyCode = code;
    v.prime.volId = volId;
    volumes_.push_back(std::move(v));
    return volumes_.back();
  }

  // Writes the store to C:\STORE (PRIME kind, or ZPRIME when compressed) and opens it for
  // reading with the context's application.
  TFileCluster& Open(TestContext& ctx) {
    StoreBuilder b(compressed_);
    for (auto& v : volumes_) {
      std::vector<TextLocation> texts;
      for (const auto& s : v.sheets) texts.push_back(b.AddText(s.text));
      const int32_t first = b.AddVolumeRecord(v.prime.companyCode, v.prime.volId,
                                              std::to_string(v.prime.volRevNo), v.title);
      std::vector<int32_t> docketRecords;
      for (const auto& d : v.dockets) docketRecords.push_back(b.AddDocket(d));
      std::vector<int32_t> issuerRecords;
      for (const auto& i : v.issuers) issuerRecords.push_back(b.AddIssuer(i));
      std::vector<SheetSpec> sheets;
      for (size_t i = 0; i < v.sheets.size(); ++i) {
        const ExportSheet& e = v.sheets[i];
        SheetSpec s;
        s.sheetNo = e.sheetNo;
        s.revNo = e.revNo;
        s.status = e.status;
        s.sheetType = e.sheetType;
        s.updDate = e.updDate;
        s.filingDate = e.filingDate;
        s.refund = e.refund;
        s.orderType = e.orderType;
        s.orderCite = e.orderCite;
        s.docketRecord = e.docket >= 0 ? docketRecords.at(static_cast<size_t>(e.docket)) : -1;
        s.issuerRecord = e.issuer >= 0 ? issuerRecords.at(static_cast<size_t>(e.issuer)) : -1;
        s.orientation = e.orientation;
        s.pitch = e.pitch;
        s.SetText(texts[i]);
        b.AddSheet(s);
        sheets.push_back(s);
      }
      b.EndVolume(v.prime, first, sheets);
    }
    std::filesystem::create_directories(ctx.Native(kDir));
    b.WriteTo(ctx.Native(kDir));
    store_ = std::make_unique<TFileCluster>(ctx.App(), compressed_);
    if (!store_->Open(PrimePath(), false)) throw std::runtime_error("ExportStore: cannot open");
    return *store_;
  }

  std::string PrimePath() const {
    return std::string(kDir) + "\\" + StoreBuilder::PrimeName(compressed_);
  }
  TFileCluster& Store() { return *store_; }
  std::deque<ExportVolume>& Volumes() { return volumes_; }

  static constexpr const char* kDir = "C:\\STORE";

 private:
  bool compressed_;
  std::deque<ExportVolume> volumes_;  // deque: references handed out stay valid
  std::unique_ptr<TFileCluster> store_;
};

}  // namespace korva::test
