/*
 * Turns the sheet list's current sheet into display text, panel flags and colours, and pages that
 * list. ShowSheetFacts is the way in: Fill builds a new set of facts, then Changed has the host
 * read them. The paging handlers step the list form first and then take the same path, so list and
 * window stay on one sheet. shown_ gates the flow: while it is false, sheets passed in are ignored
 * until SetShown turns it on again.
 */
#include "presentation/Headinfo.h"

#include "desk/AppContext.h"
#include "platform/Errors.h"
#include "selection/Gethdrs.h"
#include "store/Codes.h"
#include "store/Fields.h"

namespace korva {

THdrInfo::THdrInfo(Desk& shell) : shell_(shell), host_(&defaultHost_) {}

void THdrInfo::SetHost(THdrInfoHost* host) { host_ = host ? host : &defaultHost_; }

void THdrInfo::ShowSheetFacts(const SheetPtr& sheet) {
  if (!shown_ || !sheet) return;
  try {
    Fill(*sheet);
  } catch (const std::exception&) {
    // A fact that cannot be shown (an impossible date): the window stops following the list.
    shown_ = false;
    shell_.Context().prompter.Message(kFault);
  }
  Changed();
}

void THdrInfo::Fill(const TSheet& s) {
  const Intl& intl = shell_.Context().intl;
  const SheetBody& b = s.Body;
  // Built aside and moved into facts_ at the end, so an exception midway leaves the earlier facts
  // whole.
  Facts f;
  f.status = StatusName(b.Status());
  f.orientation = b.IsPortrait() ? "Portrait" : "Landscape";
  f.linesPerInch = std::string(1, b.LinesPerInch()) + " Lines per inch";
  f.refundVisible = b.Refund() != 0;
  f.filingDate = DateText(b.FilingDate(), intl);
  f.updDate = DateText(b.UpdDate(), intl);
  f.orderPanelVisible = b.OrderType() != 0;
  if (f.orderPanelVisible) {
    f.orderType = OrderTypeName(b.OrderType());
    f.zeldCite = b.OrderType() == 3 || b.OrderType() == 5 ? CiteText(b.OrderCite()) : std::string();
  }
  f.sheetNo = b.SheetNo();
  f.revNo = std::to_string(b.RevNo());
  f.pitch = "Pitch =" + std::to_string(PitchCharsPerInch(b.Pitch()));
  f.sheetType = SheetTypeName(b.SheetType());

  if (const T6Entry* d = s.CurrentDocket()) {
    f.windowColor = d->IsMissing() ? colors::kRed : kBackground;
    f.docket = d->DocketTxt;
    f.effectiveDate = DateText(d->Body.EffectiveDate(), intl);
    f.issueDate = DateText(d->Body.IssueDate(), intl);
    if (f.orderPanelVisible) f.orderDate = DateText(d->Body.OrderDate(), intl);
    const std::string dkt = d->Body.ComplianceDkt();
    // Needs both a docket that is not all blanks and a non-zero date; otherwise the panel stays
    // hidden.
    if (dkt.find_first_not_of(' ') != std::string::npos && d->Body.ComplianceDate() != 0) {
      f.compliancePanelVisible = true;
      f.complianceDate = DateText(d->Body.ComplianceDate(), intl);
      f.complianceDkt = dkt;
      f.complianceCite = CiteText(d->Body.ComplianceCite());
    }
  } else {
    f.windowColor = colors::kRed;
    f.effectiveDate = kNoPointer;
  }
  if (const T5Entry* i = s.CurrentIssuer(); i && !i->IsMissing()) {
    f.issuer = i->Issuer;
    f.issuerPanelColor = kButtonFace;
  } else {
    f.issuer = kMissing;
    f.issuerPanelColor = colors::kFuchsia;
  }
  facts_ = std::move(f);
}

void THdrInfo::FormActivate() {
  if (THdrForm* form = shell_.HdrForm()) form->TurnOffMulti();
}

void THdrInfo::QuitBtnClick() {
  shown_ = false;
  // Must stay last: the release can delete this object.
  shell_.ReleaseHdrInfo();
}

void THdrInfo::UpBtnClick() {
  THdrForm* form = shell_.HdrForm();
  if (!form) return;
  upVisible_ = form->StepPrevious();
  downVisible_ = true;
  ShowSheetFacts(form->SelectedSheet());
  // ShowSheetFacts returns early for a null sheet or when not marked shown; this call still passes
  // on the button states.
  Changed();
}

void THdrInfo::DownBtnClick() {
  THdrForm* form = shell_.HdrForm();
  if (!form) return;
  downVisible_ = form->StepNext();
  upVisible_ = true;
  ShowSheetFacts(form->SelectedSheet());
  Changed();
}

}  // namespace korva
