// Reading a large compressed store: 100,000 sheets of about 60 lines in 300 volumes.
//
//   BM_ReadFilesAndExplodeFloor  the floor: PRIME and HDR read once, every chunk of the DBF file
//                                read and exploded once, nothing else
//   BM_OpenAndListVolumes        TFileCluster::Open (which reads the volume list)
//   BM_LoadAllHeaderLists        every volume's THdrList loaded and filled with its title lines,
//                                as a run over all volumes does; each list is released after its
//                                volume, as the runs release theirs
//
// Counters: sheets/s, bytes_per_second (exploded sheet text), explodes_per_chunk (through
// DecompressionCount(); 1 when every chunk is exploded once), x_floor (the load's time as a
// multiple of the floor measured in the same run; the target is 1.3 at most) and peak_rss_MB
// (getrusage, this process: the store is generated in a child process, so the figure is what the
// reads themselves hold).
//
// The store takes a while to generate (about 20 s), so it is generated once and kept under
// /tmp/korva-store-bench-v<kStoreVersion>; bump kStoreVersion whenever the generator changes, or
// delete the directory to have it generated again (after a change to the compression kit, say).
// It is generated with the engine's own writers: OutDataBuffer for the text, the record views of
// store/Records.h for the HDR and PRIME files.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/BatchPrompter.h"
#include "platform/Clock.h"
#include "platform/DosFs.h"
#include "platform/Intl.h"
#include "desk/AppContext.h"
#include "store/Cluster.h"
#include "store/Codes.h"
#include "store/Compression.h"
#include "store/Headers.h"
#include "store/Records.h"
#include "store/TextWriter.h"

namespace {

using namespace korva;

constexpr int kStoreVersion = 1;  // bump when the generated store changes
constexpr int kVolumes = 300;
constexpr int kSheets = 100000;
constexpr int kCompanies = 110;

// ---- the generated store ---------------------------------------------------------------------

std::string Centered(const std::string& text, size_t width) {
  if (text.size() >= width) return text;
  return std::string((width - text.size()) / 2, ' ') + text;
}

std::string Right(const std::string& text, size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

std::string PadTo(std::string text, size_t width) {
  if (text.size() < width) text.resize(width, ' ');
  return text;
}

const char* const kOrdinals[] = {"Original", "First Revised", "Second Revised", "Third Revised",
                                 "Fourth Revised", "Fifth Revised"};
const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};
const char* const kWords[] = {
    "shall", "the", "of", "and", "to", "in", "any", "be", "by", "Transporter", "Shipper", "service",
    "gas", "quantity", "point", "receipt", "delivery", "rate", "schedule", "agreement", "pursuant",
    "provided", "that", "such", "under", "this", "tariff", "charge", "month", "day", "notice",
    "capacity", "firm", "interruptible", "nominations", "imbalance", "Section", "hereof", "Dth"};
const char* const kRateNames[] = {"Reservation Charge", "Commodity Charge", "Overrun Charge",
                                  "Fuel Retention (%)", "GRI Surcharge", "ACA Surcharge",
                                  "Take-or-Pay Surcharge", "Transition Cost Surcharge"};

// One filing of one volume: a segment of the volume's chain with its own chunks.
struct Segment {
  int volume;
  int round;  // revision number written by this segment
};

struct VolumePlan {
  int company;
  int volId;
  std::vector<std::string> sheetNos;  // the volume's sheet numbers, in number order
  std::vector<int> revisions;         // revisions of each sheet number (1..6)
  int32_t end = -1;                   // HDR record of the chain's current end record
  int32_t firstRecord = -1;
  int live = 0;
};

class StoreGenerator {
 public:
  explicit StoreGenerator(const std::string& dir) : dir_(dir), rng_(1998) {}

  void Run() {
    Plan();
    DosFs fs{DriveMap()};
    BatchPrompter prompter(std::cerr);
    prompter.SetQuiet(true);
    const std::string dbf = dir_ + "/" + kZipDbfFileName;
    ByteFile(fs).Create(dbf);
    OutDataBuffer out(fs, prompter, dbf, true);
    int rounds = 0;
    for (const auto& v : volumes_)
      for (int r : v.revisions) rounds = std::max(rounds, r);
    // Filings come in rounds: first every volume's originals, then the first revisions, and so
    // on, so that every volume's chain continues past the other volumes' segments.
    for (int round = 0; round < rounds; ++round) {
      for (int c = 0; c < kCompanies; ++c) {
        docketOfFiling_ = -1;  // one docket per company filing, shared by all its volumes
        for (size_t v = 0; v < volumes_.size(); ++v)
          if (volumes_[v].company == c) WriteSegment(out, static_cast<int>(v), round);
      }
    }
    out.Close();
    WriteHdr();
    WritePrime();
  }

 private:
  int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

  void Plan() {
    companyNames_.resize(kCompanies);
    companyCodes_.resize(kCompanies);
    issuerRecord_.assign(kCompanies, -1);
    static const char* places[] = {"Northern", "Southern", "Texas", "Midwestern", "Great Lakes",
                                   "Colorado", "Atlantic", "Mountain", "Gulf", "Prairie", "Ozark"};
    static const char* kinds[] = {"Natural Gas Company", "Gas Transmission Company",
                                  "Pipeline Company", "Interstate Gas Company", "Gas Storage Company"};
    for (int c = 0; c < kCompanies; ++c) {
      companyNames_[c] = std::string(places[c % 11]) + " " + kinds[(c / 11) % 5] + " " +
                         std::to_string(c / 55 + 1);
      char code[8];
      std::snprintf(code, sizeof code, "%06d", 100 + 7 * c);
      companyCodes_[c] = code;
    }
    // 300 volumes over the companies, one to five each.
    std::vector<int> volsOf(kCompanies, 1);
    for (int extra = kVolumes - kCompanies; extra > 0; --extra) {
      int c;
      do c = Pick(0, kCompanies - 1);
      while (volsOf[c] >= 5);
      ++volsOf[c];
    }
    for (int c = 0; c < kCompanies; ++c)
      for (int id = 1; id <= volsOf[c]; ++id) {
        VolumePlan v;
        v.company = c;
        v.volId = id;
        volumes_.push_back(v);
      }
    // 333 or 334 sheets per volume: 120..180 sheet numbers, the rest revisions of them.
    for (size_t i = 0; i < volumes_.size(); ++i) {
      VolumePlan& v = volumes_[i];
      const int sheets = kSheets / kVolumes + (static_cast<int>(i) < kSheets % kVolumes ? 1 : 0);
      const int numbers = Pick(120, 180);
      for (int n = 1; static_cast<int>(v.sheetNos.size()) < numbers; ++n) {
        v.sheetNos.push_back(std::to_string(n));
        if (Pick(0, 14) == 0 && static_cast<int>(v.sheetNos.size()) < numbers)
          v.sheetNos.push_back(std::to_string(n) + "A");
      }
      v.revisions.assign(v.sheetNos.size(), 1);
      for (int extra = sheets - numbers; extra > 0;) {
        const int k = Pick(0, numbers - 1);
        if (v.revisions[k] < 6) ++v.revisions[k], --extra;
      }
    }
  }

  int32_t Append(const HdrRecord& r) {
    hdr_.push_back(r);
    return static_cast<int32_t>(hdr_.size() - 1);
  }

  static uint16_t Packed(int year, int month, int day) {
    return static_cast<uint16_t>((year - 1950) * 512 + month * 32 + day);
  }

  void WriteSegment(OutDataBuffer& out, int vi, int round) {
    VolumePlan& v = volumes_[static_cast<size_t>(vi)];
    std::vector<size_t> sheets;
    for (size_t k = 0; k < v.sheetNos.size(); ++k)
      if (v.revisions[k] > round) sheets.push_back(k);
    if (sheets.empty()) return;

    const int year = 1990 + round;
    const int month = 1 + (v.company + round * 5) % 12;
    const uint16_t filed = Packed(year, month, 15);
    if (round == 0) {
      VolumeRecord vr;
      vr.SetCompanyCode(companyCodes_[v.company]);
      vr.SetVolIDText(std::to_string(v.volId));
      vr.SetVolRevText("0");
      vr.SetVolumeName("Gas Tariff Original Volume No. " + std::to_string(v.volId));
      v.firstRecord = Append(vr);
    } else {
      hdr_[static_cast<size_t>(v.end)] =
          ContinuationRecord::FromEnd(hdr_[static_cast<size_t>(v.end)], static_cast<int32_t>(hdr_.size()));
    }
    if (issuerRecord_[v.company] < 0) {
      IssuerRecord ir;
      ir.SetIssuer("Jane Q. Roe, Vice President, Rates and Regulatory Affairs");
      issuerRecord_[v.company] = Append(ir);
    }
    if (docketOfFiling_ < 0) {
      DocketBody d;
      d.SetIssueDate(filed);
      d.SetEffectiveDate(Packed(year, month == 12 ? 12 : month + 1, 1));
      d.SetOrderDate(Packed(year, month == 12 ? 12 : month + 1, 20));
      d.SetDocket("RP" + std::to_string(year % 100) + "-" + std::to_string(10 + v.company) + "-000");
      d.SetComplianceDkt(std::string(20, ' '));
      d.SetComplianceCite(Cite::None());
      docketOfFiling_ = Append(d.ToRecord());
    }

    const std::string effective = std::string(kMonths[month % 12]) + " 1, " + std::to_string(year);
    const std::string issued = std::string(kMonths[month - 1]) + " 15, " + std::to_string(year);
    for (size_t k : sheets) {
      const bool newest = round == v.revisions[k] - 1;
      std::vector<std::string> text = SheetText(v, k, round, issued, effective);
      TextLocation where;
      if (!out.WriteSheet(text, where)) throw std::runtime_error("a sheet did not fit");
      SheetBody s;
      s.SetSheetNo(Right(v.sheetNos[k], kSheetNoSize));
      s.SetRevNo(static_cast<uint16_t>(round));
      s.SetUpdDate(filed);
      s.SetFilingDate(filed);
      s.SetBlockCount(where.BlockCount);
      s.SetSheetType(static_cast<uint8_t>(k % 3 == 0 ? 3 : 4 + k % 6));
      s.SetOrientation(k % 11 == 0 ? 'L' : 'P');
      s.SetPitch(static_cast<uint8_t>(1 + k % 4));
      s.SetBlockIndex(where.BlockIndex);
      s.SetLinesPerInch('6');
      s.SetRangeFrom(kBlankSheetNo);
      s.SetRangeTo(kBlankSheetNo);
      s.SetTextPos(where.TextPos);
      s.SetIssuerRecord(issuerRecord_[v.company]);
      s.SetDocketRecord(docketOfFiling_);
      s.SetStatus(!newest ? kStatusSuperseded : (k % 10 == 0 ? kStatusPending : kStatusEffective));
      s.SetOrderType(static_cast<uint8_t>(newest ? 0 : 1 + k % 5));
      s.SetOrderCite(Cite::None());
      s.SetRefund(0);
      Append(s.ToRecord());
      ++v.live;
    }
    out.Flush();  // a filing's text ends with its last chunk
    EndRecord e;
    e.SetVolumeStartRef(round == 0 ? 0 : v.firstRecord);
    VolumeRecord volume(hdr_[static_cast<size_t>(v.firstRecord)]);
    e.CopyVolumeFields(volume);
    v.end = Append(e);
  }

  std::string Sentence(size_t width) {
    std::string s = kWords[Pick(0, 38)];
    s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
    for (;;) {
      const std::string w = kWords[Pick(0, 38)];
      if (s.size() + 1 + w.size() + 1 > width) break;
      s += " " + w;
    }
    return s + ".";
  }

  // About 60 fixed-pitch lines: the title, the company heading, a rate table or paragraphs of
  // terms, blank lines, and the issue footer.
  std::vector<std::string> SheetText(const VolumePlan& v, size_t k, int rev,
                                     const std::string& issued, const std::string& effective) {
    std::vector<std::string> t;
    const std::string title = std::string(kOrdinals[rev]) + " Sheet No. " + v.sheetNos[k];
    t.push_back(title);
    t.push_back("");
    t.push_back(PadTo(companyNames_[v.company], 48) + Right(title, 30));
    t.push_back("Gas Tariff Original Volume No. " + std::to_string(v.volId) + Right("Superseding", 36));
    t.push_back(Right(rev == 0 ? "" : std::string(kOrdinals[rev - 1]) + " Sheet No. " + v.sheetNos[k], 78));
    t.push_back("");
    t.push_back(Centered("CURRENTLY EFFECTIVE RATES", 78));
    t.push_back("");
    if (k % 3 == 0) {
      t.push_back("   Rate Schedule          Base Tariff     Adjustments     Surcharges      Total");
      t.push_back("   -------------          -----------     -----------     ----------      -----");
      for (int s = 0, n = Pick(4, 7); s < n; ++s) {
        t.push_back("   " + std::string(s % 2 ? "IT-" : "FT-") + std::to_string(s + 1));
        for (int r = 0; r < 5; ++r) {
          char line[120];
          const double base = Pick(100, 90000) / 10000.0, adj = Pick(-500, 500) / 10000.0,
                       sur = Pick(0, 300) / 10000.0;
          std::snprintf(line, sizeof line, "      %-22s%9.4f       %9.4f       %9.4f    %9.4f",
                        kRateNames[(r + s) % 8], base, adj, sur, base + adj + sur);
          t.push_back(line);
        }
        t.push_back("");
      }
    } else {
      for (int p = 1; t.size() < 50; ++p) {
        t.push_back("   " + std::to_string(p) + ".  " + Sentence(66));
        for (int n = Pick(2, 6); n > 0; --n) t.push_back("       " + Sentence(70));
        t.push_back("");
      }
    }
    while (t.size() < 56) t.push_back("");
    t.push_back("");
    t.push_back("Issued by:  Jane Q. Roe, Vice President" + Right("Effective:  " + effective, 39));
    t.push_back("Issued on:  " + issued);
    t.push_back(Centered("Filed to comply with order of the agency, Docket No. RP" +
                             std::to_string(90 + rev) + "-" + std::to_string(10 + v.company),
                         78));
    return t;
  }

  void WriteHdr() {
    std::vector<uint8_t> bytes;
    bytes.reserve(hdr_.size() * kHdrRecordSize);
    for (const auto& r : hdr_) bytes.insert(bytes.end(), r.bytes.begin(), r.bytes.end());
    WriteFile(dir_ + "/" + kZipHdrFileName, bytes);
  }

  void WritePrime() {
    std::vector<uint8_t> bytes;
    for (const auto& v : volumes_) {
      PrimeEntry e;
      e.SetSheetCount(static_cast<uint16_t>(v.live));
      e.SetFirstRecord(v.firstRecord);
      e.SetVolID(std::to_string(v.volId));
      e.SetVolRevNo(0);
      e.SetCompanyCode(companyCodes_[v.company]);
      e.SetLowSheetNo(Right(v.sheetNos.front(), kSheetNoSize));
      e.SetHighSheetNo(Right(v.sheetNos.back(), kSheetNoSize));
      e.SetVolumeKind(PrimeEntry::kImportVolumeKind);
      e.SetReserved33(0);
      e.SetCompanyName(companyNames_[v.company]);
      bytes.insert(bytes.end(), e.bytes.begin(), e.bytes.end());
    }
    WriteFile(dir_ + "/" + kZPrimeFileName, bytes);
  }

  static void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() ||
        std::fclose(f) != 0)
      throw std::runtime_error("cannot write " + path);
  }

  std::string dir_;
  std::mt19937 rng_;
  std::vector<std::string> companyNames_;
  std::vector<std::string> companyCodes_;
  std::vector<int32_t> issuerRecord_;  // per company: its issuer record, -1 before it is written
  int32_t docketOfFiling_ = -1;        // docket record of the company filing being written
  std::vector<VolumePlan> volumes_;
  std::vector<HdrRecord> hdr_;
};

// The store's directory, generated by a child process when it is not there yet (so that this
// process's peak RSS is the reads' alone).
const std::string& StoreDir() {
  static const std::string dir = [] {
    const std::string d = "/tmp/korva-store-bench-v" + std::to_string(kStoreVersion);
    if (std::filesystem::exists(d + "/" + kZPrimeFileName)) return d;
    std::cerr << "Generating the benchmark store in " << d << " ..." << std::endl;
    const auto start = std::chrono::steady_clock::now();
    const std::string tmp = d + ".tmp" + std::to_string(::getpid());
    std::filesystem::remove_all(tmp);
    std::filesystem::create_directories(tmp);
    const pid_t child = ::fork();
    if (child == 0) {
      int rc = 0;
      try {
        StoreGenerator(tmp).Run();
      } catch (const std::exception& e) {
        std::cerr << "generating the store failed: " << e.what() << std::endl;
        rc = 1;
      }
      std::_Exit(rc);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
      std::filesystem::remove_all(tmp);
      std::cerr << "the benchmark store could not be generated" << std::endl;
      std::exit(1);
    }
    // The PRIME file is written last, so a directory with one is complete; the rename makes it
    // appear whole to a concurrent run.
    std::error_code ec;
    std::filesystem::rename(tmp, d, ec);
    if (ec) std::filesystem::remove_all(tmp);  // another run got there first
    std::cerr << "  done in "
              << std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()
              << " s" << std::endl;
    return d;
  }();
  return dir;
}

// ---- measuring ---------------------------------------------------------------------------------

double PeakRssMB() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB on Linux
}

double FileMB(const std::string& path) {
  return static_cast<double>(std::filesystem::file_size(path)) / (1024.0 * 1024.0);
}

struct FloorResult {
  size_t chunks = 0;
  uint64_t textBytes = 0;  // exploded
  uint64_t checksum = 0;
};

// Reads a whole file in large pieces; answers a checksum so that the reads are not optimised away.
uint64_t ReadWhole(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) throw std::runtime_error("cannot open " + path);
  std::vector<uint8_t> buf(1 << 20);
  uint64_t sum = 0;
  size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), f)) > 0) sum += buf[n - 1] + n;
  std::fclose(f);
  return sum;
}

// The floor: the three files read once, every chunk exploded once.
FloorResult ReadAndExplode(const std::string& dir) {
  FloorResult r;
  r.checksum = ReadWhole(dir + "/" + kZPrimeFileName) + ReadWhole(dir + "/" + kZipHdrFileName);
  FILE* f = std::fopen((dir + "/" + kZipDbfFileName).c_str(), "rb");
  if (f == nullptr) throw std::runtime_error("cannot open the DBF file");
  std::setvbuf(f, nullptr, _IOFBF, 1 << 20);
  std::vector<uint8_t> in(kMaxChunkLength);
  std::vector<uint8_t> out(kChunkBytes);
  uint8_t word[2];
  while (std::fread(word, 1, 2, f) == 2) {
    const size_t length = ChunkLength(word);
    if (length < kChunkLengthBytes || length - 2 > in.size() ||
        std::fread(in.data(), 1, length - 2, f) != length - 2)
      throw std::runtime_error("damaged chunk in the DBF file");
    size_t got = 0;
    const int rc = ExplodeChunk(in.data(), length - 2, out.data(), out.size(), &got);
    if (rc != kDclOk) throw std::runtime_error("a chunk does not explode");
    r.textBytes += got;
    r.checksum += got ? out[got - 1] : 0;
    ++r.chunks;
  }
  std::fclose(f);
  return r;
}

double g_floorSeconds = 0;  // mean time of one floor iteration, once measured
FloorResult g_floor;        // what the floor found

double FloorSeconds() {
  if (g_floorSeconds > 0) return g_floorSeconds;
  double best = 1e30;
  for (int i = 0; i < 3; ++i) {
    const auto start = std::chrono::steady_clock::now();
    g_floor = ReadAndExplode(StoreDir());
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  g_floorSeconds = best;
  return best;
}

// The platform services a store needs, for one benchmark.
struct BenchPlatform {
  BenchPlatform() : fs(DriveMap()), prompter(std::cerr), ctx(fs, intl, clock, prompter) {
    prompter.SetQuiet(true);
  }
  DosFs fs;
  Intl intl;
  SystemClock clock;
  BatchPrompter prompter;
  AppContext ctx;
};

void BM_ReadFilesAndExplodeFloor(benchmark::State& state) {
  const std::string& dir = StoreDir();
  double total = 0;
  int64_t n = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    g_floor = ReadAndExplode(dir);
    benchmark::DoNotOptimize(g_floor.checksum);
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ++n;
  }
  g_floorSeconds = total / static_cast<double>(n);
  state.SetBytesProcessed(static_cast<int64_t>(g_floor.textBytes) * state.iterations());
  state.counters["chunks"] = static_cast<double>(g_floor.chunks);
  state.counters["sheets/s"] = benchmark::Counter(kSheets, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["dbf_MB"] = FileMB(dir + "/" + kZipDbfFileName);
  state.counters["text_MB"] = static_cast<double>(g_floor.textBytes) / (1024.0 * 1024.0);
  state.counters["peak_rss_MB"] = PeakRssMB();
}
BENCHMARK(BM_ReadFilesAndExplodeFloor)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

void BM_OpenAndListVolumes(benchmark::State& state) {
  const std::string& dir = StoreDir();
  BenchPlatform s;
  size_t volumes = 0;
  for (auto _ : state) {
    TFileCluster store(s.ctx, true);
    if (!store.Open(dir + "/" + kZPrimeFileName, false)) {
      state.SkipWithError("the store does not open");
      break;
    }
    volumes = store.VolumeList().Count();
  }
  state.counters["volumes"] = static_cast<double>(volumes);
  state.counters["peak_rss_MB"] = PeakRssMB();
}
BENCHMARK(BM_OpenAndListVolumes)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadAllHeaderLists(benchmark::State& state) {
  const std::string& dir = StoreDir();
  const double floor = FloorSeconds();
  BenchPlatform s;
  TFileCluster store(s.ctx, true);
  if (!store.Open(dir + "/" + kZPrimeFileName, false)) {
    state.SkipWithError("the store does not open");
    return;
  }
  const size_t volumes = store.VolumeList().Count();
  size_t sheets = 0;
  size_t mostHeld = 0;
  uint64_t explodes = 0;
  double total = 0;
  // Every volume's header list loaded and filled, one volume after the other; false (with the
  // reason) when a volume does not load.
  auto loadAll = [&](std::string& fault) {
    sheets = 0;
    for (size_t v = 0; v < volumes; ++v) {
      store.SetCurrentIndex(static_cast<int>(v));
      THdrList list(store.CurrentVolume(), s.ctx.criteria);
      if (list.Load() < 0) {
        fault = "volume " + std::to_string(v) + ": " + list.LoadFault();
        return false;
      }
      std::vector<TSheetLine> items;
      TAuxList<T5Entry> issuers;
      TAuxList<T6Entry> dockets;
      list.FillList(items, std::make_shared<const std::string>(list.VolumeTitle()), issuers, dockets);
      sheets += items.size();
      mostHeld = std::max(mostHeld, items.size());
      benchmark::DoNotOptimize(items.data());
    }
    store.CloseDataBuffer();
    return true;
  };
  for (auto _ : state) {
    const uint64_t before = DecompressionCount();
    const auto start = std::chrono::steady_clock::now();
    std::string fault;
    if (!loadAll(fault)) {
      state.SkipWithError(fault.c_str());
      break;
    }
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    explodes = DecompressionCount() - before;
  }
  if (state.error_occurred()) return;
  const double mean = total / static_cast<double>(state.iterations());
  state.SetBytesProcessed(static_cast<int64_t>(g_floor.textBytes) * state.iterations());
  state.counters["sheets"] = static_cast<double>(sheets);
  state.counters["sheets/s"] = benchmark::Counter(static_cast<double>(sheets),
                                                  benchmark::Counter::kIsIterationInvariantRate);
  state.counters["explodes_per_chunk"] =
      g_floor.chunks ? static_cast<double>(explodes) / static_cast<double>(g_floor.chunks) : 0;
  state.counters["x_floor"] = mean / floor;
  state.counters["most_sheets_held"] = static_cast<double>(mostHeld);
  state.counters["peak_rss_MB"] = PeakRssMB();
}
BENCHMARK(BM_LoadAllHeaderLists)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  StoreDir();  // generated (or found) before anything is timed
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
