// A small harness for import tests: writes a filing, runs the import into a store of a temporary
// tree, and reads back what landed in the store, volume by volume, in chain order.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "import/Addsheet.h"
#include "copy/Idverify.h"
#include "desk/SheetItems.h"
#include "store/Cluster.h"
#include "store/Records.h"
#include "store/StoreBuilder.h"
#include "support/TestSupport.h"

namespace korva::test {

using Lines = std::vector<std::string>;

// Filing records, column by column.
std::string TF00(const std::string& docket, const std::string& date);
std::string TF01(const std::string& number, const std::string& name, const std::string& date = "031596");
std::string TF02(const std::string& volume, const std::string& rev, const std::string& title);
std::string TF03(const std::string& sheetNo, const std::string& rev, const std::string& title,
                 const std::string& alt = " 0", const std::string& type = " 3",
                 const std::string& format = "P106");
std::string TF04(const std::string& from, const std::string& to, const std::string& text);
std::string TF05(const std::string& issuer);
std::string TF06(const std::string& issue, const std::string& complianceDate,
                 const std::string& complianceDkt, const std::string& effective);

// One sheet as stored.
struct StoredSheet {
  int32_t record = -1;
  SheetBody body;
  std::string title;   // title line through the store's text reader
  Lines text;          // the text as ReadText gives it
  std::string issuer;  // issuer of IssuerRecord, "" for none
  DocketBody docket;   // docket record of DocketRecord (zero when none)
  bool hasDocket = false;
};

// One volume as stored: its entry, its chain's record types ("V", "I", "D", "S", "E", "C") and
// its sheets in chain order.
struct StoredVolume {
  std::string line;
  PrimeEntry entry;
  std::string volumeName;
  std::string chain;
  std::vector<StoredSheet> sheets;
};

class ImportTest : public ContextTest {
 protected:
  static constexpr const char* kFilingPath = "C:\\FILINGS\\TEST.ASC";

  // Writes the filing (each line ended by eol) and imports it into the store in kStoreDir, of the
  // compressed kind or not (created when missing, extended otherwise). The log goes to log.
  void Import(const Lines& filing, bool compressed = false, const std::string& eol = "\r\n");
  // The same with the filing's bytes as they are.
  void ImportBytes(const std::string& bytes, bool compressed = false);

  // The store's volumes as stored, in volume list order.
  std::vector<StoredVolume> Volumes(bool compressed = false);
  // The store passes the integrity check.
  void ExpectSound(bool compressed = false);

  // A verifier file C:\ZIP\ZPRIME listing these companies (name, six-character code).
  void WriteVerifier(const std::vector<std::pair<std::string, std::string>>& companies);

  std::string storeDir = "L:\\STORE\\";  // the store's directory
  int workerThreads = 0;                 // threads compressing the store's text (0: the default)
  AnsweringVerifyView::Mode unknown = AnsweringVerifyView::Mode::Accept;  // verifier answer
  std::optional<DocketAnswer> docketAnswer;  // docket question answer (none: cancel)
  Lines log;                                 // the error log of the last import
  int lastRefused = 0;                       // sheets the last import refused (volume full)
  Lines verifierAsked;                       // companies the verifier dialog asked about
  Lines docketAsked;                         // companies the docket question asked about
};

}  // namespace korva::test
