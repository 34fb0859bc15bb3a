#include "store/Searcher.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace korva {

namespace {

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string_view TrimBlanks(std::string_view s) {
  size_t b = 0;
  size_t e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

}  // namespace

bool IsWordChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

namespace {
// to := s upper-cased, reusing to's storage.
void AssignUpper(std::string& to, std::string_view s) {
  to.assign(s.data(), s.size());
  for (char& c : to)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}
}  // namespace

std::string UpperAscii(std::string_view s) {
  std::string out;
  AssignUpper(out, s);
  return out;
}

// ---- TFoldedWord ----------------------------------------------------------------------------

namespace {
inline uint8_t Fold(uint8_t c) { return c >= 'a' && c <= 'z' ? uint8_t(c - ('a' - 'A')) : c; }
}  // namespace

TFoldedWord::TFoldedWord(const std::string& upperWord) : word(upperWord) {}

bool TFoldedWord::In(std::string_view text) const {
  const size_t n = word.size();
  if (n == 0) return true;
  if (text.size() < n) return false;
  const auto* p = reinterpret_cast<const uint8_t*>(text.data());
  const auto* w = reinterpret_cast<const uint8_t*>(word.data());
  auto matchesAt = [&](size_t at) {
    for (size_t k = 0; k < n; ++k)
      if (Fold(p[at + k]) != w[k]) return false;
    return true;
  };
  const size_t places = text.size() - n + 1;  // where the word may begin
  size_t at = 0;
#if defined(__SSE2__)
  // Sixteen places at a time: those whose first and last bytes equal the word's, with the 0x20
  // bit set in both (which makes a-z and A-Z alike, and lets through at worst a place that the
  // byte-wise check then turns down), are checked byte by byte.
  const __m128i bit = _mm_set1_epi8(0x20);
  const __m128i firstByte = _mm_set1_epi8(static_cast<char>(w[0] | 0x20));
  const __m128i lastByte = _mm_set1_epi8(static_cast<char>(w[n - 1] | 0x20));
  for (; at + 16 <= places; at += 16) {
    const __m128i a = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at)), bit);
    const __m128i b = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at + n - 1)), bit);
    unsigned mask = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, firstByte), _mm_cmpeq_epi8(b, lastByte))));
    while (mask != 0) {
      if (matchesAt(at + static_cast<size_t>(__builtin_ctz(mask)))) return true;
      mask &= mask - 1;
    }
  }
#endif
  for (; at < places; ++at)
    if (matchesAt(at)) return true;
  return false;
}

// ---- TSearchPhrase --------------------------------------------------------------------------

TSearchPhrase::TSearchPhrase(std::string_view text) {
  const std::string upper = UpperAscii(TrimBlanks(text));
  if (upper.empty()) return;
  size_t start = 0;
  for (;;) {
    const size_t blank = upper.find(' ', start);
    if (blank == std::string::npos) {
      Words.push_back(upper.substr(start));
      break;
    }
    MultiWord = true;
    Words.push_back(upper.substr(start, blank - start));
    start = blank + 1;
  }
}

std::vector<TSearchPhrase::Term> TSearchPhrase::Terms() const {
  // The first word stands whole, so each of its runs of letters and digits is a whole run of the
  // text, and what follows it begins a new run. A following word is only a prefix: its last run
  // may go on in the text, and when the word before it ended in a letter or digit that continued
  // a run (a prefix), its own first run may be the rest of that run.
  std::vector<Term> terms;
  bool atRunStart = true;  // the text after the words matched so far begins a new run
  for (size_t k = 0; k < Words.size(); ++k) {
    const std::string& w = Words[k];
    if (w.empty()) continue;
    size_t i = 0;
    while (i < w.size()) {
      if (!IsWordChar(w[i])) {
        ++i;
        continue;
      }
      size_t j = i;
      while (j < w.size() && IsWordChar(w[j])) ++j;
      const bool first = i == 0;
      const bool last = j == w.size();
      if (!(first && !atRunStart)) terms.push_back({w.substr(i, j - i), k > 0 && last});
      i = j;
    }
    atRunStart = k == 0 || !IsWordChar(w.back());
  }
  return terms;
}

// ---- TSearchPage ----------------------------------------------------------------------------

TSearchPage::TSearchPage(std::vector<std::string> lines) : own_(std::move(lines)), lines_(own_) {}

void TSearchPage::Refill() {
  size_t b = 0;
  size_t e = remainder_.size();
  while (b < e && IsBlank(remainder_[b])) ++b;
  while (e > b && IsBlank(remainder_[e - 1])) --e;
  if (e < remainder_.size()) remainder_.erase(e);
  if (b > 0) remainder_.erase(0, b);
  if (!remainder_.empty()) return;
  if (lineIndex_ < static_cast<int>(LineCount())) {
    AssignUpper(remainder_, TrimBlanks(Line(static_cast<size_t>(lineIndex_))));
    ++lineIndex_;
  }
}

bool TSearchPage::MatchFirstWord() {
  // Every occurrence of the word in the remainder is examined, not only the first: "RATE" stands
  // whole in "CORPORATE RATE" at its second occurrence.
  const std::string& w = phrase_->Words.front();
  if (w.empty()) return false;
  size_t from = 0;
  for (;;) {
    const size_t at = remainder_.find(w, from);
    if (at == std::string::npos) return false;
    const size_t after = at + w.size();
    const bool wholeBefore = at == 0 || !IsWordChar(remainder_[at - 1]);
    const bool wholeAfter = after >= remainder_.size() || !IsWordChar(remainder_[after]);
    if (wholeBefore && wholeAfter) {
      remainder_.erase(0, after);
      return true;
    }
    from = at + 1;
  }
}

bool TSearchPage::FindFirstWord() {
  if (MatchFirstWord()) {
    currentLine_ = lineIndex_ - 1;
    Refill();
    return true;
  }
  for (int b = lineIndex_; b < static_cast<int>(LineCount()); ++b) {
    // A line without the word anywhere is passed over without being upper-cased.
    if (first_ && !first_->In(Line(static_cast<size_t>(b)))) continue;
    lineIndex_ = b + 1;
    AssignUpper(remainder_, Line(static_cast<size_t>(b)));
    if (MatchFirstWord()) {
      currentLine_ = b;
      Refill();
      return true;
    }
  }
  lineIndex_ = static_cast<int>(LineCount());
  remainder_.clear();
  return false;
}

bool TSearchPage::MatchWordAt(size_t k) {
  const std::string& w = phrase_->Words[k];
  if (remainder_.compare(0, w.size(), w) != 0) return false;
  remainder_.erase(0, w.size());
  Refill();
  return true;
}

bool TSearchPage::FindLoop() {
  while (FindFirstWord()) {
    // Where the search goes on when this occurrence does not count: right after its first word,
    // so that the words the failed check consumed are examined again.
    const int line = currentLine_;
    const int index = lineIndex_;
    saved_.assign(remainder_);
    size_t k = 1;
    while (k < phrase_->Words.size() && MatchWordAt(k)) ++k;
    if (k == phrase_->Words.size()) {
      currentLine_ = line;
      return true;
    }
    lineIndex_ = index;
    remainder_.swap(saved_);
  }
  return false;
}

bool TSearchPage::FindPhrase(const TSearchPhrase& phrase) {
  phrase_ = &phrase;
  currentLine_ = -1;
  if (phrase.Words.empty()) return false;
  lineIndex_ = 0;
  remainder_.clear();
  return FindLoop();
}

bool TSearchPage::FindNext() {
  if (!phrase_ || phrase_->Words.empty()) return false;
  return FindLoop();
}

std::vector<int> TSearchPage::MatchingLines(const std::vector<std::string>& lines, const TSearchPhrase& phrase) {
  return Matching(lines, phrase);
}

std::vector<int> TSearchPage::MatchingLines(const std::vector<std::string_view>& lines, const TSearchPhrase& phrase) {
  return Matching(lines, phrase);
}

template <class TLine>
std::vector<int> TSearchPage::Matching(const std::vector<TLine>& lines, const TSearchPhrase& phrase) {
  std::vector<int> found;
  if (phrase.Words.empty()) return found;
  // Most sheets hold no occurrence of the first word at all: a quick look saves the page.
  const TFoldedWord first(phrase.Words.front());
  if (std::none_of(lines.begin(), lines.end(), [&first](const TLine& line) { return first.In(line); }))
    return found;
  TSearchPage page(lines, View{});
  page.first_ = &first;
  for (bool hit = page.FindPhrase(phrase); hit; hit = page.FindNext())
    if (found.empty() || found.back() != page.CurrentLine()) found.push_back(page.CurrentLine());
  return found;
}

void SearchLinesOf(std::vector<std::string>& lines, bool revision) {
  if (lines.empty()) return;
  lines.erase(lines.begin());
  if (revision && !lines.empty()) lines.front() = kSupersedingPrefix + lines.front();
}

}  // namespace korva
