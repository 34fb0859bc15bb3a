// The word rules of the text search: which lines a phrase finds.
#include "store/Searcher.h"

#include <gtest/gtest.h>

namespace korva {
namespace {

struct PhraseCase {
  const char* phrase;
  std::vector<std::string> lines;
  std::vector<int> expected;  // the lines on which an occurrence begins
};

class PhraseTable : public ::testing::TestWithParam<PhraseCase> {};

TEST_P(PhraseTable, FindsTheLinesWhereThePhraseBegins) {
  const PhraseCase& c = GetParam();
  EXPECT_EQ(TSearchPage::MatchingLines(c.lines, TSearchPhrase(c.phrase)), c.expected) << c.phrase;
}

INSTANTIATE_TEST_SUITE_P(
    Searcher, PhraseTable,
    ::testing::Values(
        // The first word whole, in any case; every occurrence in a line is examined.
        PhraseCase{"rate", {"RATE SCHEDULE", "CORPORATE", "Rate", "RATES", "CORPORATE RATE", "CORPORATERATE"}, {0, 2, 4}},
        PhraseCase{" Rate ", {"x", "  rate.", "(rate)"}, {1, 2}},
        // A following word is a prefix.
        PhraseCase{"rate sch", {"Rate Schedule FT", "RATE  SCH", "RATES SCH", "rate xsch"}, {0, 1}},
        // Across one line end, not two; blank lines end it.
        PhraseCase{"firm transportation", {"FIRM", "TRANSPORTATION SERVICE", "FIRM", "", "TRANSPORTATION"}, {0}},
        PhraseCase{"firm transportation", {"  interruptible and firm   ", "   transportation"}, {0}},
        // A hit on the first line; a second try after a failed following word starts right after
        // the failed occurrence's first word.
        PhraseCase{"rate rate sch", {"RATE RATE RATE SCH", "rate"}, {0}},
        PhraseCase{"firm transportation", {"FIRM FIRM TRANSPORTATION"}, {0}},
        // Several occurrences on one line give that line once; two lines both count.
        PhraseCase{"gas", {"GAS AND GAS", "no", "natural gas"}, {0, 2}},
        // Two blanks give an empty word, which every remainder begins with.
        PhraseCase{"firm  service", {"FIRM SERVICE", "FIRM"}, {0}},
        // Nothing to find.
        PhraseCase{"", {"RATE"}, {}}, PhraseCase{"   ", {"RATE"}, {}}, PhraseCase{"rate", {}, {}}));

TEST(Searcher, PhraseIsCutAtEveryBlank) {
  TSearchPhrase one("  firm ");
  EXPECT_EQ(one.Words, std::vector<std::string>({"FIRM"}));
  EXPECT_FALSE(one.MultiWord);
  TSearchPhrase two("Rate  sch");
  EXPECT_EQ(two.Words, std::vector<std::string>({"RATE", "", "SCH"}));
  EXPECT_TRUE(two.MultiWord);
}

TEST(Searcher, FindNextGivesOccurrencesInOrder) {
  TSearchPage page({"Rate", "x", "corporate rate and rate", "RATE"});
  TSearchPhrase phrase("rate");
  std::vector<int> lines;
  for (bool hit = page.FindPhrase(phrase); hit; hit = page.FindNext()) lines.push_back(page.CurrentLine());
  EXPECT_EQ(lines, std::vector<int>({0, 2, 2, 3}));
}

// The terms a word index must hold for a sheet to be a candidate: a sheet holding the phrase holds
// every term, so the index never loses a hit.
TEST(Searcher, TermsAreImpliedByEveryOccurrence) {
  auto terms = [](const char* phrase) {
    std::string out;
    for (const auto& t : TSearchPhrase(phrase).Terms()) out += t.text + (t.prefix ? "* " : " ");
    return out;
  };
  EXPECT_EQ(terms("rate sch"), "RATE SCH* ");
  EXPECT_EQ(terms("F-1 rate"), "F 1 RATE* ");
  // "A" may be the start of "AB", so "B" may be the rest of that run: it is no term.
  EXPECT_EQ(terms("x a b"), "X A* ");
  EXPECT_EQ(terms("x a- b"), "X A B* ");
  EXPECT_EQ(terms("$ ."), "");
}

TEST(Searcher, SearchLinesAreTheViewersLines) {
  std::vector<std::string> lines{"TITLE", "First Revised Sheet", "text"};
  SearchLinesOf(lines, true);
  EXPECT_EQ(lines, std::vector<std::string>({"Superseding: First Revised Sheet", "text"}));
}

}  // namespace
}  // namespace korva

namespace korva {
namespace {

// The case-blind word look answers what upper-casing the text and finding the word would, for
// the word at every place of texts longer and shorter than the sixteen places looked at at once,
// in either case, and beside bytes that differ from the word's only in their 0x20 bit.
TEST(Searcher, FoldedWordIsFoundWhereTheUpperCasedTextHoldsIt) {
  const std::vector<std::string> words = {"A", "RATE", "F-1", "@", "[X", "INTERRUPTIBLE", "$ 1.23"};
  const std::vector<std::string> fillers = {"", std::string(40, ' '), std::string(33, 'x'), std::string(21, '`'),
                                            std::string(17, '{')};
  for (const std::string& word : words) {
    const TFoldedWord folded(word);
    std::string lower = word;
    for (char& c : lower)
      if (c >= 'A' && c <= 'Z') c = char(c + 32);
    for (const std::string& filler : fillers) {
      // A near miss (the last byte off by 0x20 where that is no case) and a cut word.
      std::string miss = word;
      miss.back() = char(miss.back() ^ 0x20);
      for (const std::string& piece : {word, lower, miss, word.substr(0, word.size() - 1)}) {
        for (size_t at = 0; at <= filler.size(); ++at) {
          const std::string text = filler.substr(0, at) + piece + filler.substr(at);
          SCOPED_TRACE(word + " in [" + text + "]");
          EXPECT_EQ(folded.In(text), UpperAscii(text).find(word) != std::string::npos);
        }
      }
    }
  }
}

}  // namespace
}  // namespace korva
