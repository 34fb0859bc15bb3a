// The docket question "Please supply Docket and Filing date" (TType0Dialog): asked during a
// filing import when a company record arrives without a docket from a filing record. The
// question is an interface so that the desktop shows its dialog (Type0dlgView) and runs without a
// user answer it from their options (FixedDocketAnswer).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace korva {

// The answer of the docket question: the two texts typed.
struct DocketAnswer {
  std::string docket;      // DocketField
  std::string filingDate;  // FilingDateField: MMDDYY
};

// The docket question ("Please supply Docket and Filing date"), asked when a company record
// arrives without a docket from a filing record.
class DocketQuestion {
 public:
  static constexpr const char* kCaption = "Please supply Docket and Filing date";
  virtual ~DocketQuestion() = default;
  // Shows the question modally with the company name in its Pipeline label; the texts typed
  // after OK, nullopt after Cancel.
  virtual std::optional<DocketAnswer> AskDocket(const std::string& pipeline) = 0;
  // One import begins and ends: the question is made once for it, so that its boxes keep what
  // was typed for an earlier company of the same filing.
  virtual void BeginImport() {}
  virtual void EndImport() {}
};

// Begins an import for the question and ends it when it goes.
class TDocketQuestionImport {
 public:
  explicit TDocketQuestionImport(DocketQuestion& question) : question_(question) { question_.BeginImport(); }
  ~TDocketQuestionImport() { question_.EndImport(); }
  TDocketQuestionImport(const TDocketQuestionImport&) = delete;
  TDocketQuestionImport& operator=(const TDocketQuestionImport&) = delete;

 private:
  DocketQuestion& question_;
};

// A docket question answered the same way every time, for runs without a user: with the texts
// given, or cancelled when there are none.
class FixedDocketAnswer : public DocketQuestion {
 public:
  explicit FixedDocketAnswer(std::optional<DocketAnswer> answer) : answer_(std::move(answer)) {}
  std::optional<DocketAnswer> AskDocket(const std::string& pipeline) override {
    asked_.push_back(pipeline);
    return answer_;
  }
  // The companies asked about, in order.
  const std::vector<std::string>& Asked() const { return asked_; }

 private:
  std::optional<DocketAnswer> answer_;  // the answer to every question
  std::vector<std::string> asked_;      // companies asked about
};

}  // namespace korva
