// The text, delimited and HTML writers of tariff sheets.
//
// FilePrintThing writes sheets as plain text, one ".PRN" file per company named after its company
// code, each sheet as a short heading, its text lines and a form feed. HTMLPrintThing writes the
// sheets of marked volumes as a small linked web site: "tariffs.htm" listing the companies, per
// company a sheet list page (CODE.HTM) with one index table per volume, sheet pages (CODE + a
// letter + ".HTM") holding the sheet texts, and docket pages ("K" + characters 2 to 6 of CODE + a
// number + ".HTM") listing the sheets of each docket with the docket's dates. The delimited line
// is one line of quoted, comma-separated fields per sheet, written by a Database run.
//
// Every file is a text file whose lines end with CR LF, in Windows-1252 as the store holds it.
//
// Output files and the "Add to existing file" rule: a file that does not exist is created; one
// that exists is replaced when the shell's ReplaceExisting is set, appended to when AddToExisting
// is set, and otherwise the user is asked "Add to existing file" (Yes appends, No replaces, Cancel
// leaves the file unopened: the next write to it fails with an I/O error). A file this writer has
// itself written earlier in the same run is appended to under ReplaceExisting, so that a company
// met twice does not wipe its own first part.
//
// File names made from company codes are one safe path component: separators, ':', '.' and
// control characters become '_', so no code reaches outside the output directory. HTML pages
// carry sheet text, titles, company names and dockets with <, > and & escaped, and their links
// with the page names percent-encoded, so no stored text turns into markup.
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
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Prompter.h"
#include "store/Sheets.h"

namespace korva {

struct AppContext;
class Intl;
class TFileCluster;
class PrimeObject;
class TDataBuffer;
class THdrList;
class TextFileWriter;
class TSheetListPort;

// ---- The print-to-file dialog (TFilePrintDialog) ------------------------------------------------

// What the dialog shows when it opens.
struct TFilePrintDialogSetup {
  std::string startDirectory;       // the directory the list starts in; "" = where it was last
  bool noSheetsBoxVisible = false;  // group "No Sheets Selected" is shown
  bool allSheetsTicked = false;     // its check box "Print-to-file all sheets"
  bool noVolsBoxVisible = false;    // group "Fewer than two Volumes Selected" is shown
  bool allVolsTicked = false;       // its check box "Print-to-file all volumes"
};

// How the dialog was closed.
struct TFilePrintDialogResult {
  bool ok = false;         // closed with OK ("Go")
  std::string directory;   // the directory shown by PrintFileName when OK was pressed
  bool allSheets = false;  // "Print-to-file all sheets" as it was left
  bool allVols = false;    // "Print-to-file all volumes" as it was left
};

// The dialog's window; the desktop application shows it, korvatool answers from its options.
class TFilePrintDialogPort {
 public:
  virtual ~TFilePrintDialogPort() = default;
  // Shows the dialog modally and answers how it was closed.
  virtual TFilePrintDialogResult ShowModal(const TFilePrintDialogSetup& setup) = 0;
};

// The dialog answered without a window, for runs without a user: closed with Go on directory.
class FixedDirectoryDialog : public TFilePrintDialogPort {
 public:
  explicit FixedDirectoryDialog(std::string directory) : directory_(std::move(directory)) {}
  TFilePrintDialogResult ShowModal(const TFilePrintDialogSetup&) override {
    TFilePrintDialogResult r;
    r.ok = true;
    r.directory = directory_;
    return r;
  }

 private:
  std::string directory_;  // the directory Go is pressed on
};

// The output directory the dialog's OK gives: the directory without its trailing backslash (or
// '/'), as OutputDirectory keeps it.
std::string OutputDirectoryOf(const std::string& chosen);

// ---- Names and texts ----------------------------------------------------------------------------

// text with &, < and > written as &amp;, &lt; and &gt;.
std::string HtmlEscape(const std::string& text);
// The same, appended to out.
void AppendHtmlEscaped(std::string& out, std::string_view text);

// A page name for an HREF: bytes other than letters, digits and "-._~" percent-encoded.
std::string HrefName(const std::string& name);

// The text block of a sheet as the writers use it: the sheet's lines read through reader, the
// first in title form ("Title Page" when empty), the end-of-sheet line emptied and trailing empty
// lines dropped. False, with lines empty, when the text cannot be positioned (the reader has
// shown "File seek failed for this sheet"). EUnzipError passes to the caller.
bool ReadSheetLines(TSheet& sheet, TDataBuffer* reader, Prompter& prompter,
                    std::vector<std::string>& lines);

// The plain form of a text block: title + " :  " + status name; "Superseding: " + the second line
// when it is not blank, else an empty line; the third to the last line as stored; a form feed.
std::vector<std::string> PlainTextBlock(const std::vector<std::string>& lines, uint8_t status);

// The HTML form of a text block: "<H3> " title " :  " status " </H3>"; when the second line is not
// blank "<H3><I> Superseding: " line "</I> </H3>"; "<PRE>", the third to the last line, "</PRE>".
// Texts escaped.
std::vector<std::string> HtmlTextBlock(const std::vector<std::string>& lines, uint8_t status);
// The same block from a sheet's raw lines as the reader gives them (end line last; lines after it
// are not read), shaped as ReadSheetLines shapes them, appended to out with CR LF after every
// line: what the HTML writer puts on a sheet page. An empty list reads as a sheet that has ended.
void AppendHtmlTextBlockOfRaw(const std::vector<std::string>& rawLines, uint8_t status,
                              std::string& out);

// ---- FilePrintThing: the .PRN writer ------------------------------------------------------------

class FilePrintThing {
 public:
  // A writer of sheets of store into outputDirectory (a path text without trailing backslash).
  // window, when given, is the sheet list window, which shows the file being written and the
  // caption, and whose TextIDType label is hidden while the writer lives. Nothing is opened yet.
  FilePrintThing(AppContext& ctx, TFileCluster& store, std::string outputDirectory,
                 TSheetListPort* window = nullptr);
  virtual ~FilePrintThing();
  FilePrintThing(const FilePrintThing&) = delete;
  FilePrintThing& operator=(const FilePrintThing&) = delete;

  // Writes one sheet: a new file CODE.PRN when its company code differs from the open file's
  // (the first line of the file is the sheet's DisplayName), then its plain text block. A sheet
  // whose text cannot be positioned writes nothing. I/O errors (also writing to a file left
  // unopened by Cancel) raise EInOutError; EUnzipError passes on.
  virtual void PrintSheet(const SheetPtr& sheet);
  // Closes the open file (writing what is buffered: I/O errors raise EInOutError) and shows the
  // TextIDType label again. Call it once at the end; the destructor closes quietly otherwise.
  virtual void Finish();
  // Closes the open file, opens CurrentKey + ".PRN", writes CurrentCaption as its first line.
  virtual void NewFile();
  // Opens the file name in the output directory by the "Add to existing file" rule into file
  // (file is left empty after Cancel). OpenAnswer takes the question's answer when asked.
  // EInOutError when the file cannot be created or opened.
  virtual void OpenOutput(std::unique_ptr<TextFileWriter>& file, const std::string& name);

  // The path text of name in the output directory.
  std::string OutputPath(const std::string& name) const;
  const std::string& OutputDirectory() const { return outputDirectory_; }
  // The paths of the files opened so far, in order (each once).
  const std::vector<std::string>& FilesWritten() const { return filesWritten_; }

  TFileCluster& Store;         // the store whose sheet text is read; not owned
  std::string CurrentCaption;  // DisplayName of the first sheet written to the open file
  bool FileOpen = false;       // the output file is open
  std::string CurrentKey;      // company code of the open file
  Answer OpenAnswer = Answer::None;  // the last answer to "Add to existing file"
  std::unique_ptr<TextFileWriter> OutFile;  // the output file; empty when not open

 protected:
  // Writes line to file, or raises EInOutError (file not open) naming path when file is empty.
  static void WriteTo(std::unique_ptr<TextFileWriter>& file, const std::string& path,
                      const std::string& line);
  // Closes file when open (errors raise EInOutError) and empties it.
  static void CloseFile(std::unique_ptr<TextFileWriter>& file);

  AppContext& ctx_;              // files, prompter, shell flags, dates
  TSheetListPort* window_;       // the sheet list window, or none
  std::string outputDirectory_;  // where the files go
  std::string outPath_;          // path of OutFile
  std::vector<std::string> filesWritten_;  // paths opened so far
  std::set<std::string> opened_;           // upper-cased paths opened so far

 private:
  // Whether the file name (whose path is path) exists in the output directory.
  bool Exists(const std::string& name, const std::string& path);

  // Whether name is one plain component inside a named output directory.
  bool PlainName(const std::string& name) const;

  std::optional<std::string> outputNative_;  // the output directory's native path, once resolved
  bool listed_ = false;            // present_ holds the output directory's files
  std::set<std::string> present_;  // upper-cased names of the files in the output directory
};

// The whole print-to-file of a list of sheets: opens the store's text file, writes every sheet
// with a FilePrintThing (the window's counter shows "N Sheets printed"), finishes the files.
// Answers the number of sheets handed to the writer. Errors pass on after the files are closed.
int PrintSheetsToFile(AppContext& ctx, TFileCluster& store, const std::string& outputDirectory,
                      const std::vector<SheetPtr>& sheets, TSheetListPort* window = nullptr);

// ---- The delimited line of a Database run -------------------------------------------------------

// One sheet's delimited line without its line end: company name (volume line characters 1-46),
// volume designation (characters 47-61 up to a ":", trimmed), update date, sheet number (8
// characters), sheet type (unquoted), list line, refund Y/N, filing date, status name, the docket
// record's effective and order dates, and the docket without leading blanks and zeros. Dates in
// the short date format, "Not supplied" for none, "00/00/19**" when impossible.
std::string DelimitedLine(const std::string& volumeLine, const std::string& listLine,
                          const TSheet& sheet, const Intl& intl);
// Writes DelimitedLine and CR LF to file.
void WriteDelimitedLine(const std::string& volumeLine, const std::string& listLine,
                        TextFileWriter& file, const TSheet& sheet, const Intl& intl);
// The sheet list's step of a Database run: clears the window, sets the plain style, lists the
// loaded header list, then writes every listed sheet's delimited line to file.
void LoadAndExport(TSheetListPort& window, THdrList& list, const std::string& volumeLine,
                   TextFileWriter& file, const Intl& intl);
// The per-volume step of a Database run: builds and loads the volume's header list (through the
// selectors) and, when it holds a sheet, LoadAndExport. A full sheet list ends the volume
// quietly. REQUIRES: volume is the current volume of its store.
void ExportVolume(AppContext& ctx, TSheetListPort& window, const std::string& volumeLine,
                  TextFileWriter& file, const std::shared_ptr<PrimeObject>& volume);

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

class HTMLPrintThing : public FilePrintThing {
 public:
  static constexpr const char* kMasterPage = "tariffs.htm";
  static constexpr int kSheetsPerPage = 100;  // a sheet page is full after this many sheets

  // Opens "tariffs.htm" in outputDirectory as a page titled "Tariffs list" and writes "<UL>".
  // dockets is the docket form shown during the run (a private one when none is given). Errors
  // opening the master page raise EInOutError.
  HTMLPrintThing(AppContext& ctx, TFileCluster& store, std::string outputDirectory,
                 TSheetListPort* window = nullptr, THTMLDockets* dockets = nullptr);
  ~HTMLPrintThing() override;

  // Everything for one marked volume: loads its header list through the selectors and writes its
  // sheets to the company page, the sheet pages and the docket pages. A volume without a selected
  // sheet writes nothing. REQUIRES: volume belongs to the writer's store. I/O errors raise
  // EInOutError; EUnzipError passes on.
  void WriteVolume(const std::shared_ptr<PrimeObject>& volume);
  // Closes the open company, ends and closes "tariffs.htm", shows TextIDType again.
  void Finish() override;
  // Opens a page by the "Add to existing file" rule and writes its head: "<HTML>", the title
  // (T, else H), "<H1>" T, "<H2>" H, "<BODY>" (the parts with an empty text left out). title
  // and heading are written as given (callers escape them).
  void OpenPage(std::unique_ptr<TextFileWriter>& file, const std::string& name,
                const std::string& title, const std::string& heading);

  // The page name (without ".HTM") of sheet page k of the company code: code + the letter k of
  // "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ", and from k = 36 on code + "_" + k.
  static std::string SheetPageStem(const std::string& code, int k);

  bool CompanyOpen = false;       // a company page is open
  int PageSheetCount = 0;         // sheets written to the current sheet page
  int DocketBase = 0;             // dockets of earlier volumes of this company
  int PageLetterIndex = 0;        // index k of the next sheet page
  int SheetSerial = 0;            // serial number of the sheet written last, from 1
  bool DocketPageClosed = true;   // no docket page is open
  std::string DocketStem;         // "K" + characters 2 to 6 of CODE

 private:
  struct Row;  // one sheet of the volume being written
  void StartCompany(const std::string& name, const std::string& code);
  void CloseCompany();
  void StartVolume(const std::string& volumeTitle);
  void EndVolume();
  void WriteSheet(Row& row);
  // Reads the sheet of row and writes it as WriteSheet does, building its text block straight
  // into the open sheet page. False, with nothing done, when the sheet is to start a new page or
  // its sheet page or company page is not open: WriteSheet then takes it.
  bool WriteSheetInPlace(Row& row, TDataBuffer* reader);
  // The sheet page's anchor line of sheet SheetSerial (in sheetLine_).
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

  std::unique_ptr<TextFileWriter> masterFile_;   // "tariffs.htm"
  std::unique_ptr<TextFileWriter> docketFile_;   // the current docket page
  std::unique_ptr<TextFileWriter> companyFile_;  // the current company page
  std::string masterPath_, docketPath_, companyPath_;  // their paths, for messages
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
  std::string lineBuffer_;                       // a line being read
  std::string firstLine_;                        // the raw first line of the sheet read last
  std::string spareHtml_;                        // text block storage kept from sheet to sheet
  std::string companyHref_;                      // companyPage_ as a link
  std::string sheetHref_;                        // the current sheet page's name as a link
  std::string sheetLine_;                        // a sheet's index line being put together
  std::string linkPage_, linkHref_;              // the sheet page a docket link went to last, as a link
  std::map<int, std::string> docketLinks_;       // docket link per index, for the key and stem:
  std::string docketLinksKey_, docketLinksStem_;  // the CurrentKey and DocketStem they were made for
};

}  // namespace korva
