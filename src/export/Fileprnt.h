// The text and delimited writers of tariff sheets, and the output files that they and the HTML
// site writer (HtmlSite.h) open.
//
// FilePrintThing writes sheets as plain text, one ".PRN" file per company named after its company
// code, each sheet as a short heading, its text lines and a form feed. The delimited line is one
// line of quoted, comma-separated fields per sheet, written by a Database run.
//
// Every file is a text file whose lines end with CR LF, in Windows-1252 as the store holds it.
//
// Output files and the "Add to existing file" rule (OutputFiles): a file that does not exist is
// created; one that exists is replaced when the shell's ReplaceExisting is set, appended to when
// AddToExisting is set, and otherwise the user is asked "Add to existing file" (Yes appends, No
// replaces, Cancel leaves the file unopened: the next write to it fails with an I/O error). A file
// the writer has itself opened earlier in the same run is always appended to, without a question
// and whatever the flags, so that a company met twice (two companies of one code that are not
// next to each other) neither wipes its own first part nor stops the run on a question.
//
// File names made from company codes are one safe path component (SafeFileName): separators, ':',
// '.' and control characters become '_', so no code reaches outside the output directory; a blank
// code gives the visible stem "_blank_" (CompanyFileStem).
#pragma once

#include <cstdint>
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
class SheetSelection;
class TExplodedChunks;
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

// ---- Text blocks --------------------------------------------------------------------------------

// The text block of a sheet as the writers use it: the sheet's lines read through reader, the
// first in title form ("Title Page" when empty), the end-of-sheet line emptied and trailing empty
// lines dropped. False, with lines empty, when the text cannot be positioned (the reader has
// shown "File seek failed for this sheet"). EUnzipError passes to the caller.
bool ReadSheetLines(TSheet& sheet, TDataBuffer* reader, Prompter& prompter,
                    std::vector<std::string>& lines);

// The second line of a text block, which names the sheet it supersedes; "" when there is none or
// it is blank.
std::string SupersedingLine(const std::vector<std::string>& lines);

// The plain form of a text block: title + " :  " + status name; "Superseding: " + the second line
// when it is not blank, else an empty line; the third to the last line as stored; a form feed.
std::vector<std::string> PlainTextBlock(const std::vector<std::string>& lines, uint8_t status);

// ---- OutputFiles: the files a writer opens in its output directory ------------------------------

// The stand-in stem of the files of a company whose code is blank (spaces or NUL bytes in the
// store): "" would give ".PRN" and ".HTM", names this system hides from a directory listing.
constexpr const char* kBlankCodeStem = "_blank_";

// The stem of a company's output files: its code as one safe file name (SafeFileName), or
// kBlankCodeStem when the code is empty or only blanks.
std::string CompanyFileStem(const std::string& code);


// The files one writer opens in its output directory by the "Add to existing file" rule (see the
// file comment), remembering for the run which files it opened. The .PRN writer and the HTML
// writer each hold one.
class OutputFiles {
 public:
  // Files in outputDirectory (a path text without trailing backslash; "" names files as they
  // stand). window, when given, is the sheet list window, which shows the path of each file
  // being opened. Nothing is opened yet.
  OutputFiles(AppContext& ctx, std::string outputDirectory, TSheetListPort* window);
  ~OutputFiles();
  OutputFiles(const OutputFiles&) = delete;
  OutputFiles& operator=(const OutputFiles&) = delete;

  // Closes file when open, then opens the file name in the output directory into it by the "Add
  // to existing file" rule (file is left empty after Cancel). LastAnswer takes the question's
  // answer when asked. EInOutError when the file cannot be created or opened.
  void Open(std::unique_ptr<TextFileWriter>& file, const std::string& name);

  // The path text of name in the output directory.
  std::string PathOf(const std::string& name) const;
  const std::string& Directory() const { return outputDirectory_; }
  // The paths of the files opened so far, in order (each once).
  const std::vector<std::string>& FilesWritten() const { return filesWritten_; }
  // The last answer to "Add to existing file"; None before the first question.
  Answer LastAnswer() const { return lastAnswer_; }

 private:
  // Whether the file name (whose path is path) exists in the output directory.
  bool Exists(const std::string& name, const std::string& path);
  // Whether name is one plain component inside a named output directory.
  bool PlainName(const std::string& name) const;

  AppContext& ctx_;              // files, prompter, shell flags
  TSheetListPort* window_;       // the sheet list window, or none
  std::string outputDirectory_;  // where the files go
  Answer lastAnswer_ = Answer::None;       // the last answer to "Add to existing file"
  std::vector<std::string> filesWritten_;  // paths opened so far
  std::set<std::string> opened_;           // upper-cased paths opened so far
  std::optional<std::string> outputNative_;  // the output directory's native path, once resolved
  bool listed_ = false;            // present_ holds the output directory's files
  std::set<std::string> present_;  // upper-cased names of the files in the output directory
};

// Writes line to a file a writer opened, or raises EInOutError (file not open) naming path when
// file is empty (left unopened by Cancel, or closed).
void WriteTo(std::unique_ptr<TextFileWriter>& file, const std::string& path, const std::string& line);
// Closes file when open (errors raise EInOutError) and empties it.
void CloseFile(std::unique_ptr<TextFileWriter>& file);

// ---- FilePrintThing: the .PRN writer ------------------------------------------------------------

class FilePrintThing {
 public:
  // A writer of sheets of store into outputDirectory (a path text without trailing backslash).
  // window, when given, is the sheet list window, which shows the file being written and the
  // caption, and whose TextIDType label is hidden while the writer lives. Nothing is opened yet.
  FilePrintThing(AppContext& ctx, TFileCluster& store, std::string outputDirectory,
                 TSheetListPort* window = nullptr);
  ~FilePrintThing();
  FilePrintThing(const FilePrintThing&) = delete;
  FilePrintThing& operator=(const FilePrintThing&) = delete;

  // Writes one sheet: a new file CODE.PRN when its company code differs from the open file's
  // (the first line of the file is the sheet's DisplayName), then its plain text block. A sheet
  // whose text cannot be positioned writes nothing. I/O errors (also writing to a file left
  // unopened by Cancel) raise EInOutError; EUnzipError passes on.
  void PrintSheet(const SheetPtr& sheet);
  // Closes the open file (writing what is buffered: I/O errors raise EInOutError) and shows the
  // TextIDType label again. Call it once at the end; the destructor closes quietly otherwise.
  void Finish();

  // The files the writer opens (the output directory, the files written so far).
  const OutputFiles& Files() const { return files_; }

 private:
  // Closes the open file, opens the open company's CODE.PRN, writes the caption as its first line.
  void NewFile();

  AppContext& ctx_;           // prompter
  TFileCluster& store_;       // the store whose sheet text is read; not owned
  TSheetListPort* window_;    // the sheet list window, or none
  OutputFiles files_;         // the output directory's files
  std::string currentKey_;      // company code of the open file
  std::string currentCaption_;  // DisplayName of the first sheet written to the open file
  bool fileOpen_ = false;       // the output file is open
  std::unique_ptr<TextFileWriter> outFile_;  // the output file; empty when not open
  std::string outPath_;                      // its path
};

// The whole print-to-file of a list of sheets: opens the store's text file, writes every sheet
// with a FilePrintThing (the window's counter shows "N Sheets printed"), finishes the files.
// Answers the number of sheets handed to the writer. Errors pass on after the files are closed.
int PrintSheetsToFile(AppContext& ctx, TFileCluster& store, const std::string& outputDirectory,
                      const std::vector<SheetPtr>& sheets, TSheetListPort* window = nullptr);

// ---- The delimited line of a Database run -------------------------------------------------------

// Appends field to out as one quoted field of a delimited line: in double quotes, every double
// quote inside it doubled (the standard comma-separated form), so no text a field carries (a
// company name holding `","`) can end it early or make extra fields.
void AppendQuotedField(std::string& out, std::string_view field);

// One sheet's delimited line without its line end: company name (volume line characters 1-46),
// volume designation (characters 47-61 up to a ":", trimmed), update date, sheet number (8
// characters), sheet type (unquoted), list line, refund Y/N, filing date, status name, the docket
// record's effective and order dates, and the docket without leading blanks and zeros. Dates in
// the short date format, "Not supplied" for none, "00/00/19**" when impossible. Every field but
// the sheet type is quoted by AppendQuotedField.
std::string DelimitedLine(const std::string& volumeLine, const std::string& listLine,
                          const TSheet& sheet, const Intl& intl);
// The sheet list's step of a Database run: clears the window, sets the plain style, lists the
// loaded header list, then writes every listed sheet's delimited line to file.
void LoadAndExport(TSheetListPort& window, THdrList& list, const std::string& volumeLine,
                   TextFileWriter& file, const Intl& intl);
// The per-volume step of a Database run: builds and loads the volume's header list (through the
// selectors) and, when it holds a sheet, LoadAndExport. A full sheet list ends the volume
// quietly. REQUIRES: volume is the current volume of its store.
void ExportVolume(AppContext& ctx, TSheetListPort& window, const std::string& volumeLine,
                  TextFileWriter& file, const std::shared_ptr<PrimeObject>& volume);

// ---- Chunks exploded ahead of a Database run -----------------------------------------------------

// The chunks a Database run over volumes (in this order) asks for as it reads its titles: for
// each volume the chunks of its sheets that pass the selection's sheet tests, each once, in text
// order. A volume whose chain cannot be read, or whose sheets the selection cannot test, asks for
// none. REQUIRES: the store's HDR file is open.
std::vector<int64_t> TitleChunksOf(TFileCluster& store,
                                   const std::vector<std::shared_ptr<PrimeObject>>& volumes,
                                   const SheetSelection& selection);

// Worker threads (ChunkExploder) exploding the chunks of a Database run ahead of its title
// reading, for a compressed store with more than one worker thread (TFileCluster::
// WorkerThreadCount, at most 4) and a run that reads more than a few chunks; otherwise nothing.
// The store reads through them until this is destroyed. What the run writes is the same either
// way: a chunk the workers do not hand over is read and exploded by the store's reader.
class TExplodeAhead {
 public:
  TExplodeAhead(TFileCluster& store, const std::vector<std::shared_ptr<PrimeObject>>& volumes,
                const SheetSelection& selection);
  ~TExplodeAhead();
  TExplodeAhead(const TExplodeAhead&) = delete;
  TExplodeAhead& operator=(const TExplodeAhead&) = delete;
  // Whether workers run.
  bool Running() const { return exploder_ != nullptr; }

 private:
  TFileCluster& store_;
  std::unique_ptr<TExplodedChunks> exploder_;
};

}  // namespace korva
