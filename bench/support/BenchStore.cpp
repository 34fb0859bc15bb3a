/*
 * Builds the input and the stores that the benchmarks measure. A seeded generator writes a
 * synthetic tariff filing and, beside its bytes, records the text expected for each sheet, so the
 * two must be produced in step. For() generates and writes a filing once per size, and StoreOf()
 * imports it once per size and kind, both caching their results in the static map behind
 * Workloads(). Their files live under ScratchDir(), which is created on first use, so
 * FinishScratch() belongs after the last use of any store. The remaining helpers read settings
 * from the environment, lay out text columns and reduce the measurements.
 */
#include "support/BenchStore.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <stdexcept>

#include "copy/Idverify.h"
#include "desk/SheetItems.h"
#include "import/Addsheet.h"
#include "store/Cluster.h"
#include "store/Fields.h"

namespace korva::bench {

// ---- settings -----------------------------------------------------------------------------------

int Reps() {
  const char* v = std::getenv("KORVA_BENCH_REPS");
  // atoi gives 0 for text that is not a number, so an unset, non-numeric, zero or negative value
  // falls back to 3.
  return v != nullptr && std::atoi(v) > 0 ? std::atoi(v) : 3;
}

std::vector<int> Sizes() {
  std::vector<int> sizes;
  if (const char* v = std::getenv("KORVA_BENCH_SIZES")) {
    std::stringstream in(v);
    std::string item;
    // Items that are not positive numbers are dropped one by one: "10000,x,300" gives 10000 and
    // 300.
    while (std::getline(in, item, ','))
      if (std::atoi(item.c_str()) > 0) sizes.push_back(std::atoi(item.c_str()));
  }
  // Also reached when the variable is set but holds no usable size, so callers get at least one.
  if (sizes.empty()) sizes = {10000, 30000, 100000};
  return sizes;
}

std::string LoadAverage() {
  std::ifstream f("/proc/loadavg");
  std::string a, b, c;
  // If the file cannot be read the strings stay empty and the result is just the two separating
  // blanks.
  f >> a >> b >> c;
  return a + " " + b + " " + c;
}

// Cuts or pads to exactly width characters, which keeps the fields after it in a fixed-column
// record at their offsets.
std::string Col(const std::string& text, size_t width) {
  std::string s = text.substr(0, std::min(text.size(), width));
  s.resize(width, ' ');
  return s;
}

// Pads on the left but, unlike Col, does not cut: text longer than width comes back whole and
// pushes later fields to the right.
std::string Right(const std::string& text, size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// Adds blanks on the left only, rounding down: a 43-character title in 70 columns gets 13 blanks.
std::string Centered(const std::string& text, size_t width) {
  if (text.size() >= width) return text;
  return std::string((width - text.size()) / 2, ' ') + text;
}

// Declared apart from the definition because GCC does not take the attribute there; it lets the
// compiler check the arguments against the format string.
std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* fmt, ...) {
  // vsnprintf stops at the buffer's end, so a result is cut to 255 characters. The longest table
  // row built here is 117.
  char buf[256];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, args);
  va_end(args);
  return buf;
}

namespace {

// ---- the generated filing -----------------------------------------------------------------------

const char* const kOrdinals[] = {"ORIGINAL",     "FIRST REVISED",   "SECOND REVISED", "THIRD REVISED",
                                 "FOURTH REVISED", "FIFTH REVISED", "SIXTH REVISED",  "SEVENTH REVISED",
                                 "EIGHTH REVISED", "NINTH REVISED", "TENTH REVISED",  "ELEVENTH REVISED",
                                 "TWELFTH REVISED"};
const char* const kPlaces[] = {"NORTHERN", "SOUTHERN", "EASTERN", "WESTERN", "CENTRAL", "PRAIRIE",
                               "MOUNTAIN", "COASTAL", "GREAT LAKES", "GULF", "HIGH PLAINS",
                               "RIVER VALLEY", "BLUE RIDGE", "DESERT", "TIDEWATER", "LAKESHORE",
                               "OZARK", "CASCADE", "PIEDMONT", "BAYOU"};
const char* const kKinds[] = {"GAS TRANSMISSION", "PIPELINE", "NATURAL GAS", "INTERSTATE GAS",
                              "GAS STORAGE", "ENERGY"};
const char* const kForms[] = {"COMPANY", "CORPORATION", "CO", "LIMITED PARTNERSHIP", "L.L.C."};
const char* const kFirst[] = {"ROBERT", "MARY",  "JOHN",    "PATRICIA", "JAMES",
                              "LINDA",  "WILLIAM", "BARBARA", "DAVID",  "SUSAN"};
const char* const kLast[] = {"HOLLOWAY", "LANGSTON", "BERGSTROM", "O'DONNELL",
                             "MARTINEZ", "KOWALSKI", "NGUYEN",    "FISHER"};
const char* const kTitles[] = {"VICE PRESIDENT", "VICE PRESIDENT, RATES", "DIRECTOR, REGULATORY AFFAIRS",
                               "PRESIDENT", "SENIOR VICE PRESIDENT", "GENERAL COUNSEL"};
// Each pair is the schedule's short code and its full name, printed as "FT - FIRM TRANSPORTATION".
const char* const kSchedules[][2] = {{"FT", "FIRM TRANSPORTATION"},
                                     {"IT", "INTERRUPTIBLE TRANSPORTATION"},
                                     {"FSS", "FIRM STORAGE SERVICE"},
                                     {"ISS", "INTERRUPTIBLE STORAGE SERVICE"},
                                     {"NNS", "NO-NOTICE SERVICE"},
                                     {"PAL", "PARKING AND LENDING SERVICE"}};
const char* const kTerms[] = {"Day",          "Month",          "Dth",
                              "Shipper",      "Transporter",    "Receipt Point",
                              "Delivery Point", "Maximum Daily Quantity", "Business Day",
                              "Gas Day",      "Imbalance",      "Nomination"};
const char* const kWords[] = {
    "shall", "the", "of", "and", "to", "in", "any", "be", "by", "Transporter", "Shipper", "service",
    "gas", "quantity", "point", "receipt", "delivery", "rate", "schedule", "agreement", "pursuant",
    "provided", "that", "such", "as", "under", "this", "tariff", "applicable", "charge", "month",
    "day", "notice", "capacity", "firm", "interruptible", "quality", "pressure", "measurement",
    "billing", "payment", "curtailment", "priority"};
const char* const kSections[] = {"DEFINITIONS", "NOMINATIONS", "QUALITY", "MEASUREMENT",
                                 "BILLING AND PAYMENT", "CURTAILMENT", "FORCE MAJEURE"};

// The element count as an int, so that the index arithmetic below stays in signed ints.
template <class T, size_t N>
constexpr int Count(const T (&)[N]) {
  return int(N);
}

// Every choice draws from the one engine rng_, so the order of the draws decides the bytes.
// Adding, removing or moving a single draw changes everything generated after it, and a store kept
// from an earlier run then no longer matches its filing.
class FilingGenerator {
 public:
  FilingGenerator(int sheets, uint32_t seed) : sheets_(sheets), rng_(seed) {}

  Filing Run() {
    // Integer division, at least one company: 10,000 sheets give 51 companies of 196 sheets, and
    // anything under 390 gives a single company.
    const int companies = std::max(1, sheets_ / 195);
    const int perCompany = std::max(1, sheets_ / companies);
    f_.companies = companies;
    for (int c = 0; c < companies; ++c) Company(c, perCompany);
    // A member is not moved implicitly on return, and the move spares a copy of the whole filing.
    // It empties f_, so Run is good for one call per generator.
    return std::move(f_);
  }

 private:
  // Both ends are included, which is why Choice passes N - 1.
  int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  double Uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng_); }
  bool Chance(double p) { return Uniform(0, 1) < p; }
  template <class T, size_t N>
  const T& Choice(const T (&a)[N]) {
    return a[Pick(0, int(N) - 1)];
  }

  // The only place the filing's bytes grow, so each record and text line ends in CR LF.
  void Add(const std::string& line) {
    f_.bytes += line;
    f_.bytes += "\r\n";
  }

  static std::string Date6(int month, int day, int year) { return Format("%02d%02d%02d", month, day, year % 100); }

  // Distinct names: place, kind and form, then with a number after the place.
  std::string CompanyName(int c) {
    // 20 places, 6 kinds and 5 forms make 600 plain names; from company 600 on, a number is needed
    // to keep them distinct.
    const int plain = Count(kPlaces) * Count(kKinds) * Count(kForms);
    // k is read as a mixed-radix number: the place changes fastest, then the kind, then the form.
    // For c = 125 the indexes are 5, 0 and 1, giving PRAIRIE GAS TRANSMISSION CORPORATION; c = 600
    // starts over as NORTHERN 2 GAS TRANSMISSION COMPANY.
    const int k = c % plain;
    const std::string place = kPlaces[k % Count(kPlaces)];
    const std::string kind = kKinds[(k / Count(kPlaces)) % Count(kKinds)];
    const std::string form = kForms[k / (Count(kPlaces) * Count(kKinds))];
    if (c < plain) return place + " " + kind + " " + form;
    return place + " " + std::to_string(c / plain + 1) + " " + kind + " " + form;
  }

  std::string Sentence(int width) {
    // The target stops one short of width to leave room for the full stop, so the sentence is at
    // most width characters. The minimum of 30 exceeds the longest word, so the first word needs
    // no check.
    const size_t target = size_t(Pick(30, width - 1));
    std::string text = Choice(kWords);
    for (;;) {
      const std::string w = Choice(kWords);
      // Tested before appending; the word that does not fit is discarded, though its draw has been
      // used up.
      if (text.size() + 1 + w.size() > target) break;
      text += " " + w;
    }
    // toupper is undefined for negative values, hence the cast to unsigned char.
    text[0] = char(std::toupper(static_cast<unsigned char>(text[0])));
    return text + ".";
  }

  // With a number such as "(1)" the first line is at most 8 + 56 = 64 characters and the others 8
  // + 57 = 65, so Fit leaves them whole at the narrow width of 65.
  void Paragraph(std::vector<std::string>& out, const std::string& number, int lines) {
    out.push_back("   " + number + "  " + Sentence(56));
    for (int i = 1; i < lines; ++i) out.push_back("        " + Sentence(57));
  }

  std::vector<std::string> RateTable(const std::string& company, const std::string& volumeTitle, bool wide) {
    const auto& schedule = Choice(kSchedules);
    std::vector<std::string> out = {"", Centered(company, 70), Centered(volumeTitle, 70), "",
                                    Centered(std::string("RATE SCHEDULE ") + schedule[0] + " - " + schedule[1], 70), ""};
    if (wide) {
      out.push_back("   Rate Component           Base Rate   GRI Surcharge   ACA    TCR    Fuel %   Total Rate   Minimum Rate   Maximum Rate");
      out.push_back("   " + std::string(112, '-'));
    } else {
      out.push_back("   Rate Component              Base Rate     Surcharge     Total");
      out.push_back("   --------------              ---------     ---------     -----");
    }
    // Five entries, matching the upper bound of Pick(3, 5) below; raising that bound needs more
    // names here.
    static const char* const components[] = {"Reservation (per Dth)", "Commodity (per Dth)", "Overrun (per Dth)",
                                             "Authorized Overrun", "Capacity Release"};
    for (int i = 0, n = Pick(3, 5); i < n; ++i) {
      // The total printed in each row is base + sur, so the columns add up apart from rounding.
      const double base = Uniform(0.01, 6.0), sur = Uniform(0.0, 0.05);
      if (wide)
        out.push_back(Format("   %-24s %9.4f   %13.4f %6.4f %6.4f %6.2f %12.4f %14.4f %14.4f", components[i], base,
                             sur, 0.0022, sur / 2, Uniform(0.5, 3), base + sur, base * 0.1, base + sur));
      else
        out.push_back(Format("   %-27s %9.4f     %9.4f  %9.4f", components[i], base, sur, base + sur));
    }
    out.push_back("");
    out.push_back(Format("   Fuel Reimbursement Percentage: %.2f%%", Uniform(0.5, 3.5)));
    for (int i = 0, n = Pick(1, 4); i < n; ++i) Paragraph(out, "(" + std::to_string(i + 1) + ")", Pick(2, 4));
    return out;
  }

  std::vector<std::string> GeneralTerms(int section) {
    std::vector<std::string> out = {"", Centered("GENERAL TERMS AND CONDITIONS", 70), "",
                                    "   " + std::to_string(section) + ".  " + Choice(kSections), ""};
    for (int i = 0, n = Pick(4, 9); i < n; ++i) {
      // Kept short because a number and a quoted term come before it. Even so, 1.1 with "Maximum
      // Daily Quantity" takes 33 columns and the row can reach 81, which Fit then wraps.
      std::string s = Sentence(48);
      // The sentence continues after the quoted term, so its capital is undone; this lowers
      // Transporter and Shipper too.
      for (char& ch : s) ch = char(std::tolower(static_cast<unsigned char>(ch)));
      out.push_back(Format("   %d.%d  \"%s\" %s", section, i + 1, Choice(kTerms), s.c_str()));
      for (int k = Pick(0, 3); k > 0; --k) out.push_back("        " + Sentence(57));
      out.push_back("");
    }
    return out;
  }

  // Lines longer than width wrapped at blanks, continuation lines indented.
  static std::vector<std::string> Fit(const std::vector<std::string>& lines, size_t width) {
    std::vector<std::string> out;
    for (const std::string& line : lines) {
      if (line.size() <= width) {
        out.push_back(line);
        continue;
      }
      // Continuation lines are indented four columns deeper than the line's own text: a lead of 3
      // gives 7 blanks. The line must hold a non-blank character for lead to be a position.
      const size_t lead = line.find_first_not_of(' ');
      const std::string indent(lead + 4, ' ');
      std::string rest = line;
      bool first = true;
      while (rest.size() > width) {
        // The search includes position width itself, so a word ending exactly at the limit still
        // fits on the line.
        size_t cut = rest.rfind(' ', width);
        // A blank inside the indentation is no place to break: the piece cut off would hold no
        // text and the loop would not advance. A word too long for the line is therefore split at
        // width.
        if (cut == std::string::npos || cut <= (first ? lead : indent.size())) cut = width;
        out.push_back(rest.substr(0, cut));
        // The blanks at the break are dropped. When nothing but blanks follows, the search gives
        // npos, which substr would reject with an exception, so the size is used to get an empty
        // tail.
        rest = indent + rest.substr(rest.find_first_not_of(' ', cut) == std::string::npos
                                        ? rest.size()
                                        : rest.find_first_not_of(' ', cut));
        first = false;
      }
      out.push_back(rest);
    }
    return out;
  }

  // The text of a sheet as the import stores it: its title in title case, the blank line that
  // follows the title record, then its lines (blank lines as three blanks).
  void Text(const std::string& title, const std::vector<std::string>& lines) {
    std::vector<std::string> text = {TitleCase(title), "   "};
    for (const std::string& l : lines) {
      // Trailing blanks go first, so a line made only of blanks is also stored as three blanks.
      std::string t = l;
      while (!t.empty() && t.back() == ' ') t.pop_back();
      text.push_back(t.empty() ? "   " : t);
    }
    f_.texts.push_back(std::move(text));
  }

  // The number is text because it may carry a letter, as in 12A; rev is 0 for an original sheet.
  struct Sheet {
    std::string number;
    int rev;
  };

  // Writes one volume's header records and sheets. A null complianceDocket means the first filing;
  // otherwise the docket and date name the filing being complied with. Callers pass at least one
  // sheet, so each segment has a text of its own.
  void Volume(const std::string& name, const std::string& volume, const std::string& title,
              const std::string& issuer, const std::string& filed, const std::string& effective,
              const std::vector<Sheet>& sheets, const std::string* complianceDocket,
              const std::string& complianceDate) {
    if (complianceDocket == nullptr) ++f_.volumes;  // a compliance filing extends its volume
    // Taken before any sheet is added, so it is the index of this volume's first text.
    f_.segments.push_back(f_.texts.size());
    Add("TF02" + Col(volume, 4) + Format("%3d", 0) + title);
    Add("TF05" + issuer);
    if (complianceDocket != nullptr) {
      Add("TF06" + filed + complianceDate + Col(*complianceDocket, 20) + effective);
      Add("TF07" + Format("%02d%02d%03d%02d", Pick(50, 85), Pick(61, 63), Pick(1, 999), Pick(1990, 1998) % 100));
    } else {
      // Six blanks stand where the compliance date would be, so the effective date starts at
      // offset 36 in both forms of the record.
      Add("TF06" + filed + "      " + Col("", 20) + effective);
    }
    // Numbered afresh in each volume, and advanced only by sheets that get general terms.
    int section = 1;
    for (const Sheet& s : sheets) {
      // Only odd revisions can get kind 5, the general terms. The compliance filing raises each
      // revision by one, so originals, which are kind 3 at first, can become general terms there.
      const int kind = s.rev % 2 == 0 ? 3 : Pick(3, 5);
      const bool wide = Chance(0.12);
      // P106 is listed twice so that it is picked for half of the sheets that are not wide.
      static const char* const formats[] = {"P106", "P106", "P126", "P108"};
      const std::string fmt = wide ? "L126" : Choice(formats);
      // The revision indexes kOrdinals directly, 0 being ORIGINAL, and is capped at the last of
      // its 13 entries. The revisions made here go up to 4.
      const std::string sheetTitle = std::string(kOrdinals[std::min(s.rev, 12)]) + " SHEET NO. " + s.number;
      // Shared by a sheet and its alternate, whose records differ only in the alt field and the
      // title.
      auto tf03 = [&](const std::string& t, int alt) {
        Add("TF03" + Right(s.number, 8) + Format("%3d%2d%2d", s.rev, alt, kind) + fmt + t);
      };
      tf03(sheetTitle, 0);
      if (Chance(0.05)) {  // a sheet standing for reserved sheet numbers
        // The letter is left out to get a number to count from: 12A gives base 12 and a range
        // ending at 21.
        std::string digits;
        for (char ch : s.number)
          if (std::isdigit(static_cast<unsigned char>(ch))) digits += ch;
        const int base = digits.empty() ? 1 : std::atoi(digits.c_str());
        const std::string text = "   Sheet Nos. " + s.number + " through " + std::to_string(base + 9) +
                                 " are reserved for future use.";
        Add("TF04" + Right(s.number, 8) + Right(std::to_string(base + 9), 8) + text);
        Add("");
        // The empty second line matches the blank line just added to the bytes.
        Text(sheetTitle, {text, ""});
        // Skips the body and the alternate, so a reserved sheet of kind 5 uses up no section
        // number.
        continue;
      }
      std::vector<std::string> body = kind == 5 ? GeneralTerms(section++) : RateTable(name, title, wide);
      // Wrapped once, before both uses, so the bytes and the expected text break at the same
      // places. The widths keep component rows whole: 117 characters wide, 65 narrow.
      body = Fit(body, wide ? 118 : 65);
      for (const std::string& line : body) Add(line);
      Text(sheetTitle, body);
      if (Chance(0.04)) {  // an alternate sheet beside it
        tf03("ALTERNATE " + sheetTitle, 1);
        // The first half of the lines, rounded down. An alternate adds a text beyond the number of
        // sheets asked for, so texts can outnumber them.
        const std::vector<std::string> half(body.begin(), body.begin() + std::ptrdiff_t(body.size() / 2));
        for (const std::string& line : half) Add(line);
        Text("ALTERNATE " + sheetTitle, half);
      }
    }
  }

  // Writes two filings for one company: the original with all its volumes, then a compliance
  // filing that revises some of the same sheets.
  void Company(int c, int perCompany) {
    const int number = 100 + c * 7;
    const std::string name = CompanyName(c);
    const int year = Pick(1992, 1998);
    const int month = Pick(1, 12);
    const std::string docket = Format("RP%02d-%d-000", year % 100, Pick(1, 999));
    const std::string filed = Date6(month, Pick(1, 28), year);
    // The first of the month after filing. For December, 12 % 12 + 1 gives month 1 and the
    // comparison adds a year: 12/1998 becomes 010199.
    const std::string effective = Date6(month % 12 + 1, 1, year + (month == 12));
    Add("TF00" + Col(docket, 20) + filed);
    Add("TF01" + Format("%06d", number) + filed + name);
    const std::string issuer = std::string(Choice(kFirst)) + " " + char('A' + Pick(0, 15)) + ". " +
                               Choice(kLast) + ", " + Choice(kTitles);
    struct Vol {
      std::string id, title;
      std::vector<Sheet> sheets;
    };
    std::vector<Vol> vols;
    static const char* const kinds[] = {"ORIGINAL", "FIRST REVISED", "SECOND REVISED"};
    for (int v = 1, n = Pick(1, 3); v <= n; ++v)
      vols.push_back({std::to_string(v), "ZELD GAS TARIFF " + std::string(Choice(kinds)) + " VOLUME NO. " + std::to_string(v), {}});
    // Three quarters of the share go to the original filing, since the compliance filing adds
    // about a third of that again. With 196 sheets and 3 volumes: 147 / 3 = 49 a volume, and 147
    // plus some 49 revisions comes back to about 196.
    const int perVolume = std::max(1, perCompany * 3 / 4 / int(vols.size()));
    // Repeated zeros weight the choice: half of the sheets are originals.
    static const int revs[] = {0, 0, 0, 1, 2, 3};
    for (Vol& v : vols) {
      for (int n = 1; int(v.sheets.size()) < perVolume;) {
        std::string text = std::to_string(n);
        // A lettered sheet leaves n where it is, so 12A may be followed by 12; a plain number
        // moves on by 1 to 3, leaving gaps in the numbering.
        if (Chance(0.08))
          text += char('A' + Pick(0, 2));
        else
          n += Pick(1, 3);
        v.sheets.push_back({text, Choice(revs)});
      }
      Volume(name, v.id, v.title, issuer, filed, effective, v.sheets, nullptr, "");
    }
    // The compliance filing: revisions of about a third of the sheets.
    const std::string rdocket = docket.substr(0, docket.size() - 3) + "001";
    const std::string rfiled = Date6(Pick(1, 12), Pick(1, 28), year + 1);
    Add("TF00" + Col(rdocket, 20) + rfiled);
    Add("TF01" + Format("%06d", number) + rfiled + name);
    for (Vol& v : vols) {
      std::vector<Sheet> chosen;
      for (const Sheet& s : v.sheets)
        if (Chance(0.33)) chosen.push_back({s.number, s.rev + 1});
      // A volume with no revised sheets is left out, so no header stands without sheets. The
      // original docket and filing date are passed as the ones complied with.
      if (!chosen.empty()) Volume(name, v.id, v.title, issuer, rfiled, rfiled, chosen, &docket, filed);
    }
  }

  int sheets_;
  std::mt19937 rng_;
  Filing f_;
};

}  // namespace

Filing GenerateFiling(int sheets, uint32_t seed) { return FilingGenerator(sheets, seed).Run(); }

// ---- the run's files ----------------------------------------------------------------------------

// KORVA_BENCH_DIR: a directory whose stores are kept and used again by later runs (the stores
// any build makes of the same filing are the same), instead of a temporary one.
namespace {
const char* ReusedDir() {
  // A variable set to the empty string counts as unset.
  const char* d = std::getenv("KORVA_BENCH_DIR");
  return d != nullptr && *d != '\0' ? d : nullptr;
}
}  // namespace

const std::string& ScratchDir() {
  // The initializer runs once, so later calls give the same directory even if the environment
  // changes. If it throws, the next call tries again.
  static const std::string dir = [] {
    if (const char* reused = ReusedDir()) {
      std::filesystem::create_directories(reused);
      return std::string(reused);
    }
    // A writable array, because mkdtemp replaces the X's in place; the result is copied to a
    // string before the array goes out of scope.
    char tmpl[] = "/tmp/korva-runs-bench-XXXXXX";
    const char* d = ::mkdtemp(tmpl);
    if (d == nullptr) throw std::runtime_error("cannot make a temporary directory");
    return std::string(d);
  }();
  return dir;
}

void FinishScratch() {
  // KORVA_BENCH_KEEP counts when set to any value, even an empty one. A reused directory must not
  // reach remove_all, which would delete the stores of earlier runs.
  if (std::getenv("KORVA_BENCH_KEEP") != nullptr || ReusedDir() != nullptr)
    std::printf("stores kept in %s\n", ScratchDir().c_str());
  else
    std::filesystem::remove_all(ScratchDir());
}

void WriteWhole(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  // fclose is checked too, because buffered bytes may be written only then and a full disk can
  // show up there.
  if (f == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0)
    throw std::runtime_error("cannot write " + path);
}

std::vector<uint8_t> ReadWhole(const std::string& path) {
  // The size is taken first, and a read that comes up short is an error. A missing file already
  // throws here, from file_size.
  std::vector<uint8_t> bytes(std::filesystem::file_size(path));
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr || std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size())
    throw std::runtime_error("cannot read " + path);
  std::fclose(f);
  return bytes;
}


// Where the store of the kind made of the filing of size sheets is kept.
std::string StoreDirOf(int size, bool compressed) {
  return ScratchDir() + "/store-" + std::to_string(size) + (compressed ? "-zip" : "-plain");
}

std::map<int, std::unique_ptr<Workload>>& Workloads() {
  static std::map<int, std::unique_ptr<Workload>> w;
  return w;
}

Workload& For(int size) {
  // operator[] adds an empty pointer for a new size. The Workload sits on the heap, so references
  // handed out stay valid as the map grows.
  auto& slot = Workloads()[size];
  if (!slot) {
    slot = std::make_unique<Workload>();
    slot->size = size;
    // The seed is fixed so that a store found in a reused directory belongs to the same filing.
    slot->filing = GenerateFiling(size, 7);
    slot->filingPath = ScratchDir() + "/FILING-" + std::to_string(size) + ".ASC";
    WriteWhole(slot->filingPath, slot->filing.bytes);
    for (bool zip : {false, true}) {
      const std::string made = StoreDirOf(size, zip);
      // The prime file stands for the whole store. That is enough because StoreOf renames a
      // directory to this name only after its import has finished.
      if (std::filesystem::exists(made + "/" + (zip ? "ZPRIME" : "PRIME"))) slot->stores[zip] = made;
    }
  }
  return *slot;
}


const char* PrimeName(bool compressed) { return compressed ? "ZPRIME" : "PRIME"; }
const char* HdrName(bool compressed) { return compressed ? "ZIPHDR" : "TARHDR"; }
const char* DbfName(bool compressed) { return compressed ? "ZIPDBF" : "TARDBF"; }

// Imports the filing into a new store of the kind in dir.
size_t ImportFiling(const std::string& filingPath, const std::string& dir, bool compressed, ExistingStore existing) {
  // Declared first so that it is destroyed last: the store and the window are both built on its
  // context.
  BenchPlatform p;
  auto store = std::make_unique<TFileCluster>(p.ctx, compressed);
  if (!store->Open(dir + "/" + PrimeName(compressed), true, existing)) throw std::runtime_error("the store does not open");
  SheetItems sheetList;
  AnsweringVerifyView verifier(AnsweringVerifyView::Mode::Accept);
  FixedDocketAnswer docket(std::nullopt);
  TAddSheets window(p.ctx, sheetList, verifier, docket, dir + "/");
  // Ownership of the store passes to the window here, so store is null afterwards.
  if (!window.ImportFiling(std::move(store), filingPath)) throw std::runtime_error("the filing does not open");
  // Errors logged during the import do not throw; they show only in this count, which Import
  // ignores.
  return window.ErrorBox.size();
}

void Import(const Workload& w, const std::string& dir, bool compressed) { ImportFiling(w.filingPath, dir, compressed); }

// The store of the kind holding the workload's filing, imported once.
const std::string& StoreOf(int size, bool compressed) {
  Workload& w = For(size);
  // A reference into the workload, so the assignment below is what makes later calls return at
  // once. For may already have filled it from a reused directory.
  std::string& dir = w.stores[compressed];
  if (dir.empty()) {
    const std::string where = StoreDirOf(size, compressed);
    // The import goes to a working directory under the same scratch directory and is then renamed.
    // If it throws, the destructor removes the partial store and nothing appears under the final
    // name.
    TempDir made("making");
    Import(w, made.path, compressed);
    made.KeepAs(where);
    // Set last, so a failed import leaves it empty and the next call tries again.
    dir = where;
  }
  return dir;
}


// Takes a copy because it sorts. An even count gives the mean of the middle two: 4, 1, 3, 2 gives
// 2.5.
double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

double PeakRssMB() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  // Linux reports ru_maxrss in kilobytes. It is the peak of the whole process so far and never
  // falls, so a later figure includes what earlier work used.
  return double(u.ru_maxrss) / 1024.0;
}

}  // namespace korva::bench
