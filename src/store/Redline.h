// The marked ("redline") comparison of a sheet's text with the text of the sheet it replaced: the
// lines of the older and the newer text are aligned (longest common subsequence of lines), and in
// each block of lines that differ the words are compared (longest common subsequence of words over
// the whole block), so that a changed rate shows as one deleted and one added word on its line.
// Both comparisons are libdtl's.
//
// The result is a model any output can draw: lines of runs, each run a kept word, or a stretch of
// deleted or of added words (with the blanks between them as they stood), with the column it stands at in its own text (the
// newer one for kept and added words, the older one for deleted words). Placing the runs of a line
// (Place) keeps those columns wherever the line so far leaves room, so fixed-pitch columns of the
// sheet stay in their columns; a word that cannot stand at its column follows the one before it
// after one space.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Canvas.h"

namespace korva {

class TSheet;
class TDataBuffer;
class Prompter;

enum class RedlineKind : uint8_t { Kept, Deleted, Added };

struct TRedlineRun {
  RedlineKind kind = RedlineKind::Kept;
  std::string text;  // the word; a deleted or added stretch keeps the blanks between its words
  int column = 0;    // its column in its own text's line (0-based)
};

struct TRedlineLine {
  std::vector<TRedlineRun> runs;  // in reading order; none for an empty line
  bool Changed() const;           // some run is deleted or added
};

// A run placed on an output line.
struct TPlacedRun {
  const TRedlineRun* run;  // the run (owned by the line placed)
  int column;              // its output column
};

class TRedline {
 public:
  // Compares older with newer (text lines, trailing blanks not counted).
  static TRedline Compare(const std::vector<std::string>& older, const std::vector<std::string>& newer);

  const std::vector<TRedlineLine>& Lines() const { return lines_; }
  // Whether the texts differ at all.
  bool Changed() const;

  // The output columns of a line's runs. A deleted run is drawn with openDeleted characters before
  // its word and closeDeleted after it, an added one with openAdded and closeAdded (0 for
  // drawing with strike-out and underline, the marker widths for text output).
  static std::vector<TPlacedRun> Place(const TRedlineLine& line, int openDeleted = 0,
                                       int closeDeleted = 0, int openAdded = 0, int closeAdded = 0);
  // Draws line i on canvas with its top-left corner at (x, y), character cell charWidth pixels
  // wide, in the canvas's font: each run at x + its placed column * charWidth, kept words in the
  // font's colour, deleted ones struck through in red, added ones underlined in blue. The
  // canvas's font is as it was afterwards. This is the body of a marked tariff page; the page's
  // heading, footer and line spacing are the printer's.
  void DrawLine(Canvas& canvas, size_t i, int x, int y, int charWidth) const;

  // The text form: one line per model line, each deleted run as "[-words-]", each added one as
  // "{+words+}", placed by Place with those markers' widths.
  std::vector<std::string> MarkedText() const;

 private:
  std::vector<TRedlineLine> lines_;  // the marked lines, in reading order
};

// The caption of a redline window: "Redline: ", the newer sheet's title, " against ", the older
// sheet's title.
inline constexpr char kRedlinePrefix[] = "Redline: ";
inline constexpr char kRedlineAgainst[] = " against ";

// The redline of newer's text against older's, both read through reader (ReadText, title line
// first), and its caption. False when a text cannot be read (ReadText has said why); EUnzipError
// passes to the caller.
bool RedlineOfSheets(TSheet& older, TSheet& newer, TDataBuffer* reader, Prompter& prompter,
                     TRedline& redline, std::string& caption);
// RedlineOfSheets for a window: a text that cannot be read for damage or a failed read
// (EKorvaError, EInOutError) is said through prompter too, and the answer is false.
bool RedlineOfSheetsOrSay(TSheet& older, TSheet& newer, TDataBuffer* reader, Prompter& prompter,
                          TRedline& redline, std::string& caption);

}  // namespace korva
