// The verification-failures window (TverifyW) and the check of one volume in a Verify run:
// every sheet's title is compared with its header facts and the sheets that disagree are listed.
//
// This is the window's engine half: its list, counter, caption and buttons, and what its
// handlers do. The desktop application's view shows that state; the hooks Changed, ShowModal
// and BringToFront are where it takes over (all do nothing here).
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace korva {

struct AppContext;
class PrimeObject;

class TverifyW {
 public:
  static constexpr const char* kCaption = "Verification failures";
  static constexpr const char* kFlawMark = "*******";  // ends the failure lines of a volume
  static constexpr const char* kSaveName = "Verify.Txt";

  explicit TverifyW(AppContext& ctx);
  virtual ~TverifyW();
  TverifyW(const TverifyW&) = delete;
  TverifyW& operator=(const TverifyW&) = delete;

  // The check of one volume (line is its volume line; volume is the current volume of its
  // store): the line goes into FlawList, the volume's header list checks every title against its
  // header and adds one line per disagreeing sheet ("Unzip failed" for text that cannot be
  // decompressed). When every title agrees the volume's line is taken out again, otherwise
  // "*******" follows the failure lines. The caption becomes line, the window comes to the front
  // and pending messages run. Answers true; false after "List overflow" (the list cannot take
  // more lines; it keeps what it could take).
  bool VerifyVolume(const std::string& line, const std::shared_ptr<PrimeObject>& volume);
  // The start of a Verify run: the window is shown (not modally) and comes to the front.
  void Show();
  // The end of a Verify run: hides the window, shows the Save and OK buttons and shows the
  // window modally (FormShow sets the counter). When the modal window has been closed (OK or
  // its close box) it is hidden again; the window object stays.
  void FinishVerification();
  // OnShow: the counter shows the number of lines followed by " Lines".
  void FormShow();
  // "Save": writes FlawList as "Verify.Txt" in the current directory and says "Saved in: " + the
  // directory + "\Verify.Txt". False (after the store's I/O message) when it cannot be written.
  bool SaveClick();

  // True when some volume has left failure lines.
  bool HasFailures() const { return !FlawList.empty(); }

  std::vector<std::string> FlawList;  // the failure lines
  std::string Counter = "0 Lines";    // the counter label
  std::string Caption = kCaption;     // the window caption
  bool ButtonsVisible = false;        // the panel with Save and OK
  bool Visible = false;               // the window is shown

 protected:
  // Hooks for the window's view. Changed: the lines, counter, caption or visibility changed.
  // ShowModal returns when the modal window has been closed.
  virtual void Changed() {}
  virtual void BringToFront() {}
  virtual void ShowModal() {}

  AppContext& ctx_;  // files, prompter
};

}  // namespace korva
