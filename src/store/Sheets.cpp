/*
 * Builds issuer and docket entries from HDR records, ties them to sheets, reads a sheet's title
 * and text through a text reader, and writes sheets and entries back to a store. Entries are
 * shared between sheets and reach a store through Write, where the Stored and Dirty flags choose
 * between skipping, rewriting in place and appending. Rewrite saves the entries before the sheet,
 * because the sheet record holds their record numbers. The title rules check a title against its
 * sheet's number and revision, and the compare functions give the order of the sheets in a volume.
 */
#include "store/Sheets.h"

#include <algorithm>
#include <cstring>

#include "platform/CodePage.h"
#include "platform/DosFs.h"
#include "platform/Errors.h"
#include "platform/Prompter.h"
#include "platform/Services.h"
#include "store/Cluster.h"
#include "store/Fields.h"
#include "store/TextReader.h"
#include "store/TextWriter.h"

namespace korva {

namespace {

constexpr size_t kSheetNoTextLimit = 20;  // longest SheetNoText
constexpr size_t kCompareTitleWidth = 20;  // title characters that tell repeated sheets apart
constexpr size_t kRevisionWordsWidth = 15;  // characters before a revision marker that are searched
// More lines than any sheet can hold (255 blocks of one-byte lines): a safety stop for ReadText.
constexpr size_t kMaxSheetLines = 255 * kBlockSize;

// Reads the record at position of the store's HDR file, leaving the file position as it was.
// False for a position outside the file or an I/O error.
bool ReadRecordKeepingPosition(TFileCluster& store, int32_t position, HdrRecord& record) {
  // The caller may be walking the HDR file record by record, so the position is taken before the
  // read and put back on success and on failure alike.
  const int32_t saved = store.Position();
  bool ok = false;
  try {
    if (position >= 0 && position < store.RecordCount()) {
      store.ReadRecordAt(position, record);
      ok = true;
    }
  } catch (const EInOutError&) {
    ok = false;
  }
  // The seek back has its own try block: if it fails, the result of the read still stands and no
  // error reaches the caller.
  try {
    store.SeekRecord(saved);
  } catch (const EInOutError&) {
  }
  return ok;
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

}  // namespace

// ---- The revision in a title ---------------------------------------------------------------------

namespace {

// Upper-case words of the revision ordinals: index 0 "IETH" (twentieth, thirtieth...), 1..19.
const char* const kOrdinalWords[] = {
    "IETH",       "FIRST",      "SECOND",     "THIRD",       "FOURTH",
    "FIFTH",      "SIXTH",      "SEVENTH",    "EIGHTH",      "NINTH",
    "TENTH",      "ELEVENTH",   "TWELFTH",    "THIRTEENTH",  "FOURTEENTH",
    "FIFTEENTH",  "SIXTEENTH",  "SEVENTEENTH", "EIGHTEENTH", "NINETEENTH"};
constexpr char kHundredWord[] = "HUNDRED";  // the word of the hundreds (200, 300...)

// The text just before the last occurrence of marker in t, at most kRevisionWordsWidth
// characters. Taken the way titles have always been read: each round keeps the characters
// before the first marker and drops the title up to and including the marker's first character,
// until no marker is left.
std::string WordsBeforeLast(std::string t, const std::string& marker) {
  // Example with marker "REV" and "3RD REV SHEET 4 CANCELS 2ND REV SHEET 4": the first round gives
  // "3RD " and leaves "EV SHEET 4 CANCELS 2ND REV SHEET 4"; the second finds the marker at 23 and
  // takes the 15 characters from 8, " 4 CANCELS 2ND ". No marker is left, so that is the answer.
  // Each round erases at least one character, which ends the loop, but marker must not be empty,
  // since an empty one is found even in an empty string. Without the marker the answer is "".
  std::string w;
  for (size_t p = t.find(marker); p != std::string::npos; p = t.find(marker)) {
    const size_t from = p > kRevisionWordsWidth ? p - kRevisionWordsWidth : 0;
    w = t.substr(from, p - from);
    t.erase(0, p + 1);
  }
  return w;
}

}  // namespace

// The title must already be in capitals, because the markers and ordinal words are compared as
// they are; TitleMatchesHeader converts it first.
bool RevisionInTitle(unsigned r, const std::string& title) {
  const std::string& t = title;
  if (r == 0) {
    // The comparison with three blanks is by character order: it accepts an empty title and one to
    // three blanks. A longer run of blanks compares greater but passes through the last condition,
    // as it holds neither "REV" nor "/".
    return Contains(t, "ORIG") || Contains(t, "THROUGH") || Contains(t, "-") || t <= "   " ||
           (!Contains(t, "REV") && !Contains(t, "/"));
  }
  std::string w;
  if (Contains(t, "REV")) {
    w = WordsBeforeLast(t, "REV");
  } else if (Contains(t, "/")) {
    w = WordsBeforeLast(t, "/");
  }
  if (Contains(w, std::to_string(r))) return true;
  // Revision 0 has returned above, so index 0 of the table is reached only through r % 10.
  // Examples: 12 looks for "TWELFTH", 42 for "SECOND", 40 for "IETH" (the end of FORTIETH) and 300
  // for "HUNDRED".
  const char* word;
  if (r <= 19) word = kOrdinalWords[r];
  else if (r % 100 != 0) word = kOrdinalWords[r % 10];
  else word = kHundredWord;
  return Contains(w, word);
}

// ---- TPosAux ------------------------------------------------------------------------------------

int32_t TPosAux::Write(TFileCluster& store) {
  if (IsWrittenAndClean()) return Position;
  return WriteEntry(ToRecord(), store);
}

// The flags change only after the store call has returned. If it raises EInOutError, Stored, Dirty
// and Position keep their values, and a later Write tries the same thing again.
int32_t TPosAux::WriteEntry(const HdrRecord& record, TFileCluster& store) {
  if (Stored && Position >= 0) store.WriteRecordAt(record, Position);
  else Position = store.AppendRecord(record);
  Stored = true;
  Dirty = false;
  return Position;
}

// ---- T5Entry ------------------------------------------------------------------------------------

T5Entry::T5Entry(int32_t position, const std::string& name) {
  // Stored stays false although a position is given: the position belongs to the store the entry
  // was read from, not necessarily to the one it will be written to. Until something sets Stored,
  // Write appends the entry.
  Position = position;
  Issuer = TitleCase(name).substr(0, kIssuerCapacity);
}

std::shared_ptr<T5Entry> T5Entry::Create(int32_t position, const std::string& name) {
  return std::make_shared<T5Entry>(position, name);
}

std::shared_ptr<T5Entry> T5Entry::CreateMissing() {
  auto e = std::make_shared<T5Entry>(-1, std::string());
  e->Issuer = kIssuerMissing;
  return e;
}

std::shared_ptr<T5Entry> T5Entry::FromFile(TFileCluster& store, int32_t position) {
  HdrRecord record;
  // The type is looked at only after a successful read, since record holds nothing useful
  // otherwise. A position that leads to another kind of record counts as missing.
  if (ReadRecordKeepingPosition(store, position, record) && record.Type() == kIssuerRecordType)
    return Create(position, IssuerRecord(record).Issuer());
  return CreateMissing();
}

bool T5Entry::IsMissing() const { return Issuer.empty() || Issuer == kIssuerMissing; }

bool T5Entry::Matches(const HdrRecord& record) const {
  return record.Type() == kIssuerRecordType && IssuerRecord(record).Issuer() == Issuer;
}

HdrRecord T5Entry::ToRecord() const {
  IssuerRecord r;
  r.SetIssuer(Issuer);
  return r;
}

// ---- T6Entry ------------------------------------------------------------------------------------

T6Entry::T6Entry(int32_t position, const DocketBody& body) {
  Position = position;
  SetBody(body);
}

std::shared_ptr<T6Entry> T6Entry::Create(int32_t position, const DocketBody& body) {
  return std::make_shared<T6Entry>(position, body);
}

std::shared_ptr<T6Entry> T6Entry::CreateMissing() {
  auto e = std::make_shared<T6Entry>(-1, DocketBody{});
  // Set after construction, because the constructor's SetBody has just derived DocketTxt from the
  // zero body.
  e->DocketTxt = kDocketMissing;
  return e;
}

std::shared_ptr<T6Entry> T6Entry::FromFile(TFileCluster& store, int32_t position) {
  HdrRecord record;
  if (ReadRecordKeepingPosition(store, position, record) && record.Type() == kDocketRecordType)
    return Create(position, DocketBody::FromRecord(record));
  return CreateMissing();
}

std::shared_ptr<T6Entry> T6Entry::Clone(const T6Entry& other) {
  // Body and text are copied directly instead of through SetBody, so the clone of a missing entry
  // keeps its "Docket missing" text. Stored, Dirty and InUse start false, so the first Write gives
  // the clone a record of its own.
  auto e = std::make_shared<T6Entry>(-1, DocketBody{});
  e->Body = other.Body;
  e->DocketTxt = other.DocketTxt;
  return e;
}

// The order matters: the cite rule works on the new body, and the text is derived last, from the
// body as it is finally kept. Like the other setters, this leaves Dirty alone; for an entry
// already stored the caller must call MarkDirty, or Write will skip the change.
void T6Entry::SetBody(const DocketBody& body) {
  Body = body;
  std::fill(Body.bytes.begin() + kDocketBodySize, Body.bytes.end(), uint8_t{0});
  ApplyComplianceCiteRule(Body);
  DocketTxt = DocketText(Body);
}

void T6Entry::SetDocket(const std::string& text) {
  DocketTxt = text.substr(0, DocketBody::kDocketWidth);
  Body.SetDocket(DocketTxt);
}

void T6Entry::SetComplianceCite(const std::string& text9) {
  Body.SetComplianceCite(CiteFromText(text9));
}

bool T6Entry::IsMissing() const {
  if (DocketTxt == kDocketMissing) return true;
  for (int i = 0; i < 8; ++i)
    if (Body.bytes[DocketBody::kDocket + i] != 0) return false;
  return true;
}

bool T6Entry::Matches(const HdrRecord& record) const {
  return record.Type() == kDocketRecordType &&
         std::memcmp(&record.bytes[HdrRecord::kBody], Body.bytes.data(), kDocketBodySize) == 0;
}

HdrRecord T6Entry::ToRecord() const { return Body.ToRecord(); }

// ---- TSheet -------------------------------------------------------------------------------------

TSheet::TSheet(const SheetBody& body, int32_t position, std::shared_ptr<PrimeObject> volume)
    : Position(position), Body(body), Volume(std::move(volume)) {}

std::shared_ptr<TSheet> TSheet::Create(const SheetBody& body, int32_t position,
                                       std::shared_ptr<PrimeObject> volume) {
  return std::make_shared<TSheet>(body, position, std::move(volume));
}

void TSheet::AttachIssuer(std::shared_ptr<T5Entry> entry) {
  // The flag is set before the move, which leaves entry empty. The entry attached before keeps its
  // InUse, as other sheets may still refer to it.
  if (entry) entry->InUse = true;
  IssuerEntry = std::move(entry);
}

void TSheet::AttachDocket(std::shared_ptr<T6Entry> entry) {
  if (entry) entry->InUse = true;
  DocketEntry = std::move(entry);
}

std::string TSheet::DocketTextOf() const { return DocketEntry ? DocketEntry->DocketTxt : ""; }

std::string TSheet::CompanyCodeText() const {
  if (!Volume) return "";
  return TrimRight(Volume->Entry.CompanyCode()).substr(0, 8);
}

std::string TSheet::DisplayName() const {
  const std::string text = VolumeText ? *VolumeText : std::string();
  if (!Volume) return text;
  return Volume->DisplayCompanyName() + ": " + text;
}

std::string TSheet::SheetNoText() const {
  return SheetNoKey(Body.SheetNoView()).substr(0, kSheetNoTextLimit);
}

std::string TSheet::PlainLine() const {
  const std::string line = SheetNoText() + ": " + PadLeft(std::to_string(Body.RevNo()), 3) +
                           PadLeft(std::to_string(Body.TextPos()), 10) +
                           PadLeft(std::to_string(Body.BlockCount()), 4) +
                           PadLeft(std::to_string(Body.BlockIndex()), 4);
  return line.substr(0, kTitleLineWidth);
}

void TSheet::NoteUnreadableText(const std::string& why) const {
  // Without a volume, or with a volume that has no store, there is nowhere to record the damage
  // and the note is dropped.
  if (!Volume || Volume->Store == nullptr) return;
  Volume->Store->NoteDamage(*Volume, "sheet " + TrimBoth(Body.SheetNo()) + " revision " +
                                         std::to_string(Body.RevNo()) + " (HDR record " +
                                         std::to_string(Position) + "): its text cannot be read: " +
                                         why);
}

std::string TSheet::TitleLine(TDataBuffer* reader) const {
  std::string title;
  AppendTitleLine(title, reader);
  return title;
}

void TSheet::AppendTitleLine(std::string& out, TDataBuffer* reader) const {
  if (reader == nullptr || !reader->IsOpen()) {
    out += PlainLine();
    return;
  }
  // GetSheet and ReadLineView, the calls that read the text, come before anything is appended.
  // When one of them raises an error, out holds no part of the title yet and the handlers can add
  // SheetNoText in its place.
  try {
    if (reader->GetSheet(Body.TextPos(), Body.BlockIndex()) == nullptr) {
      NoteUnreadableText("text position " + std::to_string(Body.TextPos()) + ", block index " +
                         std::to_string(Body.BlockIndex()));
      // Nothing is appended here, so TitleLine answers "" and a caller that collects titles in one
      // string gets an empty one for this sheet.
      return;
    }
    // The line read in place: a header list reads one for every sheet it loads.
    const std::string_view line = reader->ReadLineView().substr(0, kTitleLineWidth);
    if (line.empty()) {
      out += kTitlePage;
      return;
    }
    AppendTitleCase(out, line);  // never longer than the line
  } catch (const EUnzipError& e) {
    NoteUnreadableText(e.what());
    out += SheetNoText();
  } catch (const EmptyBufError& e) {
    NoteUnreadableText(e.what());
    out += SheetNoText();
  }
}

// Example: for sheet number 12 and revision 2, "2nd Revised Sheet No. 12" becomes capitals, holds
// "SHEET" and "12", and has "2ND " before its "REV", where the digit 2 is found, so it agrees.
bool TSheet::TitleMatchesHeader(const std::string& title) const {
  const std::string t = UpperCaseAZ(title.substr(0, kTitleLineWidth));
  const std::string n = TrimLeadingZeros(Body.SheetNo());
  // Sheet number 0 makes no demand on the title, not even the word "SHEET".
  if (n == "0") return true;
  if (!Contains(t, "SHEET")) return false;
  return Contains(t, UpperCaseAZ(n)) && RevisionInTitle(Body.RevNo(), t);
}

// The title of this sheet comes from the caller, so only the other sheet's text has to be read,
// and only once the cheap header fields have agreed.
bool TSheet::SameSheet(const TSheet& other, const std::string& title, TDataBuffer* reader) const {
  if (CompareSheetNo(Body.SheetNoView(), other.Body.SheetNoView()) != 0) return false;
  if (Body.RevNo() != other.Body.RevNo() || Body.SheetSeq() != other.Body.SheetSeq()) return false;
  return other.TitleLine(reader).substr(0, kCompareTitleWidth) ==
         title.substr(0, kCompareTitleWidth);
}

// The sign is that of "stands before", the reverse of the usual compare functions: sheet 5 against
// sheet 7 gives 1, and revision 3 against revision 2 of one sheet gives 1. A sort predicate
// therefore has to test for a result above 0.
int TSheet::Compare(const TSheet& other) const {
  const int byNumber = CompareSheetNo(Body.SheetNoView(), other.Body.SheetNoView());
  if (byNumber < 0) return 1;
  if (byNumber > 0) return -1;
  if (Body.RevNo() != other.Body.RevNo()) return Body.RevNo() > other.Body.RevNo() ? 1 : -1;
  if (Body.SheetSeq() != other.Body.SheetSeq())
    return Body.SheetSeq() < other.Body.SheetSeq() ? 1 : -1;
  return 0;
}

int TSheet::CompareFull(const TSheet& other) const {
  const int c = Compare(other);
  if (c != 0) return c;
  // Two sheets sharing one entry have the same effective date, so the test by identity skips the
  // lookup. A date of 0 means not set; if either is 0, or both are equal, the filing dates decide.
  if (DocketEntry && other.DocketEntry && DocketEntry != other.DocketEntry) {
    const uint16_t mine = DocketEntry->Body.EffectiveDate();
    const uint16_t theirs = other.DocketEntry->Body.EffectiveDate();
    if (mine != 0 && theirs != 0 && mine != theirs) return mine > theirs ? 1 : -1;
  }
  if (Body.FilingDate() != other.Body.FilingDate())
    return Body.FilingDate() > other.Body.FilingDate() ? 1 : -1;
  return 0;
}

bool TSheet::ReadText(std::vector<std::string>& lines, TDataBuffer* reader, Prompter& prompter) {
  lines.clear();
  MaxLineWidth = 0;
  const uint8_t* first = nullptr;
  if (reader != nullptr) {
    try {
      first = reader->GetSheet(Body.TextPos(), Body.BlockIndex());
    } catch (const EmptyBufError&) {
      first = nullptr;
    }
  }
  if (first == nullptr) {
    prompter.Message("File seek failed for this sheet");
    return false;
  }
  // Normally ends at the end line, which is stored too and counts towards MaxLineWidth. The limit
  // stops a text that has no end line.
  while (lines.size() < kMaxSheetLines) {
    std::string line = reader->ReadLine();
    MaxLineWidth = std::max<int16_t>(MaxLineWidth, static_cast<int16_t>(line.size()));
    const bool end = line == kSheetEndLine;
    lines.push_back(std::move(line));
    if (end) break;
  }
  if (lines.size() <= 1) return true;
  lines[0] = lines[0].empty() ? std::string(kTitlePage) : TitleCase(lines[0]);
  // The end line is made empty so that the loop below removes it together with the blank lines
  // before it. Example: title, "a", "", end line becomes title, "a", and LineCount is 2. If the
  // line limit ended the reading, the last line is ordinary text and stays.
  if (lines.back() == kSheetEndLine) lines.back().clear();
  while (lines.size() > 1 && lines.back().empty()) lines.pop_back();
  LineCount = static_cast<int16_t>(lines.size());
  return true;
}

bool TSheet::CopyText(TDataBuffer& reader, OutDataBuffer& writer) {
  TextLocation from;
  from.TextPos = Body.TextPos();
  from.BlockIndex = Body.BlockIndex();
  from.BlockCount = Body.BlockCount();
  TextLocation to;
  // Body is changed only after the copy has succeeded. BlockCount stays, as the blocks are copied
  // unchanged. The new location is only in memory until the sheet record is written.
  if (!writer.CopySheet(reader, from, to)) return false;
  Body.SetTextPos(to.TextPos);
  Body.SetBlockIndex(to.BlockIndex);
  return true;
}

bool TSheet::ApplyHeaderChange(const HeaderChange& change, TFileCluster& store) {
  // Marking the entries as stored makes Write rewrite a dirty one at its Position and skip a clean
  // one, instead of appending a second record. The positions must therefore be those of this
  // store.
  if (IssuerEntry) IssuerEntry->Stored = true;
  if (DocketEntry) {
    DocketEntry->Stored = true;
    Body.SetDocketRecord(DocketEntry->Position);
  }
  // Taken without a test, unlike the fields below, where 0 leaves the sheet's value alone. A
  // change must carry the cite the sheet is to have, even if it is the old one.
  Body.SetOrderCite(change.Cite);
  // Status is a code 0..6; anything else (the "leave as it is" value 7, or an unset choice) keeps
  // the sheet's own status and refund flag, so no invalid status is ever written.
  if (change.Status < kKeepStatus) {
    Body.SetStatus(change.Status);
    if (!change.RefundIgnored) Body.SetRefund(change.Refund ? 1 : 0);
  }
  if (change.OrderType > 0) Body.SetOrderType(static_cast<uint8_t>(change.OrderType));
  if (change.FilingDate != 0) Body.SetFilingDate(change.FilingDate);
  if (change.SheetType > 0) Body.SetSheetType(static_cast<uint8_t>(change.SheetType & 0xFF));
  return Rewrite(store, Position);
}

bool TSheet::Rewrite(TFileCluster& store, int32_t position) {
  Services& ctx = store.Context();
  ctx.fs.SetFileMode(FileMode::ReadWrite);
  const bool openedHere = !store.HdrOpen();
  if (openedHere && !store.OpenHdr()) return false;
  // The destructor closes the HDR file on each way out, including an EInOutError from a write, but
  // leaves it open for a caller who had it open already.
  struct CloseIfOpened {
    TFileCluster& store;
    bool opened;
    ~CloseIfOpened() {
      if (opened) store.CloseHdr();
    }
  } closer{store, openedHere};

  Position = position;
  // The entries go first because an appended entry gets its record number only by being written:
  // one appended as record 120 puts 120 into the sheet's IssuerRecord. If a later write fails,
  // entries already written are stored and clean, so a repeated Rewrite does not append them
  // again.
  if (IssuerEntry) Body.SetIssuerRecord(IssuerEntry->Write(store));
  if (DocketEntry) Body.SetDocketRecord(DocketEntry->Write(store));
  Body.SetUpdDate(TodayPacked(ctx.clock));
  store.WriteRecordAt(Body.ToRecord(), position);
  return true;
}

}  // namespace korva
