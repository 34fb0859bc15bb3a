// Every selector of the desktop narrows the sheet list exactly as korvatool's matching option
// does on the same store: the main window's engine ticks a box and answers its dialog (or ticks
// an "Other" box) and runs Go; korvatool lists the same store with the option.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "copy/Fromcode.h"
#include "desk/AppContext.h"
#include "selection/Dockpick.h"
#include "selection/Gethdrs.h"
#include "selection/Selsheet.h"
#include "selection/Setdates.h"
#include "selection/Setstats.h"
#include "selection/Settypes.h"
#include "shell/Main.h"
#include "store/StoreBuilder.h"
#include "support/TestSupport.h"
#include "tool/ToolRun.h"

namespace korva {
namespace {

using test::DocketSpec;
using test::Packed;
using test::PrimeSpec;
using test::SheetSpec;
using test::StoreBuilder;

// Builds one small store of two volumes, then runs the same selection twice, through the main
// window's classes and through the korvatool program, and compares the lists line by line. Sheet
// and Volume are the plain rows that WriteStore turns into store records. Answers stands in for
// the user at each dialog, and DesktopAction says which box to use and how to fill its dialog in.
// A second test checks the help text and the messages for option values that cannot be read.
struct Sheet {
  std::string no;
  uint8_t status, type;
  char orientation;
  uint8_t refund;
  uint16_t filed, updated;
  int docket;  // index into the volume's dockets
};

// Sheets name their docket by position in dockets, so reordering that list changes which dates the
// date selectors see.
struct Volume {
  std::string company, code;
  std::vector<DocketSpec> dockets;
  std::vector<Sheet> sheets;
};

DocketSpec Docket(const char* docket, uint16_t effective, uint16_t ordered) {
  DocketSpec d;
  d.docket = docket;
  d.effectiveDate = effective;
  d.orderDate = ordered;
  return d;
}

// Statuses, types, orientations, refund bytes (2 among them), dates and dockets to tell the
// selectors apart; sheet 4 is Deleted.
void WriteStore(const std::string& dir) {
  // The expected counts below depend on these rows. For instance sheet 12 has refund byte 2 and is
  // listed by neither refund option: of the 8 sheets not Deleted, 3 answer yes (2, 12B, 10) and 4
  // answer no (1, 3, 12A, 11).
  const std::vector<Volume> volumes = {
      {"Alpha Pipeline Company", "000012",
       {Docket("RP98-1-000", Packed(1998, 3, 1), Packed(1998, 2, 1)),
        Docket("RP98-2-000", Packed(1998, 4, 1), Packed(1998, 3, 15))},
       {{"       1", 3, 1, 'P', 0, Packed(1998, 1, 10), Packed(1998, 1, 12), 0},
        {"       2", 4, 3, 'P', 1, Packed(1998, 2, 10), Packed(1998, 2, 12), 0},
        {"       3", 0, 4, 'L', 0, Packed(1998, 3, 10), Packed(1998, 3, 12), 1},
        {"       4", 5, 3, 'P', 0, Packed(1998, 3, 10), Packed(1998, 3, 12), 1},
        {"      12", 2, 3, 'P', 2, Packed(1998, 3, 11), Packed(1998, 3, 13), 1},
        {"     12A", 6, 9, 'P', 0, Packed(1998, 3, 11), Packed(1998, 3, 13), 1},
        {"     12B", 1, 3, 'L', 1, Packed(1998, 3, 11), Packed(1998, 3, 13), 1}}},
      {"Beta Gas Transmission", "000034",
       {Docket("RP98-7-000", Packed(1998, 5, 1), Packed(1998, 4, 20))},
       {{"      10", 3, 5, 'L', 1, Packed(1998, 4, 4), Packed(1998, 4, 6), 0},
        {"      11", 2, 2, 'P', 0, Packed(1998, 4, 5), Packed(1998, 4, 7), 0}}},
  };
  StoreBuilder b(false);
  for (const Volume& v : volumes) {
    const int32_t first = b.AddVolumeRecord(v.code, "1", "0", "ZELD Gas Tariff");
    const int32_t issuer = b.AddIssuer("jane doe, vice president");
    // Issuer and dockets are added before the sheets because each sheet record carries their
    // record numbers.
    std::vector<int32_t> dockets;
    for (const DocketSpec& d : v.dockets) dockets.push_back(b.AddDocket(d));
    int live = 0;
    for (const Sheet& s : v.sheets) {
      SheetSpec rec;
      rec.sheetNo = s.no;
      rec.status = s.status;
      rec.sheetType = s.type;
      rec.orientation = s.orientation;
      rec.refund = s.refund;
      rec.filingDate = s.filed;
      rec.updDate = s.updated;
      rec.issuerRecord = issuer;
      // at() throws on an index outside the volume's dockets, so a mistyped row stops the test
      // instead of writing a stray record number.
      rec.docketRecord = dockets.at(static_cast<size_t>(s.docket));
      // The title drops the padding of the number: "     12A" becomes "Original Sheet No. 12A".
      rec.SetText(b.AddText({"Original Sheet No. " + s.no.substr(s.no.find_first_not_of(' ')), "TEXT"}));
      b.AddSheet(rec);
      if (s.status != 5) ++live;
    }
    b.AddEnd(first);
    PrimeSpec p;
    p.companyName = v.company;
    p.companyCode = v.code;
    p.firstRecord = first;
    // The count leaves out Deleted sheets (status 5), so Alpha's entry says 6 for its 7 sheet
    // records and Beta's says 2.
    p.sheetCount = static_cast<uint16_t>(live);
    b.AddPrime(p);
  }
  b.WriteTo(dir);
}

// The main window's dialogs and the volume window's docket picker answered by the test.
class Answers : public TMainWindowHost, public TFromDisplayHost {
 public:
  // Fills in whichever dialog opens next. It has to press Go itself, since Run only reports the
  // dialog as accepted.
  std::function<void(TSelectorDialog&)> act;
  bool RunStatusDialog(TStatusDlg& d) override { return Run(d); }
  bool RunDatesDialog(TbyDatesDlg& d) override { return Run(d); }
  bool RunTypeDialog(TbyTypeDlg& d) override { return Run(d); }
  bool RunSheetNoDialog(TPickSheetno& d) override { return Run(d); }
  bool RunDocketPicker(TDocketPicker& d) override { return Run(d); }

 private:
  bool Run(TSelectorDialog& d) {
    if (act) act(d);
    return true;
  }
};

// What the user does on the desktop: tick a box and answer its dialog, or tick an Other box and
// press Go.
struct DesktopAction {
  MainControl box;
  // May be null, which leaves the dialog as it opened; by Date then matches "--filed .." and lists
  // all 8 sheets that are not Deleted.
  std::function<void(TSelectorDialog&)> answer;  // the dialog's boxes; "Go" follows
};

class DesktopSelectorsTest : public test::ContextTest {
 protected:
  void SetUp() override {
    ctx.fs.CreateDirs("C:\\DATA");
    WriteStore(ctx.Native("C:\\DATA"));
  }
  // The sheet list lines after the desktop action on a new main window.
  std::vector<std::string> Desktop(const DesktopAction& a) {
    // The criteria belong to the application context, which outlives each main window; without
    // this reset one case's selection would carry over into the next.
    ctx.App().criteria = SelectionCriteria();
    Answers answers;
    TMainWindow main(ctx.App(), ProgramFile{"C:\\KORVA\\WINKORVA.EXE", EncodeDate(1998, 3, 12)});
    main.SetHost(&answers);
    main.Start({"FROM", "C:\\DATA", "UNZIP", "BROWSE"});
    main.SplashClick();
    main.GuruOn();
    TFromDisplay& volumes = *main.FromDisplay();
    volumes.SetHost(&answers);
    // Both volumes are marked before the list is opened, as the expected counts take in sheets of
    // Alpha and Beta together.
    volumes.MarkAll();
    volumes.SetItemIndex(0);
    volumes.FromListClick();
    // Has to be in place before the box is clicked, because the dialog is answered during that
    // click. Capturing a by reference is fine, as the callback is not used after this call.
    answers.act = [&](TSelectorDialog& d) {
      if (a.answer) a.answer(d);
      EXPECT_TRUE(d.GoBtnClick());
    };
    // These four boxes have no dialog whose Go would run the selection, so they are unticked and
    // Go is pressed on the main window.
    const bool other = a.box == MainControl::XPortrait || a.box == MainControl::XLandscape ||
                       a.box == MainControl::RefYes || a.box == MainControl::RefNo;
    if (other) {
      main.OtherBoxClick(a.box, false);
      main.GoDoIt();
    } else {
      main.SelectorBoxClick(a.box, true);
    }
    std::vector<std::string> lines;
    const SheetItems& items = main.HdrForm()->Items();
    // Items without a sheet behind them are skipped, as the comparison is between sheet lines
    // only.
    for (int i = 0; i < items.Count(); ++i)
      if (items.Sheet(i)) lines.push_back(items.Line(i));
    // Both windows let go of answers here, before the locals are destroyed.
    main.SetHost(nullptr);
    volumes.SetHost(nullptr);
    return lines;
  }
  std::vector<std::string> Tool(const std::string& options) {
    // The options are appended as they are, so a value with spaces must come already quoted, as
    // the docket case does.
    const test::ToolRun r = test::RunTool("sheets " + test::Quote(ctx.Native("C:\\DATA")) + " " + options, ctx.temp.Path());
    EXPECT_EQ(r.exitCode, 0) << options << ": " << r.err;
    std::vector<std::string> lines;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
};

TEST_F(DesktopSelectorsTest, EverySelectorListsWhatKorvatoolsOptionLists) {
  // Each helper casts the dialog to one type without a check, so a case must pair it with the box
  // that opens that dialog. The status helper clears the boxes first, leaving ticked just those it
  // names.
  auto status = [](std::vector<TStatusDlg::Box> on) {
    return [on](TSelectorDialog& d) {
      auto& s = static_cast<TStatusDlg&>(d);
      s.ClearClick();
      for (auto b : on) s.SetChecked(b, true);
    };
  };
  auto date = [](TbyDatesDlg::Box box, const char* text) {
    return [box, text](TSelectorDialog& d) { static_cast<TbyDatesDlg&>(d).SetText(box, text); };
  };
  // Ticks are added to whatever the dialog opens with; nothing is cleared first.
  auto types = [](std::vector<int> on) {
    return [on](TSelectorDialog& d) {
      for (int t : on) static_cast<TbyTypeDlg&>(d).SetChecked(t, true);
    };
  };
  auto range = [](const char* from, const char* to) {
    return [from, to](TSelectorDialog& d) {
      static_cast<TPickSheetno&>(d).SetFromText(from);
      static_cast<TPickSheetno&>(d).SetToText(to);
    };
  };
  auto docket = [](const char* key) {
    return [key](TSelectorDialog& d) {
      auto& p = static_cast<TDocketPicker&>(d);
      // The line must match in full, with its inner spaces and the effective date. A key that
      // matches no line chooses nothing, which then shows up as a wrong count.
      for (size_t i = 0; i < p.Lines().size(); ++i)
        if (p.Lines()[i] == key) p.SetChosen(static_cast<int>(i), true);
    };
  };
  struct Case {
    DesktopAction desktop;
    std::string options;
    // Comparing the lists alone would pass if both sides ignored the selector or both came back
    // empty; the count rules that out.
    size_t sheets;  // how many the two list
  };
  using B = TbyDatesDlg;
  // Counts follow from the rows in WriteStore. "--ordered 3/1/1998.." gives 6: four live sheets
  // under Alpha's second docket, ordered 3/15, and Beta's two, ordered 4/20. "--type 3" gives 3
  // (2, 12, 12B), as sheet 4 is Deleted. The last four cases untick a box, so the matching option
  // names the opposite one: Landscape off is --portrait.
  const Case cases[] = {
      {{MainControl::ByStatus, [](TSelectorDialog& d) { static_cast<TStatusDlg&>(d).CurrentClick(); }}, "--current", 5},
      {{MainControl::ByStatus, [](TSelectorDialog& d) { static_cast<TStatusDlg&>(d).ArchiveClick(); }},
       "--status Superseded,Rejected,Withdrawn", 3},
      {{MainControl::ByStatus, status({TStatusDlg::Deleted, TStatusDlg::Effective})}, "--status Deleted,Effective", 3},
      {{MainControl::ByDate, nullptr}, "--filed ..", 8},
      {{MainControl::ByDate, date(B::FilingFrom, "2/1/1998")}, "--filed 2/1/1998..", 7},
      {{MainControl::ByDate, date(B::UpdatedTo, "1/31/1998")}, "--updated ..1/31/1998", 1},
      {{MainControl::ByDate, date(B::EffectiveTo, "3/31/1998")}, "--effective ..3/31/1998", 2},
      {{MainControl::ByDate, date(B::OrderFrom, "3/1/1998")}, "--ordered 3/1/1998..", 6},
      {{MainControl::ByType, types({3})}, "--type 3", 3},
      {{MainControl::ByType, types({1, 5})}, "--type 1,5", 2},
      {{MainControl::BySheet, range("12", "12A")}, "--sheets 12..12A", 2},
      {{MainControl::BySheet, range("[...", "3")}, "--sheets ..3", 3},
      {{MainControl::ByDocket, docket("RP98-  2-000        4/1/1998")},
       "--docket " + test::Quote("RP98-  2-000        4/1/1998"), 4},
      {{MainControl::XLandscape, nullptr}, "--portrait", 5},
      {{MainControl::XPortrait, nullptr}, "--landscape", 3},
      {{MainControl::RefNo, nullptr}, "--refund yes", 3},
      {{MainControl::RefYes, nullptr}, "--refund no", 4},
  };
  for (const Case& k : cases) {
    const std::vector<std::string> desktop = Desktop(k.desktop);
    EXPECT_EQ(desktop, Tool(k.options)) << k.options;
    EXPECT_EQ(desktop.size(), k.sheets) << k.options;
  }
}

TEST_F(DesktopSelectorsTest, HelpNamesTheBoxesAndAnUnreadableValueIsAUsageErrorNamingIt) {
  const test::ToolRun help = test::RunTool("sheets --help", ctx.temp.Path());
  EXPECT_EQ(help.exitCode, 0);
  for (const char* name : {"by Status", "\"Current\"", "by Type", "1 Table of Contents", "10 Reserved", "by SheetNo",
                           "by Date, Filing date", "by Date, Updated on", "by Date, Effective date",
                           "by Date, Order date", "by Docket", "\"Portrait\"", "\"Landscape\"",
                           "\"Subject to refund\"", "\"Not subject to refund\""})
    EXPECT_NE(help.out.find(name), std::string::npos) << name;
  struct Case {
    const char* options;
    const char* message;
  };
  // The values fail in different ways: an unknown name, an empty list, a number out of range, a
  // range whose start lies after its end, a range without "..", an impossible date and a word that
  // is neither yes nor no.
  const Case cases[] = {
      {"--status Foo", "unknown status 'Foo'"},
      {"--status ,", "--status ',': expects NAME,..."},
      {"--type 3,12", "'12' is not a sheet type 1..10"},
      {"--sheets 99999..1", "--sheets '99999..1': Can't use these values, try again"},
      {"--sheets 5", "--sheets '5': expects FROM..TO"},
      {"--filed 13/45/1998..", "13/45/1998 is not a valid date"},
      {"--refund maybe", "--refund 'maybe': expects yes or no"},
  };
  for (const Case& k : cases) {
    const test::ToolRun r =
        test::RunTool(std::string("sheets ") + test::Quote(ctx.Native("C:\\DATA")) + " " + k.options, ctx.temp.Path());
    EXPECT_EQ(r.exitCode, 2) << k.options;
    // The message is looked for inside the error stream, so other text around it does not fail the
    // case.
    EXPECT_NE(r.err.find(k.message), std::string::npos) << k.options << ": " << r.err;
  }
}

}  // namespace
}  // namespace korva
