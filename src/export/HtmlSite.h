// The HTML site writer of tariff sheets.
//
// HTMLPrintThing writes the sheets of marked volumes as a small linked web site: "tariffs.htm"
// listing the companies, per company a sheet list page (CODE.HTM) with one index table per volume,
// sheet pages (CODE + a letter + ".HTM") holding the sheet texts, and docket pages ("K" +
// characters 2 to 6 of CODE + a number + ".HTM") listing the sheets of each docket with the
// docket's dates. It opens its pages as the .PRN writer opens its files (OutputFiles, Fileprnt.h):
// the same "Add to existing file" rule and the same safe file names made from company codes.
//
// Every page is a text file whose lines end with CR LF, in Windows-1252 as the store holds it.
// Pages carry sheet text, titles, company names and dockets with <, > and & escaped, and their
// links with the page names percent-encoded, so no stored text turns into markup.
//
// Page names are never reused within one HTML run: a company's sheet pages go on counting across
// its volumes (after the 36 letters 0-9, A-Z come "_36", "_37", ...), a company met again goes on
// with new sheet and docket pages, and a page name that another company already uses (two codes
// that agree in characters 2 to 6 want the same docket pages) gets "_1", "_2", ... appended
// before ".HTM".
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "export/Fileprnt.h"
#include "store/Sheets.h"

namespace korva {

struct AppContext;
class TFileCluster;
class PrimeObject;
class TDataBuffer;
class TextFileWriter;
class TSheetListPort;

// ---- Names and texts ----------------------------------------------------------------------------

// text with &, < and > written as &amp;, &lt; and &gt;.
std::string HtmlEscape(const std::string& text);
// The same, appended to out.
void AppendHtmlEscaped(std::string& out, std::string_view text);

// A page name for an HREF: bytes other than letters, digits and "-._~" percent-encoded.
std::string HrefName(const std::string& name);

// The HTML form of a text block: "<H3> " title " :  " status " </H3>"; when the second line is not
// blank "<H3><I> Superseding: " line "</I> </H3>"; "<PRE>", the third to the last line, "</PRE>".
// Texts escaped.
std::vector<std::string> HtmlTextBlock(const std::vector<std::string>& lines, uint8_t status);
// The same block from a sheet's raw lines as the reader gives them (end line last; lines after it
// are not read), shaped as ReadSheetLines shapes them, appended to out with CR LF after every
// line: what the HTML writer puts on a sheet page. An empty list reads as a sheet that has ended.
void AppendHtmlTextBlockOfRaw(const std::vector<std::string>& rawLines, uint8_t status,
                              std::string& out);

// ---- HTMLPrintThing: the web site writer --------------------------------------------------------

// One sheet of a docket's list on a docket page.
struct HTML6Link {
  std::string line;  // the sheet's list line (at most 40 characters)
  std::string page;  // the sheet page's name without ".HTM"
  int serial = 0;    // the sheet's serial number in the run
};

// The docket form ("HTML Dockets"): the docket list of the volume being written, sorted by its
// list text. Its buttons do nothing to the run.
class THTMLDockets {
 public:
  struct Item {
    std::string text;                // the docket line: docket padded to 20, effective date
    std::shared_ptr<T6Entry> entry;  // its docket entry
  };
  virtual ~THTMLDockets() = default;
  // Adds an item in sorted place (AnsiCompareText; after equal texts).
  void Add(std::string text, std::shared_ptr<T6Entry> entry);
  void Clear() { DocketBox.clear(); }
  // Shows the form (the desktop application's form overrides this).
  virtual void Show() { Visible = true; }

  std::vector<Item> DocketBox;  // the sorted docket list
  bool Visible = false;         // the form has been shown
};

class HTMLPrintThing {
 public:
  static constexpr const char* kMasterPage = "tariffs.htm";
  static constexpr int kSheetsPerPage = 100;  // a sheet page is full after this many sheets

  // Opens "tariffs.htm" in outputDirectory (a path text without trailing backslash) as a page
  // titled "Tariffs list" and writes "<UL>". window, when given, is the sheet list window, which
  // shows the page being written and the caption, and whose TextIDType label is hidden while the
  // writer lives. dockets is the docket form shown during the run (a private one when none is
  // given). Errors opening the master page raise EInOutError.
  HTMLPrintThing(AppContext& ctx, TFileCluster& store, std::string outputDirectory,
                 TSheetListPort* window = nullptr, THTMLDockets* dockets = nullptr);
  ~HTMLPrintThing();
  HTMLPrintThing(const HTMLPrintThing&) = delete;
  HTMLPrintThing& operator=(const HTMLPrintThing&) = delete;

  // Everything for one marked volume: loads its header list through the selectors and writes its
  // sheets to the company page, the sheet pages and the docket pages. A volume without a selected
  // sheet writes nothing. REQUIRES: volume belongs to the writer's store. I/O errors raise
  // EInOutError; EUnzipError passes on.
  void WriteVolume(const std::shared_ptr<PrimeObject>& volume);
  // Closes the open company, ends and closes "tariffs.htm", shows TextIDType again.
  void Finish();

  // The files the writer opens (the output directory, the pages written so far).
  const OutputFiles& Files() const { return files_; }
  // The sheets written to the pages so far, of every volume.
  int SheetsWritten() const { return sheetsWritten_; }

  // The page name (without ".HTM") of sheet page k of the company code: code + the letter k of
  // "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ", and from k = 36 on code + "_" + k.
  static std::string SheetPageStem(const std::string& code, int k);

 private:
  struct Row;  // one sheet of the volume being written
  // Opens a page by the "Add to existing file" rule and writes its head: "<HTML>", the title
  // (T, else H), "<H1>" T, "<H2>" H, "<BODY>" (the parts with an empty text left out). title
  // and heading are written as given (callers escape them).
  void OpenPage(std::unique_ptr<TextFileWriter>& file, const std::string& name,
                const std::string& title, const std::string& heading);
  void StartCompany(const std::string& name, const std::string& code);
  void CloseCompany();
  void StartVolume(const std::string& volumeTitle);
  void EndVolume();
  void WriteSheet(Row& row);
  // Reads the sheet of row and writes it as WriteSheet does, building its text block straight
  // into the open sheet page. False, with nothing done, when the sheet is to start a new page or
  // its sheet page or company page is not open: WriteSheet then takes it.
  bool WriteSheetInPlace(Row& row, TDataBuffer* reader);
  // The sheet page's anchor line of sheet sheetSerial_ (in sheetLine_).
  const std::string& SheetAnchor();
  // The sheet's lines on the company page and its link for the docket pages.
  void WriteIndexLines(Row& row);
  // Reads row's text block and list line (open: whether the reader has its text file),
  // appending the block to out; on failure out is left as it was and row says why.
  void ReadRowText(Row& row, TDataBuffer* reader, bool open, std::string& out);
  void WriteDocketPages();
  const std::string& DocketLink(int index);
  std::string MakeDocketLink(int index);
  std::string DocketPageName(int n);
  // The name (with ".HTM") a page that wants `wanted` gets: wanted itself unless another owner
  // already has it in this run; the same owner always gets the same answer.
  std::string PageName(const std::string& owner, const std::string& wanted);
  void ReadVolumeTexts(std::vector<Row>& rows, size_t from, size_t to, TDataBuffer* reader);

  AppContext& ctx_;          // prompter, dates
  TFileCluster& store_;      // the store whose sheet text is read; not owned
  TSheetListPort* window_;   // the sheet list window, or none
  OutputFiles files_;        // the pages in the output directory
  std::string currentKey_;   // company code of the open company
  std::string caption_;      // the caption: company name, ":", the volume title

  bool companyOpen_ = false;      // a company page is open
  int pageSheetCount_ = 0;        // sheets written to the current sheet page
  int docketBase_ = 0;            // dockets of earlier volumes of this company
  int pageLetterIndex_ = 0;       // index k of the next sheet page
  int sheetSerial_ = 0;           // serial number of the sheet written last, from 1
  int sheetsWritten_ = 0;         // sheets written in the run, of every company
  bool docketPageClosed_ = true;  // no docket page is open
  std::string docketStem_;        // "K" + characters 2 to 6 of CODE

  std::unique_ptr<TextFileWriter> masterFile_;   // "tariffs.htm"
  std::unique_ptr<TextFileWriter> docketFile_;   // the current docket page
  std::unique_ptr<TextFileWriter> companyFile_;  // the current company page
  std::unique_ptr<TextFileWriter> sheetFile_;    // the current sheet page
  std::string masterPath_, docketPath_, companyPath_, sheetPath_;  // their paths, for messages
  std::unique_ptr<THTMLDockets> ownDockets_;     // the docket form when none was given
  THTMLDockets* dockets_;                        // the docket form in use
  std::string companyName_;                      // the open company's name (escaped)
  std::string companyPage_;                      // its page name with ".HTM"
  std::string volumeTitle_;                      // the current volume's title (escaped, 40)
  std::string sheetPage_;                        // the current sheet page's name without ".HTM"
  std::map<const T6Entry*, std::vector<HTML6Link>> links_;  // sheet links per docket entry
  std::map<std::string, std::string> pageOwner_;            // upper-cased page name -> owner
  std::map<std::pair<std::string, std::string>, std::string> pageNames_;  // (owner, wanted) -> name
  std::map<std::string, int> nextPage_;          // code -> next sheet page index of the run
  std::map<std::string, int> docketEnd_;         // code -> dockets numbered in the run so far
  std::string firstLine_;                        // the raw first line of the sheet read last
  std::string spareHtml_;                        // text block storage kept from sheet to sheet
  std::string companyHref_;                      // companyPage_ as a link
  std::string sheetHref_;                        // the current sheet page's name as a link
  std::string sheetLine_;                        // a sheet's index line being put together
  std::string linkPage_, linkHref_;              // the sheet page a docket link went to last, as a link
  std::map<int, std::string> docketLinks_;       // docket link per index, for the key and stem:
  std::string docketLinksKey_, docketLinksStem_;  // the company code and docket stem they were made for
};

}  // namespace korva
