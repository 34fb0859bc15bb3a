// Copy: every volume of a generated compressed store copied into a new compressed store, against
// the floor measured in the same run: exploding every chunk of the source and imploding the same
// blocks once. The copy reports its time as a multiple of the floor (counter "x_floor"); the target
// is 1.5 at most.
//
// The store (KORVA_COPY_BENCH_SHEETS sheets, default 100,000, of about 60 lines in 300 volumes) is
// generated once with the engine's writers and kept under the temporary directory, keyed by a
// version number and the size, so that later runs start at once.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "copy/CopyRun.h"
#include "copy/Runs.h"
#include "desk/SheetListPort.h"
#include "platform/BatchPrompter.h"
#include "platform/Clock.h"
#include "platform/DosFs.h"
#include "platform/Intl.h"
#include "desk/AppContext.h"
#include "store/Cluster.h"
#include "store/Compression.h"
#include "store/Fields.h"
#include "store/Records.h"
#include "store/TextWriter.h"

namespace {

using namespace korva;

// Part of the directory name that Dir builds. Generate keeps a store it finds there, so a change
// to the generated content needs a new number here, or later runs go on measuring the old store.
constexpr int kVersion = 1;
constexpr int kVolumes = 300;
constexpr int kLinesPerSheet = 60;

int SheetCount() {
  // An unset variable, text that atoi reads as 0 and a number under 300 all give the default. The
  // minimum leaves each volume at least one sheet, which the highest sheet number in its PRIME
  // entry relies on.
  if (const char* v = std::getenv("KORVA_COPY_BENCH_SHEETS")) {
    const int n = std::atoi(v);
    if (n >= kVolumes) return n;
  }
  return 100000;
}

// The suffix keeps the source store (empty), the floor's output file and the copy's target apart,
// while all three share the version and size, as in korva-copy-bench-v1-100000-to.
std::string Dir(const char* what) {
  return (std::filesystem::temp_directory_path() /
          ("korva-copy-bench-v" + std::to_string(kVersion) + "-" + std::to_string(SheetCount()) + what))
      .string();
}

std::string Right(const std::string& text, size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// A page of tariff text: a heading, a rate table of fixed-pitch columns and paragraphs of terms.
std::vector<std::string> SheetText(std::mt19937& rng, int sheetNo, int rev) {
  // The table has 32 words, the range pick(0, 31) draws from; the two have to change together.
  static const char* words[] = {"shall", "the", "of", "and", "to", "in", "any", "be", "by", "Transporter",
                                "Shipper", "service", "gas", "quantity", "point", "receipt", "delivery",
                                "rate", "schedule", "agreement", "pursuant", "provided", "that", "such",
                                "under", "this", "tariff", "charge", "month", "day", "notice", "capacity"};
  static const char* ordinals[] = {"Original", "First Revised", "Second Revised", "Third Revised"};
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  std::vector<std::string> lines;
  lines.push_back(std::string(ordinals[rev % 4]) + " Sheet No. " + std::to_string(sheetNo));
  lines.push_back("");
  lines.push_back(std::string(20, ' ') + "RATE SCHEDULE FT-" + std::to_string(pick(1, 9)));
  lines.push_back("");
  while (static_cast<int>(lines.size()) < kLinesPerSheet) {
    if (pick(0, 2) == 0) {
      char buf[96];
      // The strings behind the c_str() calls are temporaries that live until the end of this
      // statement, so the pointers hold for the whole snprintf call. A row comes to 2 + 26 + 3 *
      // 12 = 64 characters, within the 96 of buf.
      std::snprintf(buf, sizeof buf, "  %-26s%12s%12s%12s", words[pick(0, 31)],
                    ("$" + std::to_string(pick(0, 9)) + "." + std::to_string(pick(1000, 9999))).c_str(),
                    std::to_string(pick(0, 99999)).c_str(), Right(std::to_string(pick(0, 999)), 6).c_str());
      lines.push_back(buf);
    } else {
      // Words are added until the line reaches 62 characters, so it ends between 62 and 73: at
      // most 61, plus the 11 letters of the longest word and a blank.
      std::string line = "    ";
      while (line.size() < 62) line += std::string(words[pick(0, 31)]) + " ";
      lines.push_back(line);
    }
  }
  return lines;
}

// Generates the store with the text writer and the record layouts, unless it is there already.
void Generate(const std::string& dir) {
  // Only the presence of ZPRIME is tested; the version and size in the directory's name stand for
  // the content.
  if (std::filesystem::exists(dir + "/ZPRIME")) return;
  const auto started = std::chrono::steady_clock::now();
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  DosFs fs{DriveMap()};
  BatchPrompter prompter(std::cerr);
  { ByteFile dbf(fs); dbf.Create(dir + "/ZIPDBF"); }
  OutDataBuffer text(fs, prompter, dir + "/ZIPDBF", true);
  TypedFile hdr(fs, kHdrRecordSize);
  hdr.Create(dir + "/ZIPHDR");
  TypedFile prime(fs, kPrimeRecordSize);
  prime.Create(dir + "/ZPRIME");
  // The fixed seed gives the generator the same sequence each time a store is built.
  std::mt19937 rng(11);
  const int sheets = SheetCount();
  int64_t n = 0;
  // n is the number of the next header record. Code that needs a record's number, to refer to it
  // later, must take it from n before calling put.
  auto put = [&](const HdrRecord& r) { hdr.Write(n++, r.bytes.data()); };
  for (int v = 0; v < kVolumes; ++v) {
    const int first = static_cast<int>(n);
    // Three volumes share a company: v = 4 gives company 101 and volume ID 2.
    const std::string code = ZeroPad(100 + v / 3, 6);
    VolumeRecord volume;
    volume.SetCompanyCode(code);
    volume.SetVolIDText(std::to_string(v % 3 + 1));
    volume.SetVolRevText("0");
    volume.SetVolumeName("ZELD Gas Tariff");
    put(volume);
    IssuerRecord issuer;
    issuer.SetIssuer("John Q. Public, Vice President");
    const int32_t issuerNo = static_cast<int32_t>(n);
    put(issuer);
    int32_t dockets[3];
    for (int d = 0; d < 3; ++d) {
      DocketBody body;
      body.SetDocket("RP9" + std::to_string(d + 5) + "-" + std::to_string(v) + "-000");
      // A packed date: years since 1950 times 512, plus the month times 32, plus the day. For d =
      // 0 that is 45 * 512 + 3 * 32 + 1 = 23137, 1 March 1995.
      body.SetEffectiveDate(static_cast<uint16_t>((45 + d) * 512 + 3 * 32 + 1));
      body.SetComplianceDkt(std::string(20, ' '));
      body.SetComplianceCite(Cite::None());
      dockets[d] = static_cast<int32_t>(n);
      put(body.ToRecord());
    }
    // The remainder goes to the first volumes, one sheet each: 100,000 sheets make 333 per volume
    // with 100 left over, so volumes 0 to 99 get 334.
    const int count = sheets / kVolumes + (v < sheets % kVolumes ? 1 : 0);
    for (int s = 0; s < count; ++s) {
      // Sheets of a volume: numbers 1.. with up to three revisions each, newest first.
      const int sheetNo = s / 3 + 1, rev = 2 - s % 3;
      // The text is written before its header record, because WriteSheet fills in the block count,
      // block index and text position that the record carries.
      TextLocation where;
      text.WriteSheet(SheetText(rng, sheetNo, rev), where);
      SheetBody body;
      body.SetSheetNo(std::to_string(sheetNo));
      body.SetRevNo(static_cast<uint16_t>(rev));
      body.SetFilingDate(static_cast<uint16_t>((45 + rev) * 512 + 2 * 32 + 1));
      body.SetUpdDate(body.FilingDate());
      body.SetBlockCount(where.BlockCount);
      body.SetBlockIndex(where.BlockIndex);
      body.SetTextPos(where.TextPos);
      body.SetSheetType(3);
      body.SetOrientation('P');
      body.SetPitch(1);
      body.SetLinesPerInch('6');
      body.SetRangeFrom(kBlankSheetNo);
      body.SetRangeTo(kBlankSheetNo);
      body.SetIssuerRecord(issuerNo);
      // Revision and docket share an index, so a sheet filed on 1 February of a year refers to the
      // docket effective on 1 March of that year.
      body.SetDocketRecord(dockets[rev]);
      // Revision 2 comes first for each sheet number, so even a last number with fewer than three
      // revisions has the one with status 3.
      body.SetStatus(rev == 2 ? 3 : 0);
      body.SetOrderCite(Cite::None());
      put(body.ToRecord());
    }
    // The end record closes the volume's run of count + 6 records: volume, issuer, three dockets,
    // the sheets and this one. With 334 sheets volume 0 takes records 0 to 339, and volume 1
    // starts at 340.
    EndRecord end;
    end.CopyVolumeFields(volume);
    put(end);
    PrimeEntry entry;
    entry.SetSheetCount(static_cast<uint16_t>(count));
    entry.SetFirstRecord(first);
    entry.SetVolID(std::to_string(v % 3 + 1));
    entry.SetCompanyCode(code);
    entry.SetLowSheetNo("1");
    // Rounds up to the last number used: 334 sheets give 333 / 3 + 1 = 112, of which only revision
    // 2 exists.
    entry.SetHighSheetNo(std::to_string((count - 1) / 3 + 1));
    entry.SetVolumeKind('C');
    entry.SetCompanyName("Pipeline Company " + std::to_string(100 + v / 3));
    prime.Write(v, entry.bytes.data());
  }
  // Closed before the size of ZIPDBF is read for the message below.
  text.Close();
  std::cerr << "generated " << sheets << " sheets in " << kVolumes << " volumes in "
            << std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count()
            << " s (" << std::filesystem::file_size(dir + "/ZIPDBF") / 1e6 << " MB of chunks)\n";
}

std::vector<uint8_t> ReadAll(const std::string& path) {
  std::vector<uint8_t> bytes(std::filesystem::file_size(path));
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f || std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size()) std::abort();
  std::fclose(f);
  return bytes;
}

// Set by BM_Floor and read by BM_CopyAll. It stays 0 when a filter leaves the floor out, and
// x_floor is then not reported.
double floorSeconds = 0;  // the last floor measured

// The floor: read the DBF file, explode every chunk, implode the same blocks again and write the
// chunks out.
void BM_Floor(benchmark::State& state) {
  const std::string from = Dir("");
  Generate(from);
  const std::string out = Dir("-floor.dbf");
  std::vector<uint8_t> blocks(kChunkBytes), chunk;
  uint64_t bytes = 0, chunks = 0;
  for (auto _ : state) {
    // Restarted in each iteration, so the counter shows the chunks of one pass, while bytes adds
    // up over all iterations for the rate.
    chunks = 0;
    const auto started = std::chrono::steady_clock::now();
    const std::vector<uint8_t> dbf = ReadAll(from + "/ZIPDBF");
    FILE* f = std::fopen(out.c_str(), "wb");
    for (size_t at = 0; at + 2 <= dbf.size();) {
      // The length counts its own two bytes: with 1000, the packed data are the 998 bytes from at
      // + 2 and the next chunk starts at at + 1000.
      const size_t length = ChunkLength(&dbf[at]);
      size_t got = 0;
      ExplodeChunk(&dbf[at + 2], length - 2, blocks.data(), blocks.size(), &got);
      // Implodes the got bytes just exploded, not the whole buffer, which may still hold the end
      // of an earlier chunk.
      ImplodeChunk(blocks.data(), got, chunk);
      std::fwrite(chunk.data(), 1, chunk.size(), f);
      bytes += got;
      ++chunks;
      at += length;
    }
    std::fclose(f);
    floorSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  }
  state.counters["MB/s"] = benchmark::Counter(double(bytes) / 1e6, benchmark::Counter::kIsRate);
  state.counters["chunks"] = double(chunks);
  std::filesystem::remove(out);
}

// The copy run over every volume into a new store.
void BM_CopyAll(benchmark::State& state) {
  const std::string from = Dir("");
  Generate(from);
  const std::string to = Dir("-to");
  DosFs fs{DriveMap()};
  Intl intl;
  SystemClock clock;
  BatchPrompter prompter(std::cerr);
  prompter.SetQuiet(true);
  double seconds = 0;
  int64_t sheets = 0;
  for (auto _ : state) {
    // Removing the previous copy is kept out of the benchmark's time, and the stopwatch behind
    // x_floor starts only after it.
    state.PauseTiming();
    std::filesystem::remove_all(to);
    state.ResumeTiming();
    const auto started = std::chrono::steady_clock::now();
    // The counts run on from earlier work, such as the floor's, so the copy's share is the
    // difference from these starting values.
    const uint64_t explodes = DecompressionCount(), implodes = CompressionCount();
    AppContext ctx(fs, intl, clock, prompter);
    TFileCluster source(ctx, true);
    if (!source.Open(from + "/ZPRIME", false)) std::abort();
    TVolumeListBuffer volumes(source);
    volumes.MarkAll();
    ctx.shell.ToDirectory = to + "/";
    ctx.shell.ToStore = std::make_unique<TFileCluster>(ctx, true);
    if (!ctx.shell.ToStore->Open(to + "/ZPRIME", true)) std::abort();
    TSheetListBuffer sheetList;
    RunWindows windows{ctx, volumes, sheetList};
    CopyRun run(windows);
    bool stop = false;
    RunCurrentMode(windows, run, stop);
    // Destroys the target store before the clock is read, so that the cost of closing it is part
    // of the copy's time.
    ctx.shell.ToStore.reset();
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // A run that did not log all 300 volumes aborts, as the time of a partial copy would compare
    // too well with the floor.
    if (run.CopyLog.size() != kVolumes) std::abort();
    state.counters["explodes"] = double(DecompressionCount() - explodes);
    state.counters["implodes"] = double(CompressionCount() - implodes);
    sheets = SheetCount();
  }
  // sheets is the number for one iteration; this kind of counter multiplies it by the iterations
  // before dividing by the time.
  state.counters["sheets/s"] = benchmark::Counter(double(sheets), benchmark::Counter::kIsIterationInvariantRate);
  if (floorSeconds > 0) state.counters["x_floor"] = seconds / floorSeconds;
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // Linux gives ru_maxrss in kilobytes. It is the peak of the whole process, so generating the
  // store or running the floor beforehand can set it.
  state.counters["peak_rss_MB"] = double(usage.ru_maxrss) / 1024.0;
}

// Benchmarks run in the order of registration, so the floor has to stay first for BM_CopyAll to
// find floorSeconds set.
BENCHMARK(BM_Floor)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CopyAll)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
