#include "copy/Dupcheck.h"

#include "platform/CodePage.h"
#include "platform/DosFs.h"
#include "platform/Prompter.h"
#include "platform/ScopeExit.h"
#include "desk/AppContext.h"
#include "store/Cluster.h"
#include "store/Codes.h"
#include "store/Sheets.h"
#include "store/TextReader.h"
#include "store/TextWriter.h"

namespace korva {

TDupVerifier::TDupVerifier(TFileCluster& store, std::shared_ptr<PrimeObject> entry)
    : store_(store), entry_(std::move(entry)) {}

int32_t TDupVerifier::GetHeaders() {
  Services& ctx = store_.Context();
  titles_.clear();
  folded_.clear();
  live_ = 0;
  // Normal cursor and read/write mode again however the reading ends.
  struct Restore {
    Services& ctx;
    ~Restore() {
      ctx.prompter.busy(false);
      ctx.fs.SetFileMode(FileMode::ReadWrite);
    }
  } restore{ctx};
  ctx.prompter.busy(true);
  ctx.prompter.pump();
  ctx.fs.SetFileMode(FileMode::ReadOnlyShared);

  // A text writer that holds text still to be committed stays open: the text it gets from now
  // on starts a new chunk, as after the close and open of a writer (see KeepTextWriterOpen).
  OutDataBuffer* kept = keepWriterOpen_ && store_.DataOpen() ? store_.OutBuffer() : nullptr;
  auto release = [this, kept] {
    if (kept != nullptr)
      kept->EndText();
    else
      store_.CloseDataBuffer();
  };
  if (!entry_ || !store_.OpenDataBuffer()) return -1;
  if (!store_.OpenHdr()) {
    release();
    return -1;
  }
  ScopeExit close([this, release] {
    store_.CloseHdr();
    try {
      release();
    } catch (...) {
    }
  });

  TChainWalker walker(store_, entry_->Entry.FirstRecord());
  HdrRecord record;
  int32_t recNo = -1;
  if (!walker.Next(record, recNo) || record.Type() != kVolumeRecordType) {
    store_.Context().prompter.Message("Bad PRIME file entry. Can't find Volume record");
    return -1;
  }
  TDataBuffer* reader = store_.DataBuffer();
  while (walker.Next(record, recNo)) {
    if (record.Type() != kSheetRecordType) continue;
    TSheet sheet(SheetBody::FromRecord(record), recNo, entry_);
    if (sheet.Body.Status() != kStatusDeleted) ++live_;
    titles_.push_back(sheet.TitleLine(reader));
  }
  // titles_ holds still from here on: the lookup refers to its strings.
  folded_.reserve(titles_.size());
  for (const std::string& title : titles_) folded_.insert(title);
  return walker.EndedByEndRecord() ? walker.EndRecord() : -1;
}

bool TDupVerifier::isDuplicate(const std::string& title) const { return folded_.count(title) > 0; }

}  // namespace korva
