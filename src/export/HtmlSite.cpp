#include "export/HtmlSite.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <numeric>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "desk/SheetListPort.h"
#include "platform/CodePage.h"
#include "platform/Convert.h"
#include "platform/DosFs.h"
#include "platform/Errors.h"
#include "platform/Intl.h"
#include "platform/TextLines.h"
#include "desk/AppContext.h"
#include "store/Cluster.h"
#include "store/Codes.h"
#include "store/Fields.h"
#include "store/Headers.h"
#include "store/TextReader.h"

namespace korva {

namespace {

constexpr char kSheetPageLetters[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr int kSheetPageLetterCount = 36;
constexpr size_t kDocketHeadWidth = 20;  // characters of a docket line that name the docket
constexpr size_t kDocketLineWidth = 40;  // characters of a docket line
constexpr size_t kCompanyNameWidth = 45;
constexpr size_t kVolumeTitleWidth = 40;
// Sheets whose texts are held in memory at once while a volume's pages are written. The texts of
// a batch are read in text order, so each chunk of a compressed store is exploded once per batch.
constexpr size_t kTextBatch = 4096;
// More lines than any sheet can hold: a safety stop for reading one sheet.
constexpr size_t kMaxSheetLines = 255 * kBlockSize;

// v in decimal, written into digits (room for any int): the text as IntToStr gives it.
std::string_view DecimalIn(char (&digits)[16], int v) {
  const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
  return {digits, size_t(end - digits)};
}

// The line a sheet list shows for a sheet, made from its raw first text line exactly as the
// sheet's TitleLine makes it from the reader.
std::string ListLineFromFirst(const std::string& raw) {
  const std::string line = raw.substr(0, kTitleLineWidth);
  if (line.empty()) return kTitlePage;
  return TitleCase(line).substr(0, kTitleLineWidth);
}

// Whether one of the 8 bytes of w is '&', '<' or '>'. '<' and '>' differ only in bit 1, so with
// that bit set both read as '>'; a byte equal to c is found as a zero byte of w ^ c.
inline bool HasMarkupByte(uint64_t w) {
  constexpr uint64_t kOnes = 0x0101010101010101ULL;
  constexpr uint64_t kHigh = 0x8080808080808080ULL;
  const uint64_t amp = w ^ (kOnes * uint8_t('&'));
  const uint64_t angle = (w | (kOnes * 2)) ^ (kOnes * uint8_t('>'));
  return ((((amp - kOnes) & ~amp) | ((angle - kOnes) & ~angle)) & kHigh) != 0;
}

// Whether text holds a byte that must be escaped, in one pass over 16 (else 8) bytes at a time.
inline bool HasMarkup(std::string_view text) {
  const char* p = text.data();
  size_t n = text.size();
#if defined(__SSE2__)
  if (n >= 16) {
    const __m128i amp = _mm_set1_epi8('&');
    const __m128i angle = _mm_set1_epi8('>');
    const __m128i bit1 = _mm_set1_epi8(2);
    const auto hit = [&](const char* at) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
      return _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, amp),
                                            _mm_cmpeq_epi8(_mm_or_si128(v, bit1), angle))) != 0;
    };
    for (; n > 16; p += 16, n -= 16)
      if (hit(p)) return true;
    // The last 16 bytes, which may overlap bytes already looked at.
    return hit(p + n - 16);
  }
#endif
  for (; n >= 8; p += 8, n -= 8) {
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    if (HasMarkupByte(w)) return true;
  }
  for (; n > 0; ++p, --n)
    if (*p == '&' || *p == '<' || *p == '>') return true;
  return false;
}

// The escaping of a line that holds markup.
void AppendEscapedMarkup(std::string& out, std::string_view text) {
  size_t from = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '&' && c != '<' && c != '>') continue;
    out.append(text.data() + from, i - from);
    out += c == '&' ? "&amp;" : c == '<' ? "&lt;" : "&gt;";
    from = i + 1;
  }
  out.append(text.data() + from, text.size() - from);
}

}  // namespace

// ---- Names and texts ----------------------------------------------------------------------------

void AppendHtmlEscaped(std::string& out, std::string_view text) {
  // Most lines hold nothing to escape: they are told apart quickly and appended whole.
  if (!HasMarkup(text))
    out.append(text.data(), text.size());
  else
    AppendEscapedMarkup(out, text);
}

std::string HtmlEscape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  AppendHtmlEscaped(out, text);
  return out;
}

std::string HrefName(const std::string& name) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : name) {
    const auto u = static_cast<unsigned char>(c);
    const bool plain = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') ||
                       c == '-' || c == '.' || c == '_' || c == '~';
    if (plain) {
      out += c;
    } else {
      out += '%';
      out += kHex[u >> 4];
      out += kHex[u & 15];
    }
  }
  return out;
}

// ---- Text blocks --------------------------------------------------------------------------------

namespace {

// The HTML form of a text block, one line at a time to emit (a string_view valid for the call).
template <class Emit>
void EmitHtmlTextBlock(const std::vector<std::string>& lines, uint8_t status, std::string& buffer,
                       Emit emit) {
  const std::string title = lines.empty() ? std::string(kTitlePage) : lines[0];
  buffer = "<H3> ";
  AppendHtmlEscaped(buffer, title);
  buffer += " :  " + StatusName(status) + " </H3>";
  emit(buffer);
  const std::string superseding = SupersedingLine(lines);
  if (!superseding.empty()) {
    buffer = "<H3><I> Superseding: ";
    AppendHtmlEscaped(buffer, superseding);
    buffer += "</I> </H3>";
    emit(buffer);
  }
  emit(std::string_view("<PRE>"));
  for (size_t i = 2; i < lines.size(); ++i) {
    buffer.clear();
    AppendHtmlEscaped(buffer, lines[i]);
    emit(buffer);
  }
  emit(std::string_view("</PRE>"));
}

// Builds the HTML form of a text block from a sheet's raw lines as they are read (end line
// last), appending to out with CR LF after every line: the same block as HtmlTextBlock gives for
// the lines shaped as ReadSheetLines shapes them (first line in title form, end line emptied,
// trailing empty lines dropped), without holding the lines. next(line) sets line to the next raw
// line; it is called until it gives the end line or maxLines lines have been read.
template <class Next>
void BuildHtmlTextBlock(Next next, size_t maxLines, uint8_t status, std::string& firstRaw,
                        std::string& out) {
  // Whether a line holds more than blanks and NULs (what TrimRight would leave).
  const auto notBlank = [](std::string_view l) {
    for (const char c : l)
      if (c != ' ' && c != '\0') return true;
    return false;
  };
  firstRaw.assign(next());
  size_t read = 1;
  bool ended = firstRaw == kSheetEndLine;
  out += "<H3> ";
  AppendHtmlEscaped(out, ended || firstRaw.empty() ? std::string(kTitlePage) : TitleCase(firstRaw));
  out += " :  ";
  out += StatusName(status);
  out += " </H3>\r\n";
  if (!ended && read < maxLines) {
    const std::string_view line = next();
    ++read;
    ended = line == kSheetEndLine;
    if (!ended && notBlank(line)) {
      out += "<H3><I> Superseding: ";
      AppendHtmlEscaped(out, line);
      out += "</I> </H3>\r\n";
    }
  }
  out += "<PRE>\r\n";
  // Empty lines are written as they come and taken back when nothing but empty lines follows.
  size_t keep = out.size();
  while (!ended && read < maxLines) {
    const std::string_view line = next();
    ++read;
    // The end line, compared without a call: it is two bytes long.
    if (line.size() == 2 && line[0] == kSheetEndLine[0] && line[1] == kSheetEndLine[1]) break;
    if (!HasMarkup(line)) {
      out.append(line.data(), line.size());
    } else {
      AppendEscapedMarkup(out, line);
    }
    out.append("\r\n", 2);
    if (!line.empty()) keep = out.size();
  }
  out.resize(keep);
  out += "</PRE>\r\n";
}

}  // namespace

void AppendHtmlTextBlockOfRaw(const std::vector<std::string>& rawLines, uint8_t status,
                              std::string& out) {
  size_t at = 0;
  std::string first;
  BuildHtmlTextBlock(
      [&]() -> std::string_view {
        if (at < rawLines.size()) return rawLines[at++];
        return kSheetEndLine;
      },
      rawLines.empty() ? 1 : rawLines.size(), status, first, out);
}

std::vector<std::string> HtmlTextBlock(const std::vector<std::string>& lines, uint8_t status) {
  std::vector<std::string> out;
  std::string buffer;
  EmitHtmlTextBlock(lines, status, buffer, [&out](std::string_view line) { out.emplace_back(line); });
  return out;
}

// ---- THTMLDockets -------------------------------------------------------------------------------

void THTMLDockets::Add(std::string text, std::shared_ptr<T6Entry> entry) {
  auto at = std::upper_bound(DocketBox.begin(), DocketBox.end(), text,
                             [](const std::string& t, const Item& item) {
                               return AnsiCompareText(t, item.text) < 0;
                             });
  DocketBox.insert(at, Item{std::move(text), std::move(entry)});
}

// ---- HTMLPrintThing -----------------------------------------------------------------------------


struct HTMLPrintThing::Row {
  SheetPtr sheet;
  std::string line;                // the list line, at most 40 characters
  std::string html;                // the HTML text block, while the row's batch is written
  bool textOk = false;             // the text could be read
  bool unzipFailed = false;        // the text's chunk failed its check
  std::string unzipMessage;        // what the check said
};

HTMLPrintThing::HTMLPrintThing(AppContext& ctx, TFileCluster& store, std::string outputDirectory,
                               TSheetListPort* window, THTMLDockets* dockets)
    : ctx_(ctx),
      store_(store),
      window_(window),
      files_(ctx, std::move(outputDirectory), window),
      dockets_(dockets) {
  if (window_ != nullptr) window_->ShowTextIDType(false);
  if (dockets_ == nullptr) {
    ownDockets_ = std::make_unique<THTMLDockets>();
    dockets_ = ownDockets_.get();
  }
  const std::string master = PageName("master", kMasterPage);
  masterPath_ = files_.PathOf(master);
  OpenPage(masterFile_, master, "Tariffs list", "");
  WriteTo(masterFile_, masterPath_, "<UL>");
  sheetSerial_ = 0;
  docketPageClosed_ = true;
}

HTMLPrintThing::~HTMLPrintThing() = default;

std::string HTMLPrintThing::SheetPageStem(const std::string& code, int k) {
  if (k >= 0 && k < kSheetPageLetterCount) return code + kSheetPageLetters[k];
  return code + "_" + IntToStr(k);
}

std::string HTMLPrintThing::PageName(const std::string& owner, const std::string& wanted) {
  const auto memo = pageNames_.find({owner, wanted});
  if (memo != pageNames_.end()) return memo->second;
  const size_t dot = wanted.rfind('.');
  const std::string stem = dot == std::string::npos ? wanted : wanted.substr(0, dot);
  const std::string ext = dot == std::string::npos ? std::string() : wanted.substr(dot);
  std::string name = wanted;
  for (int i = 1;; ++i) {
    const auto it = pageOwner_.find(UpperCaseAZ(name));
    if (it == pageOwner_.end() || it->second == owner) break;
    name = stem + "_" + IntToStr(i) + ext;
  }
  pageOwner_[UpperCaseAZ(name)] = owner;
  pageNames_[{owner, wanted}] = name;
  return name;
}

void HTMLPrintThing::OpenPage(std::unique_ptr<TextFileWriter>& file, const std::string& name,
                              const std::string& title, const std::string& heading) {
  files_.Open(file, name);
  const std::string path = files_.PathOf(name);
  WriteTo(file, path, "<HTML>");
  if (!title.empty())
    WriteTo(file, path, "<TITLE>" + title + "</Title>");
  else if (!heading.empty())
    WriteTo(file, path, "<TITLE>" + heading + "</Title>");
  if (!title.empty()) WriteTo(file, path, "<H1>" + title + "</H1>");
  if (!heading.empty()) WriteTo(file, path, "<H2>" + heading + "</H2>");
  WriteTo(file, path, "<BODY>");
}

namespace {

// Writes the end of a page and closes it, or raises EInOutError naming path when it is not open.
void ClosePage(std::unique_ptr<TextFileWriter>& file, const std::string& path) {
  if (!file) throw EInOutError(EInOutError::kFileNotOpen, "File not open: " + path);
  file->WriteLine("</BODY> </HTML>");
  std::unique_ptr<TextFileWriter> closing = std::move(file);
  closing->Close();
}

}  // namespace

void HTMLPrintThing::StartCompany(const std::string& name, const std::string& code) {
  if (!companyOpen_ || code != currentKey_) {
    if (companyOpen_) CloseCompany();
    // A company met again in the same run goes on with new sheet and docket pages.
    const auto page = nextPage_.find(code);
    pageLetterIndex_ = page == nextPage_.end() ? 0 : page->second;
    const auto dockets = docketEnd_.find(code);
    docketBase_ = dockets == docketEnd_.end() ? 0 : (dockets->second + 9) / 10 * 10;
    currentKey_ = code;

    const std::string safeCode = CompanyFileStem(code);
    companyName_ = HtmlEscape(name);
    companyPage_ = PageName("C|" + code, safeCode + ".HTM");
    companyHref_ = HrefName(companyPage_);
    companyPath_ = files_.PathOf(companyPage_);
    WriteTo(masterFile_, masterPath_,
            "<LI> <A HREF=\"" + HrefName(companyPage_) + "\">" + companyName_ + "</A> ;     ");
    docketStem_ = SafeFileName("K" + (code.size() > 1 ? code.substr(1, 5) : std::string()));
    OpenPage(companyFile_, companyPage_, companyName_ + " Sheet list", "");
  }
  caption_ = name + ":";
  if (window_ != nullptr) window_->SetCaption(caption_);
  store_.DataBuffer();
  companyOpen_ = true;
}

void HTMLPrintThing::CloseCompany() {
  ClosePage(companyFile_, companyPath_);
  if (!docketPageClosed_ && docketFile_) ClosePage(docketFile_, docketPath_);
  docketPageClosed_ = true;
  companyOpen_ = false;
  nextPage_[currentKey_] = pageLetterIndex_;
  docketEnd_[currentKey_] = docketBase_;
}

void HTMLPrintThing::StartVolume(const std::string& volumeTitle) {
  if (!volumeTitle.empty()) {
    volumeTitle_ = HtmlEscape(volumeTitle.substr(0, kVolumeTitleWidth));
    caption_ = caption_.substr(0, caption_.find(':') + 1) + volumeTitle;
  }
  WriteTo(companyFile_, companyPath_, "<H2>" + volumeTitle_ + "</H2>");
  WriteTo(companyFile_, companyPath_, "<table border=\"1\" width=\"100%\">");
  const std::string page =
      PageName("S|" + currentKey_, SheetPageStem(CompanyFileStem(currentKey_), pageLetterIndex_) + ".HTM");
  sheetPage_ = page.substr(0, page.size() - 4);
  sheetHref_ = HrefName(page);
  sheetPath_ = files_.PathOf(page);
  OpenPage(sheetFile_, page, companyName_, volumeTitle_);
  pageSheetCount_ = 0;
  ++pageLetterIndex_;
}

void HTMLPrintThing::EndVolume() {
  WriteTo(companyFile_, companyPath_, "</table>");
  if (sheetFile_) ClosePage(sheetFile_, sheetPath_);
}

std::string HTMLPrintThing::DocketPageName(int n) {
  return PageName("D|" + currentKey_, docketStem_ + IntToStr(n) + ".HTM");
}

const std::string& HTMLPrintThing::DocketLink(int index) {
  // A page keeps its name for the run, so a link made once for this company is made again as is.
  if (docketLinksKey_ != currentKey_ || docketLinksStem_ != docketStem_) {
    docketLinks_.clear();
    docketLinksKey_ = currentKey_;
    docketLinksStem_ = docketStem_;
  }
  const auto known = docketLinks_.find(index);
  if (known != docketLinks_.end()) return known->second;
  return docketLinks_[index] = MakeDocketLink(index);
}

std::string HTMLPrintThing::MakeDocketLink(int index) {
  const int m = index % 10;
  const std::string page = HrefName(DocketPageName(index / 10));
  if (m != 0) return "<A HREF=\"" + page + "#" + IntToStr(m) + "\">";
  return "<A HREF=\"" + page + "\">";
}

void HTMLPrintThing::WriteSheet(Row& row) {
  ++sheetSerial_;
  ++pageSheetCount_;
  if (pageSheetCount_ > kSheetsPerPage) {
    // A new table under the same heading and a new sheet page; this sheet goes there.
    EndVolume();
    StartVolume("");
  }
  WriteTo(sheetFile_, sheetPath_, SheetAnchor());
  WriteIndexLines(row);
  if (row.unzipFailed) throw EUnzipError(row.unzipMessage);
  if (row.textOk) {
    if (!sheetFile_) throw EInOutError(EInOutError::kFileNotOpen, "File not open: " + sheetPath_);
    sheetFile_->Write(row.html);
  }
}

bool HTMLPrintThing::WriteSheetInPlace(Row& row, TDataBuffer* reader) {
  // A sheet that starts a new page, or one without an open page to go to, takes the other way,
  // which reads it before it opens the page or finds the page missing.
  if (pageSheetCount_ + 1 > kSheetsPerPage || !sheetFile_ || !sheetFile_->IsOpen() || !companyFile_)
    return false;
  std::string& page = sheetFile_->Buffer();
  const size_t start = page.size();
  ++sheetSerial_;
  ++pageSheetCount_;
  size_t anchorEnd = start;
  try {
    page += SheetAnchor();
    page += "\r\n";
    anchorEnd = page.size();
    ReadRowText(row, reader, reader != nullptr && reader->IsOpen(), page);
  } catch (...) {
    // Nothing of the sheet is written when its text cannot be read at all.
    page.resize(start);
    --sheetSerial_;
    --pageSheetCount_;
    throw;
  }
  try {
    WriteIndexLines(row);
  } catch (...) {
    // As on the other way, the text block goes to the page only after the company page's lines.
    page.resize(anchorEnd);
    throw;
  }
  if (row.unzipFailed) throw EUnzipError(row.unzipMessage);
  sheetFile_->Commit();
  return true;
}

const std::string& HTMLPrintThing::SheetAnchor() {
  std::string& text = sheetLine_;
  char digits[16];
  const std::string_view serial = DecimalIn(digits, sheetSerial_);
  text.assign("<A NAME=\"Sht").append(serial).append("\"> </A><A HREF=\"");
  text.append(companyHref_).append("#Index").append(serial).append("\"> Sheet Index </A>");
  return text;
}

void HTMLPrintThing::WriteIndexLines(Row& row) {
  const TSheet& sheet = *row.sheet;
  char serial[16];
  const std::string_view serialText = DecimalIn(serial, sheetSerial_);

  // The sheet's lines on the company page are put together in one reused string and written
  // at once; the page links are made once per page.
  std::string& text = sheetLine_;
  text.assign("<TR><td><A NAME=\"Index").append(serialText).append("\"></A><A HREF=\"");
  text.append(sheetHref_).append("#Sht").append(serialText).append("\">");
  AppendHtmlEscaped(text, row.line);
  text.append("</A></td><td>").append(StatusName(sheet.Body.Status())).append("</td><td>\r\n");
  if (sheet.Body.SheetType() != 0) text.append(SheetTypeName(sheet.Body.SheetType())).append("\r\n");
  text.append("</td>\r\n");

  T6Entry* docket = sheet.CurrentDocket();
  const bool listed = docket != nullptr && docket->Index > 0;
  if (listed) {
    text.append("<td>").append(DocketLink(docket->Index + docketBase_ - 1));
    AppendHtmlEscaped(text, docket->DocketTxt);
    text.append(" </A></td></TR>\r\n");
  }
  if (!companyFile_) throw EInOutError(EInOutError::kFileNotOpen, "File not open: " + companyPath_);
  companyFile_->Write(text);
  // The row is not used again once its lines are written: its list line moves to the link.
  if (listed) links_[docket].push_back(HTML6Link{std::move(row.line), sheetPage_, sheetSerial_});
}

void HTMLPrintThing::WriteDocketPages() {
  const Intl& intl = ctx_.intl;
  for (const auto& item : dockets_->DocketBox) {
    const auto found = links_.find(item.entry.get());
    if (found == links_.end() || found->second.empty()) continue;
    const T6Entry& entry = *item.entry;
    const int a = entry.Index + docketBase_ - 1;
    const std::string head = HtmlEscape(item.text.substr(0, kDocketHeadWidth));
    if (a % 10 != 0 && docketFile_ && !docketPageClosed_) {
      WriteTo(docketFile_, docketPath_,
              "<A NAME=\"" + IntToStr(a % 10) + "\"> </A><H3>" + head + "</H3>");
    } else {
      // A docket page starts at every tenth docket (and, should the page before have been left
      // closed, wherever the next docket needs it).
      if (docketFile_) ClosePage(docketFile_, docketPath_);
      const std::string page = DocketPageName(a / 10);
      docketPath_ = files_.PathOf(page);
      OpenPage(docketFile_, page, "", head);
      if (a % 10 != 0)
        WriteTo(docketFile_, docketPath_,
                "<A NAME=\"" + IntToStr(a % 10) + "\"> </A><H3>" + head + "</H3>");
    }
    const DocketBody& body = entry.Body;
    WriteTo(docketFile_, docketPath_,
            "Effective Date:" + DateTextOrMask(body.EffectiveDate(), intl) +
                "<br> Filing Date:   " + DateTextOrMask(entry.SheetFilingDate, intl) +
                "<br> Issued: " + DateTextOrMask(body.IssueDate(), intl));
    const std::string compliance = body.ComplianceDkt();
    if (!compliance.empty() && static_cast<unsigned char>(compliance[0]) > ' ')
      WriteTo(docketFile_, docketPath_, "<br> to comply with:" + HtmlEscape(compliance));
    if (entry.SheetOrderType > 0)
      WriteTo(docketFile_, docketPath_,
              "<br> " + OrderTypeName(entry.SheetOrderType) + "<br> ZELD Order Date:" +
                  DateTextOrMask(body.OrderDate(), intl));
    WriteTo(docketFile_, docketPath_, "<br><br> <UL>");
    // The links are put together in one reused string; a run of links to the same sheet page
    // makes the page's link once.
    std::string& text = sheetLine_;
    text.clear();
    for (const auto& link : found->second) {
      if (link.page != linkPage_ || linkHref_.empty()) {
        linkPage_ = link.page;
        linkHref_ = HrefName(link.page + ".HTM");
      }
      char serial[16];
      text.append("<LI> <A HREF=\"").append(linkHref_).append("#Sht");
      text.append(DecimalIn(serial, link.serial)).append("\">");
      AppendHtmlEscaped(text, link.line);
      text.append(" </A></LI>\r\n");
    }
    text.append("</UL><br>\r\n");
    if (!docketFile_) throw EInOutError(EInOutError::kFileNotOpen, "File not open: " + docketPath_);
    docketFile_->Write(text);
    if ((a + 1) % 10 == 0) {
      ClosePage(docketFile_, docketPath_);
      docketPageClosed_ = true;
    } else {
      docketPageClosed_ = false;
    }
  }
  docketBase_ += static_cast<int>(dockets_->DocketBox.size());
}

namespace {

// True when a's text lies before b's in the store's text file.
bool TextBefore(const TSheet& a, const TSheet& b) {
  if (a.Body.TextPos() != b.Body.TextPos()) return a.Body.TextPos() < b.Body.TextPos();
  return a.Body.BlockIndex() < b.Body.BlockIndex();
}

}  // namespace

void HTMLPrintThing::ReadVolumeTexts(std::vector<Row>& rows, size_t from, size_t to,
                                     TDataBuffer* reader) {
  std::vector<size_t> order(to - from);
  std::iota(order.begin(), order.end(), from);
  std::stable_sort(order.begin(), order.end(),
                   [&rows](size_t a, size_t b) { return TextBefore(*rows[a].sheet, *rows[b].sheet); });
  const bool open = reader != nullptr && reader->IsOpen();
  for (size_t i : order) {
    rows[i].html.clear();
    ReadRowText(rows[i], reader, open, rows[i].html);
  }
}

void HTMLPrintThing::ReadRowText(Row& row, TDataBuffer* reader, bool open, std::string& out) {
  TSheet& sheet = *row.sheet;
  const size_t start = out.size();
  if (!open) {
    // Without a text file a sheet is listed by its plain line and has no text to show.
    row.line = sheet.PlainLine();
    ctx_.prompter.Message("File seek failed for this sheet");
    return;
  }
  const uint8_t* first = nullptr;
  try {
    first = reader->GetSheet(sheet.Body.TextPos(), sheet.Body.BlockIndex());
    if (first == nullptr) {
      row.line.clear();
      ctx_.prompter.Message("File seek failed for this sheet");
      return;
    }
    // The block is made as the lines are read, straight into out.
    BuildHtmlTextBlock([reader]() { return reader->ReadLineView(); }, kMaxSheetLines,
                       sheet.Body.Status(), firstLine_, out);
  } catch (const EUnzipError& e) {
    row.line = sheet.SheetNoText();
    row.unzipFailed = true;
    row.unzipMessage = e.what();
    out.resize(start);
    return;
  } catch (const EmptyBufError&) {
    row.line = sheet.SheetNoText();
    out.resize(start);
    ctx_.prompter.Message("File seek failed for this sheet");
    return;
  }
  row.line = ListLineFromFirst(firstLine_);
  row.textOk = true;
}

void HTMLPrintThing::WriteVolume(const std::shared_ptr<PrimeObject>& volume) {
  THdrList list(volume, ctx_.criteria);
  try {
    list.Load();
  } catch (const EConvertError& e) {
    // An impossible date met by the selectors: said, and the volume is passed over.
    ctx_.prompter.Message(e.what());
    return;
  }
  const std::vector<SheetPtr> sheets = list.Sheets();
  if (sheets.empty()) return;

  // The volume's lines and docket entries, in the sheet list's order.
  auto volumeText = std::make_shared<const std::string>(list.VolumeTitle());
  std::vector<Row> rows(sheets.size());
  TAuxList<T6Entry> docketEntries;
  for (size_t i = 0; i < sheets.size(); ++i) {
    rows[i].sheet = sheets[i];
    sheets[i]->SetVolumeText(volumeText);
    if (sheets[i]->DocketEntry && !docketEntries.Contains(sheets[i]->DocketEntry.get()))
      docketEntries.Add(sheets[i]->DocketEntry);
  }

  dockets_->Show();
  dockets_->Clear();
  for (const auto& entry : docketEntries) {
    entry->SetIndex(0);
    if (entry->DocketTxt.empty()) continue;
    std::string text = PadRight(entry->DocketTxt, kDocketHeadWidth) +
                       DateTextOrMask(entry->Body.EffectiveDate(), ctx_.intl);
    dockets_->Add(text.substr(0, kDocketLineWidth), entry);
  }
  for (size_t i = 0; i < dockets_->DocketBox.size(); ++i)
    dockets_->DocketBox[i].entry->SetIndex(static_cast<int16_t>(std::min<size_t>(i + 1, INT16_MAX)));

  StartCompany(volume->Entry.CompanyName().substr(0, kCompanyNameWidth),
               TrimRight(volume->Entry.CompanyCode()).substr(0, 8));
  StartVolume(list.VolumeTitle().substr(0, kVolumeTitleWidth));

  TDataBuffer* reader = store_.DataBuffer();
  for (size_t from = 0; from < rows.size(); from += kTextBatch) {
    const size_t to = std::min(rows.size(), from + kTextBatch);
    // Sheets that stand in the list in text order are read and written one at a time; others
    // are read together, in text order, before they are written.
    bool inTextOrder = true;
    for (size_t i = from + 1; i < to && inTextOrder; ++i)
      inTextOrder = !TextBefore(*rows[i].sheet, *rows[i - 1].sheet);
    if (!inTextOrder) ReadVolumeTexts(rows, from, to, reader);
    for (size_t i = from; i < to; ++i) {
      // One sheet at a time, built straight into its page where it can.
      if (inTextOrder && WriteSheetInPlace(rows[i], reader)) {
        ++sheetsWritten_;
        continue;
      }
      if (inTextOrder) {
        // One sheet at a time: each is built in the storage of the one before.
        rows[i].html.swap(spareHtml_);
        ReadVolumeTexts(rows, i, i + 1, reader);
      }
      WriteSheet(rows[i]);
      ++sheetsWritten_;
      if (inTextOrder) spareHtml_.swap(rows[i].html);
      rows[i].html = std::string();
    }
  }

  WriteDocketPages();
  dockets_->Clear();
  links_.clear();
  EndVolume();
}

void HTMLPrintThing::Finish() {
  if (sheetFile_) ClosePage(sheetFile_, sheetPath_);
  if (companyOpen_) CloseCompany();
  if (masterFile_) {
    WriteTo(masterFile_, masterPath_, "</UL>");
    ClosePage(masterFile_, masterPath_);
  }
  if (window_ != nullptr) window_->ShowTextIDType(true);
}

}  // namespace korva
