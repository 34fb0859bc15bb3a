#include "store/Redline.h"

#include <algorithm>
#include <utility>

#include <dtl/dtl.hpp>

#include "platform/Errors.h"
#include "platform/Prompter.h"
#include "store/Sheets.h"

namespace korva {

namespace {

using TextLines = std::vector<std::string>;

// One element of an edit script: the index (0-based) in the older and in the newer sequence, -1
// where the element is not in that sequence.
struct Edit {
  long long older = -1;
  long long newer = -1;
};

// The shortest edit script from a to b (libdtl), with the deletions of every stretch of changes
// before its additions, so that an old word is read before the word that replaces it.
template <class Seq>
std::vector<Edit> EditScript(const Seq& a, const Seq& b) {
  dtl::Diff<typename Seq::value_type, Seq> diff(a, b);
  diff.onHuge();
  diff.compose();
  std::vector<Edit> script;
  std::vector<Edit> added;
  for (const auto& [elem, info] : diff.getSes().getSequence()) {
    if (info.type == dtl::SES_ADD) {
      added.push_back({-1, info.afterIdx - 1});
      continue;
    }
    if (info.type == dtl::SES_COMMON) {
      script.insert(script.end(), added.begin(), added.end());
      added.clear();
      script.push_back({info.beforeIdx - 1, info.afterIdx - 1});
    } else {
      script.push_back({info.beforeIdx - 1, -1});
    }
  }
  script.insert(script.end(), added.begin(), added.end());
  return script;
}

std::string WithoutTrailingBlanks(const std::string& s) {
  const size_t end = s.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : s.substr(0, end + 1);
}

struct Word {
  std::string text;
  int column = 0;
  int line = 0;  // index of the line in its block
};

// The words of a line with their columns; a line without words gives one empty word, so that it
// keeps its place in a changed block.
void AddWords(const std::string& line, int lineIndex, std::vector<Word>& words) {
  const size_t before = words.size();
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ' || line[i] == '\t') {
      ++i;
      continue;
    }
    const size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    words.push_back({line.substr(start, i - start), static_cast<int>(start), lineIndex});
  }
  if (words.size() == before) words.push_back({std::string(), 0, lineIndex});
}

TRedlineLine AllOf(const std::string& line, RedlineKind kind) {
  std::vector<Word> words;
  AddWords(line, 0, words);
  TRedlineLine out;
  for (auto& w : words)
    if (!w.text.empty()) out.runs.push_back({kind, std::move(w.text), w.column});
  return out;
}

// The marked lines of a block of changed lines: the words of the whole block compared, each word
// going to the output line of the older and newer line it comes from. An output line goes on
// while its words come from one older line and one newer line (a kept word ties the two); a word
// from another line starts the next output line.
void MarkBlock(const TextLines& older, const TextLines& newer, std::vector<TRedlineLine>& out) {
  if (newer.empty()) {
    for (const auto& l : older) out.push_back(AllOf(l, RedlineKind::Deleted));
    return;
  }
  if (older.empty()) {
    for (const auto& l : newer) out.push_back(AllOf(l, RedlineKind::Added));
    return;
  }
  std::vector<Word> a, b;
  for (size_t i = 0; i < older.size(); ++i) AddWords(older[i], static_cast<int>(i), a);
  for (size_t j = 0; j < newer.size(); ++j) AddWords(newer[j], static_cast<int>(j), b);
  TextLines ta, tb;
  for (const auto& w : a) ta.push_back(w.text);
  for (const auto& w : b) tb.push_back(w.text);

  int curOlder = -1;  // the older line of the output line in progress, -1: none yet
  int curNewer = -1;  // its newer line
  bool open = false;
  auto add = [&](const Word& w, RedlineKind kind, int lineOlder, int lineNewer) {
    const bool fits = open && (lineOlder < 0 || curOlder < 0 || curOlder == lineOlder) &&
                      (lineNewer < 0 || curNewer < 0 || curNewer == lineNewer);
    if (!fits) {
      out.emplace_back();
      open = true;
      curOlder = -1;
      curNewer = -1;
    }
    if (lineOlder >= 0) curOlder = lineOlder;
    if (lineNewer >= 0) curNewer = lineNewer;
    if (!w.text.empty()) out.back().runs.push_back({kind, w.text, w.column});
  };

  // A stretch of changed words between kept ones, grouped by the line each word comes from: the
  // groups of the lines in progress go on those lines, then the older and newer lines of the
  // stretch alternate, so that the n-th changed older line and the n-th changed newer line share
  // an output line, as a rewritten line is read.
  std::vector<std::vector<const Word*>> deleted, added;
  auto flushStretch = [&] {
    size_t d = 0, n = 0;
    auto put = [&](std::vector<std::vector<const Word*>>& groups, size_t& i, RedlineKind kind) {
      for (const Word* w : groups[i]) add(*w, kind, kind == RedlineKind::Deleted ? w->line : -1,
                                          kind == RedlineKind::Added ? w->line : -1);
      ++i;
    };
    if (d < deleted.size() && deleted[d].front()->line == curOlder) put(deleted, d, RedlineKind::Deleted);
    if (n < added.size() && added[n].front()->line == curNewer) put(added, n, RedlineKind::Added);
    while (d < deleted.size() || n < added.size()) {
      if (d < deleted.size()) put(deleted, d, RedlineKind::Deleted);
      if (n < added.size()) put(added, n, RedlineKind::Added);
    }
    deleted.clear();
    added.clear();
  };
  auto group = [](std::vector<std::vector<const Word*>>& groups, const Word& w) {
    if (groups.empty() || groups.back().front()->line != w.line) groups.emplace_back();
    groups.back().push_back(&w);
  };
  for (const Edit& e : EditScript(ta, tb)) {
    if (e.older >= 0 && e.newer >= 0) {
      flushStretch();
      const Word& w = b[static_cast<size_t>(e.newer)];
      add(w, RedlineKind::Kept, a[static_cast<size_t>(e.older)].line, w.line);
    } else if (e.older >= 0) {
      group(deleted, a[static_cast<size_t>(e.older)]);
    } else {
      group(added, b[static_cast<size_t>(e.newer)]);
    }
  }
  flushStretch();
}

// Consecutive deleted words, and consecutive added words, become one run with the blanks that stood
// between them: all words of such a run come from one line of their text (MarkBlock keeps each
// output line to one older and one newer line), so the run reads as that stretch of the line.
void JoinRuns(TRedlineLine& line) {
  std::vector<TRedlineRun> joined;
  for (TRedlineRun& run : line.runs) {
    if (!joined.empty() && run.kind != RedlineKind::Kept && joined.back().kind == run.kind) {
      TRedlineRun& last = joined.back();
      const int end = last.column + static_cast<int>(last.text.size());
      last.text += std::string(static_cast<size_t>(std::max(1, run.column - end)), ' ') + run.text;
      continue;
    }
    joined.push_back(std::move(run));
  }
  line.runs = std::move(joined);
}

}  // namespace

bool TRedlineLine::Changed() const {
  return std::any_of(runs.begin(), runs.end(),
                     [](const TRedlineRun& r) { return r.kind != RedlineKind::Kept; });
}

TRedline TRedline::Compare(const std::vector<std::string>& olderText,
                           const std::vector<std::string>& newerText) {
  TextLines older, newer;
  for (const auto& l : olderText) older.push_back(WithoutTrailingBlanks(l));
  for (const auto& l : newerText) newer.push_back(WithoutTrailingBlanks(l));

  TRedline redline;
  TextLines blockOlder, blockNewer;
  auto flush = [&] {
    MarkBlock(blockOlder, blockNewer, redline.lines_);
    blockOlder.clear();
    blockNewer.clear();
  };
  for (const Edit& e : EditScript(older, newer)) {
    if (e.older >= 0 && e.newer >= 0) {
      flush();
      redline.lines_.push_back(AllOf(newer[static_cast<size_t>(e.newer)], RedlineKind::Kept));
    } else if (e.older >= 0) {
      blockOlder.push_back(older[static_cast<size_t>(e.older)]);
    } else {
      blockNewer.push_back(newer[static_cast<size_t>(e.newer)]);
    }
  }
  flush();
  for (TRedlineLine& line : redline.lines_) JoinRuns(line);
  return redline;
}

bool TRedline::Changed() const {
  return std::any_of(lines_.begin(), lines_.end(), [](const TRedlineLine& l) { return l.Changed(); });
}

std::vector<TPlacedRun> TRedline::Place(const TRedlineLine& line, int openDeleted, int closeDeleted,
                                        int openAdded, int closeAdded) {
  std::vector<TPlacedRun> placed;
  int cursor = 0;  // first column after the runs placed so far
  for (const TRedlineRun& run : line.runs) {
    int open = 0;
    int close = 0;
    if (run.kind == RedlineKind::Deleted) open = openDeleted, close = closeDeleted;
    if (run.kind == RedlineKind::Added) open = openAdded, close = closeAdded;
    const int earliest = placed.empty() ? 0 : cursor + 1;
    const int column = std::max(run.column - open, earliest);
    placed.push_back({&run, column});
    cursor = column + open + static_cast<int>(run.text.size()) + close;
  }
  return placed;
}

void TRedline::DrawLine(Canvas& canvas, size_t i, int x, int y, int charWidth) const {
  const Font base = canvas.font;
  for (const TPlacedRun& p : Place(lines_.at(i))) {
    Font f = base;
    if (p.run->kind == RedlineKind::Deleted) {
      f.style = static_cast<uint8_t>(f.style | kFontStrikeOut);
      f.color = colors::kRed;
    } else if (p.run->kind == RedlineKind::Added) {
      f.style = static_cast<uint8_t>(f.style | kFontUnderline);
      f.color = colors::kBlue;
    }
    canvas.font = f;
    canvas.TextOut(x + p.column * charWidth, y, p.run->text);
  }
  canvas.font = base;
}

std::vector<std::string> TRedline::MarkedText() const {
  std::vector<std::string> text;
  for (const TRedlineLine& line : lines_) {
    std::string out;
    for (const TPlacedRun& p : Place(line, 2, 2, 2, 2)) {
      out.resize(static_cast<size_t>(p.column), ' ');
      switch (p.run->kind) {
        case RedlineKind::Kept: out += p.run->text; break;
        case RedlineKind::Deleted: out += "[-" + p.run->text + "-]"; break;
        case RedlineKind::Added: out += "{+" + p.run->text + "+}"; break;
      }
    }
    text.push_back(std::move(out));
  }
  return text;
}

bool RedlineOfSheets(TSheet& older, TSheet& newer, TDataBuffer* reader, Prompter& prompter,
                     TRedline& redline, std::string& caption) {
  std::vector<std::string> olderText, newerText;
  if (!older.ReadText(olderText, reader, prompter) || !newer.ReadText(newerText, reader, prompter)) return false;
  if (olderText.empty() || newerText.empty()) return false;
  caption = kRedlinePrefix + newerText.front() + kRedlineAgainst + olderText.front();
  redline = TRedline::Compare(olderText, newerText);
  return true;
}

bool RedlineOfSheetsOrSay(TSheet& older, TSheet& newer, TDataBuffer* reader, Prompter& prompter,
                          TRedline& redline, std::string& caption) {
  try {
    return RedlineOfSheets(older, newer, reader, prompter, redline, caption);
  } catch (const EKorvaError& e) {  // damaged text
    prompter.Message(e.what());
  } catch (const EInOutError& e) {
    prompter.Message(e.what());
  }
  return false;
}

}  // namespace korva
