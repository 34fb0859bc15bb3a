// The tariff as it stood on a date: which version of each sheet number was in effect, which were
// proposed or suspended beside it, the history of a sheet number and the sheet a version replaced.
// It reads header lists only and writes nothing.
//
// The rule, the one place it is coded (InEffectOn): among the versions of one sheet number key,
// the sheet in effect on day D is, of the versions with status Effective or Superseded whose docket
// effective date is on or before D, the one with the latest effective date; ties go to the later
// filing date, then to the higher revision, then to the version that stands first in its group.
// Pending versions effective on or before D are reported as proposed and Suspended ones as
// suspended, never as in effect. Rejected, Withdrawn and Deleted versions never count. A version
// whose docket gives no effective date (0, an impossible word, no docket record) never counts: its
// day is not known. A sheet number with no counting version has none in effect on D.
//
//   versions (status, effective)                 D            in effect   proposed   suspended
//   Original Effective 3/1/95                    2/28/95      none        -          -
//                                                3/1/95       Original    -          -
//   + First Revised Pending 6/1/96               6/1/96       Original    First      -
//   + First Revised Suspended 6/1/96             6/1/96       Original    -          First
//   Original Superseded 3/1/95,
//     First Revised Effective 9/1/96             8/31/96      Original    -          -
//                                                9/1/96       First       -          -
//   + Second Revised Rejected / Withdrawn 1/1/97 1/1/97       First       -          -
//   + Third Revised Deleted 1/1/98               1/1/98       First       -          -
//   two Effective versions on 9/1/96             9/1/96       the later filed, then the higher
//                                                             revision
//   Effective, no effective date                 any          none        -          -
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Dates.h"
#include "store/Headers.h"
#include "store/Sheets.h"

namespace korva {

class Intl;

// The standing of one sheet number key on a day.
struct TInEffect {
  SheetPtr inEffect;                // the version in effect, or none
  std::vector<SheetPtr> proposed;   // Pending versions effective on or before the day, in group order
  std::vector<SheetPtr> suspended;  // Suspended versions effective on or before the day, in group order
};

// The docket effective date of a sheet as a packed word; 0 when the sheet has no docket entry or
// the word is 0 or not a possible date.
uint16_t EffectiveDateOf(const TSheet& sheet);

// Whether a stands before b in the order of the rule: the earlier effective date (none first),
// then the earlier filing date, then the lower revision.
bool EarlierVersion(const TSheet& a, const TSheet& b);

// The rule above over the versions of one sheet number key (a header list group); day is a packed
// date.
TInEffect InEffectOn(const std::vector<SheetPtr>& versions, uint16_t day);

// Whether a packed word holds a possible date (0 does not).
bool IsPackedDate(uint16_t word);

// The packed date of a day asked about: a day before 1 January 1950 gives 0 (no sheet was in
// effect then), a day after 31 December 2077 the last day a packed word holds (no stored date
// lies later).
uint16_t AsOfPacked(TDate date);

// The packed date of the day before a packed date; 0 when there is none (1 January 1950 or an
// impossible word).
uint16_t DayBefore(uint16_t packed);

// The sheet that sheet replaced among its versions: the version in effect the day before sheet's
// own effective date. None when sheet has no effective date or nothing was in effect then.
SheetPtr ReplacedSheet(const std::vector<SheetPtr>& versions, const TSheet& sheet);

// One line of a sheet number's history.
struct THistoryLine {
  SheetPtr sheet;         // the version
  bool inEffect = false;  // the version in effect on the history's day
  std::string text;       // the line shown: mark, revision, status, dates, docket, order
};

// The versions in effective-date order (no effective date first; ties: the earlier filing date,
// then the lower revision), the one in effect on day marked "*". A line reads
//   "* Rev   1  Effective   filed 1/15/1996  effective 3/1/1996  RP96-  100-000  Dir Letter 2/20/1996"
// with the order's cite after the order date when the sheet has one.
std::vector<THistoryLine> SheetHistory(const std::vector<SheetPtr>& versions, uint16_t day,
                                       const Intl& intl);

// Every version of a sheet's sheet number, loaded anew from its store.
struct TSheetVersions {
  std::unique_ptr<THdrList> list;             // the sheet's volume, every record loaded
  const THdrList::Group* versions = nullptr;  // the sheet's group in list; none when not found
  SheetPtr sheet;                             // the sheet as list loaded it (same HDR record)
};
// Loads sheet's volume from store with every version (the volume made the store's current
// volume for the load, the current volume set back after). versions and sheet are none when the
// volume is not in store's volume list or the sheet's record is no longer in its chain.
TSheetVersions VersionsOf(TFileCluster& store, const TSheet& sheet);

// A header list of the sheets in effect on a day. It loads every record of the volume (the rule
// needs every version), applies the rule to each group and keeps the sheet in effect only when it
// passes selection (its sheet test and its docket record's test), so that the selectors narrow
// what is listed but never change which version is in effect. Everything else THdrList does
// (FillList, titles) works on the sheets kept.
class TInEffectList : public THdrList {
 public:
  // REQUIRES: volume, its store and selection outlive the list's loading and filling.
  TInEffectList(std::shared_ptr<PrimeObject> volume, const SheetSelection& selection, uint16_t day);

  // THdrList::Load over every record, then the rule; answers what THdrList::Load answers.
  int32_t Load() override;

  uint16_t Day() const { return day_; }
  // Whether sheet passes the selection given (its sheet test and its docket record's test), as
  // the sheets kept do.
  bool Selected(const TSheet& sheet) const;
  // The standing of every key loaded, in key order (the keys with a version in effect and those
  // with only proposed or suspended versions), before selection narrowed the list.
  const std::vector<std::pair<std::string, TInEffect>>& Standings() const { return standings_; }

 private:
  const SheetSelection& outer_;  // the selection the sheets in effect must pass (not owned)
  uint16_t day_;                 // the packed date
  std::vector<std::pair<std::string, TInEffect>> standings_;  // by key, key order
};

}  // namespace korva
