// Searcher: the word rules of the text search, shared by the viewer's sheet-by-sheet search and
// the search over a whole store, so that both find exactly the same lines.
//
// A phrase is cut into words at every blank. The first word must stand whole in a line (no letter
// or digit right before or after it); every following word is a plain prefix of what follows,
// after any number of blanks and at most one line end. Matching ignores the case of a-z.
//
// TSearchPage walks one sheet's lines with a reading position: LineIndex is the next line to read
// into Remainder, the not yet examined, upper-case rest of the line read last.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korva {

class TSheet;

// The phrase cut into words.
class TSearchPhrase {
 public:
  // The text with its blanks at both ends removed, upper-cased, cut at every single blank (two
  // blanks in a row give an empty word); MultiWord when a blank was found.
  explicit TSearchPhrase(std::string_view text);

  std::vector<std::string> Words;  // upper case, in order
  bool MultiWord = false;          // the phrase has more than one word

  // One term that every sheet holding the phrase must contain, for a word index over runs of
  // letters and digits (the text's other characters separate them): the run, upper case, and
  // whether a word of the sheet only needs to begin with it. In a sheet that holds the phrase the
  // terms are consecutive runs of its text, in this order.
  struct Term {
    std::string text;
    bool prefix = false;
  };
  // The terms the phrase implies. Empty when it implies none (no letter or digit in the words
  // that are sure to begin at a run's start): then every sheet is a candidate.
  std::vector<Term> Terms() const;
};

// One word looked for in a text whatever the case of its a-z: In(text) is
// UpperAscii(text).find(word) != npos, without the copy.
struct TFoldedWord {
  explicit TFoldedWord(const std::string& upperWord);
  bool In(std::string_view text) const;
  std::string word;  // upper case
};

class TSearchPage {
 public:
  // Copies the lines; LineIndex 0, Remainder empty.
  explicit TSearchPage(std::vector<std::string> lines);

  // The first occurrence of phrase from the top of the page. The phrase must outlive the page's
  // further FindNext calls.
  bool FindPhrase(const TSearchPhrase& phrase);
  // The next occurrence after the last one found.
  bool FindNext();
  // The index of the line on which the last occurrence found begins (-1 before one was found).
  int CurrentLine() const { return currentLine_; }

  // Every line index (ascending, each once) on which an occurrence of phrase begins.
  static std::vector<int> MatchingLines(const std::vector<std::string>& lines, const TSearchPhrase& phrase);
  // The same over lines that are views (into a reader's window): no line is copied unless the
  // first word stands in it.
  static std::vector<int> MatchingLines(const std::vector<std::string_view>& lines, const TSearchPhrase& phrase);

  int LineIndex() const { return lineIndex_; }
  const std::string& Remainder() const { return remainder_; }

 private:
  void Refill();
  bool MatchFirstWord();
  bool FindFirstWord();
  bool MatchWordAt(size_t k);
  bool FindLoop();

  struct View {};
  TSearchPage(const std::vector<std::string>& lines, View) : lines_(lines) {}
  TSearchPage(const std::vector<std::string_view>& views, View) : lines_(own_), views_(&views) {}
  std::string_view Line(size_t i) const { return views_ ? (*views_)[i] : std::string_view(lines_[i]); }
  size_t LineCount() const { return views_ ? views_->size() : lines_.size(); }
  template <class TLine>
  static std::vector<int> Matching(const std::vector<TLine>& lines, const TSearchPhrase& phrase);

  std::vector<std::string> own_;           // the page lines, when the page holds a copy
  const std::vector<std::string>& lines_;  // the page lines
  const std::vector<std::string_view>* views_ = nullptr;  // instead of lines_, when given views
  const TFoldedWord* first_ = nullptr;         // the phrase's first word, when the page has it
  std::string saved_;                      // remainder_ after the first word, while words are checked
  int lineIndex_ = 0;                      // next line to read into remainder_
  std::string remainder_;                  // upper-case rest of the line read last
  const TSearchPhrase* phrase_ = nullptr;  // not owned
  int currentLine_ = -1;                   // line on which the last occurrence begins
};

// The lines a search looks at, from the lines ReadText gives (title first): as the viewer shows
// them under its caption. The title line leaves the list; on a revision (RevNo above 0) the new
// first line gets "Superseding: " in front.
void SearchLinesOf(std::vector<std::string>& lines, bool revision);
inline constexpr const char* kSupersedingPrefix = "Superseding: ";

// The line rules' upper case (a-z only) and blank test (any character up to the space).
std::string UpperAscii(std::string_view s);
bool IsWordChar(char c);  // A-Z, a-z, 0-9

}  // namespace korva
