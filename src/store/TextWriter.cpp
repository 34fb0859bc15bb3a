#include "store/TextWriter.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

#include "platform/DosFs.h"
#include "platform/Prompter.h"
#include "store/ChunkImploder.h"
#include "store/Compression.h"

namespace korva {

namespace {

constexpr int kMarkerOffset = kBlockSize - 1;  // byte 255: the end marker
constexpr uint8_t kCR = 0x0D;
constexpr uint8_t kFF = 0x0C;

constexpr char kNewDiskNeeded[] = "Won't fit, new disk needed";

// A plain file's text goes to disk in the background as it grows, a megabyte at a time: the
// flush that makes the texts part of the store then waits for little more than the last one.
constexpr int64_t kWriteBackBytes = 1 << 20;

// Stores the end line CR FF at p.
void PutEndLine(uint8_t* p) {
  p[0] = 2;
  p[1] = kCR;
  p[2] = kFF;
}

}  // namespace

OutDataBuffer::OutDataBuffer(DosFs& fs, Prompter& prompter, std::string dbfPath, bool compressed)
    : TDataBuffer(fs, prompter, std::move(dbfPath), compressed, NoOpen{}),
      out_(kWindowBytes, 0) {
  keepChunks_ = false;
  OutDataBuffer::Open();
}

OutDataBuffer::~OutDataBuffer() {
  if (isOpen_) {
    try {
      Close();
    } catch (...) {
      // Nothing more can be done for the held blocks here; Close() reports what went wrong.
    }
  }
  DropPending();
}

void OutDataBuffer::Open() {
  // Blocks held from before belong to sheets whose locations have been handed out: write them
  // before the buffer starts again empty. When that fails, their loss is still to be answered
  // for.
  bool kept = !(isOpen_ && blocksHeld_ > 0) || Flush();
  if (isOpen_) kept = WritePending() && kept;
  lostText_ = !kept;
  finished_ = false;
  ended_ = false;
  endedEmpty_ = false;
  dropped_ = false;
  // A descriptor kept from the last close serves again only while the path names its file: a
  // descriptor of a file replaced since is never written through.
  const bool reuse = keepFile_ && file_ && file_->IsOpen() && file_->Writable() && file_->StillNamedBy(Path());
  if (reuse)
    isOpen_ = false;
  else
    CloseFile();
  ResetWindow();
  blocksHeld_ = 0;
  outLinePos_ = 1;
  std::fill(out_.begin(), out_.end(), 0);
  Fs().SetFileMode(FileMode::ReadWrite);
  int64_t size = 0;
  try {
    if (!reuse) OpenFile();
    size = FileSize();
  } catch (const EInOutError&) {
    CloseFile();
    Prompt().ask(MessageKind::Error, "Can't create DBF file", Buttons::OK);
    throw;
  }
  isOpen_ = true;
  // A plain file whose last block is incomplete (a write cut short) gets its next blocks at the
  // next whole block, so that block n stays at byte n * 256.
  outFirst_ = Compressed() ? size : (size + kBlockSize - 1) / kBlockSize;
}

void OutDataBuffer::Close() { CloseAfter(&OutDataBuffer::WriteAllPending); }

void OutDataBuffer::CloseAfter(void (OutDataBuffer::*settle)()) {
  if (!isOpen_) return;
  try {
    if (!finished_ && !endedEmpty_) Flush();
    (this->*settle)();
  } catch (...) {
    DropPending();
    CloseFile();
    throw;
  }
  CloseOrKeepFile();
}

void OutDataBuffer::WriteAllPending() { WritePending(); }

void OutDataBuffer::Settle() {
  // Chunks still with the workers go out first: records written after this may point at them.
  if (isOpen_) WritePending();
  if (lostText_) throw EDiskOverrun(kNewDiskNeeded);
}

void OutDataBuffer::SettleEnded() {
  if (!ended_) {
    Settle();
    return;
  }
  while (isOpen_ && chunksWritten_ < endedChunks_ && Pending() > 0) WriteOldest();
  if (lostText_) throw EDiskOverrun(kNewDiskNeeded);
}

void OutDataBuffer::SyncToDisk() {
  Settle();
  if (isOpen_ && file_) File().Sync();
}

void OutDataBuffer::CloseToDisk() { CloseAfter(&OutDataBuffer::SyncToDisk); }

void OutDataBuffer::CloseSettled() { CloseAfter(&OutDataBuffer::Settle); }

void OutDataBuffer::CloseOrKeepFile() {
  if (keepFile_ && file_ && file_->IsOpen() && !lostText_)
    isOpen_ = false;
  else
    CloseFile();
}

void OutDataBuffer::TakeBack(int64_t size) {
  lostText_ = true;
  try {
    if (FileSize() > size) File().Truncate(size);
  } catch (const EInOutError&) {
    // The rest of the failed write-out stays at the end of the file, where no record points.
  }
}

// A chunk that is with the workers: its offset is not known yet. The chunk being filled is the
// next after the last one handed out.
int32_t OutDataBuffer::Position() const {
  if (!Compressed()) return int32_t(outFirst_ + blocksHeld_);
  if (Pending() > 0) return int32_t(-1 - int64_t(chunksOut_));
  return int32_t(outFirst_);
}

bool OutDataBuffer::WriteBlock(const uint8_t* data, size_t size) {
  RefuseWhenFinished();
  // Held blocks go first, to the place their sheets were promised.
  if (blocksHeld_ > 0) Flush();
  WritePending();
  const int64_t before = FileSize();
  try {
    endedEmpty_ = false;
    File().Append(data, size);
    const int64_t fileSize = FileSize();
    outFirst_ = Compressed() ? fileSize : (fileSize + kBlockSize - 1) / kBlockSize;
  } catch (const EInOutError&) {
    TakeBack(before);
    throw EDiskOverrun(kNewDiskNeeded);
  }
  return true;
}

// ---- Filling blocks ---------------------------------------------------------------------------

// Stores one line at the next free byte; it may run on into the next block (the buffer has one
// block more than it can hold, for the line that runs past block 99). Answers true when the
// buffer is full.
bool OutDataBuffer::AddLine(std::string_view line) {
  if (blocksHeld_ >= kMaxChunkBlocks) return true;
  const int length = int(std::min(line.size(), size_t(kMaxLineLength)));
  uint8_t* p = OutBlock(blocksHeld_) + (outLinePos_ - 1);
  p[0] = uint8_t(length);
  std::memcpy(p + 1, line.data(), size_t(length));
  const int next = outLinePos_ + length + 1;
  if (next < kBlockSize) {
    outLinePos_ = next;
    return false;
  }
  ++blocksHeld_;
  if (next == kBlockSize) {
    // The line ends at byte 254, which would put the next length byte at byte 255, where a
    // reader of a sheet's last block expects the end marker. One space appended makes it end at
    // byte 255 instead.
    p[0] = uint8_t(length + 1);
    p[1 + length] = ' ';
    outLinePos_ = 1;
  } else {
    outLinePos_ = next - kBlockSize;
  }
  return blocksHeld_ >= kMaxChunkBlocks;
}

// Ends the sheet in its last block (the layouts are described in TextWriter.h) and puts the end
// marker at byte 255. Answers true when the buffer had no block left for the end line.
bool OutDataBuffer::EndSheet() {
  const int room = kBlockSize - outLinePos_;  // free bytes before byte 255
  uint8_t* block = OutBlock(blocksHeld_);
  uint8_t* p = block + (outLinePos_ - 1);
  if (room >= 5) {
    // The end line, then a filler line of spaces that ends at byte 253.
    PutEndLine(p);
    const int filler = room - 5;
    p[3] = uint8_t(filler);
    std::memset(p + 4, ' ', size_t(filler));
  } else if (room == 3 || room == 4) {
    PutEndLine(p);
  } else if (room == 2) {
    // Only two bytes before the marker: the one-character line FF.
    p[0] = 1;
    p[1] = kFF;
  } else if (room == 0) {
    // The block is full to byte 255 (AddLine never leaves it so): the end line goes into a
    // block of its own.
    if (blocksHeld_ >= kMaxChunkBlocks) return true;
    ++blocksHeld_;
    block = OutBlock(blocksHeld_);
    PutEndLine(block);
  }
  // room == 1: the marker alone ends the sheet.
  block[kMarkerOffset] = kEndMarker;
  ++blocksHeld_;
  outLinePos_ = 1;
  return false;
}

// One attempt at storing a sheet from the next free block. Answers true when the buffer filled
// before the sheet was complete.
bool OutDataBuffer::Fill(const TSheetLines& lines, TextLocation& where) {
  where.TextPos = Position();
  where.BlockIndex = uint8_t(blocksHeld_);
  if (blocksHeld_ >= kMaxChunkBlocks) return true;
  for (std::string_view line : lines) {
    if (AddLine(line)) return true;
  }
  return EndSheet();
}

// The blocks a sheet takes when stored from byte 0 of a block, counted as AddLine and EndSheet
// lay it out.
int OutDataBuffer::BlocksNeeded(const TSheetLines& lines) {
  int blocks = 0;
  int pos = 1;
  for (std::string_view line : lines) {
    const int next = pos + int(std::min(line.size(), size_t(kMaxLineLength))) + 1;
    if (next < kBlockSize) {
      pos = next;
    } else {
      ++blocks;
      pos = next == kBlockSize ? 1 : next - kBlockSize;
    }
  }
  if (pos == kBlockSize) ++blocks;  // the end line needs a block of its own
  return blocks + 1;
}

bool OutDataBuffer::WriteSheet(const std::vector<std::string>& lines, TextLocation& where) {
  return WriteSheet(TSheetLines(lines), where);
}

bool OutDataBuffer::WriteSheet(const TSheetLines& lines, TextLocation& where) {
  RefuseWhenFinished();
  // A sheet larger than a whole load is refused before anything of it is stored, so that no
  // record can point at text without an end and the held sheets stay as they are.
  if (BlocksNeeded(lines) > kMaxChunkBlocks) {
    Prompt().ask(MessageKind::Error, "Won't fit, Page too large", Buttons::OK);
    return false;
  }
  TextLocation at;
  if (Fill(lines, at)) {
    // Written whole into the next load. What the first attempt stored is written out with the
    // sheets before it; no location points at it.
    Flush();
    if (Fill(lines, at)) {
      // Cannot happen for a sheet of at most 100 blocks; never hand out a location for it.
      blocksHeld_ = 0;
      outLinePos_ = 1;
      std::fill(out_.begin(), out_.end(), 0);
      Prompt().ask(MessageKind::Error, "Won't fit, Page too large", Buttons::OK);
      return false;
    }
  }
  at.BlockCount = uint8_t(blocksHeld_ - at.BlockIndex);
  where = at;
  endedEmpty_ = false;
  return true;
}

bool OutDataBuffer::CopyBlocks(const uint8_t* source, int count, TextLocation& where) {
  RefuseWhenFinished();
  if (count < 1 || count > kMaxChunkBlocks) return false;
  bool result = true;
  if (blocksHeld_ + count > kMaxChunkBlocks) result = Flush();
  where.TextPos = Position();
  where.BlockIndex = uint8_t(blocksHeld_);
  where.BlockCount = uint8_t(count);
  std::memcpy(OutBlock(blocksHeld_), source, size_t(count) * kBlockSize);
  blocksHeld_ += count;
  outLinePos_ = 1;
  endedEmpty_ = false;
  return result;
}

bool OutDataBuffer::CopySheet(TDataBuffer& source, const TextLocation& from, TextLocation& to) {
  const uint8_t* blocks = source.SheetBlocks(from.TextPos, from.BlockIndex, from.BlockCount);
  if (blocks == nullptr) return false;
  return CopyBlocks(blocks, from.BlockCount, to);
}

// ---- Writing out ------------------------------------------------------------------------------

bool OutDataBuffer::Flush() { return WriteOutHeld(false); }

// here: a compressed chunk is imploded on this thread, after the chunks the workers hold.
bool OutDataBuffer::WriteOutHeld(bool here) {
  // The buffer starts again empty however the write-out ends.
  struct Restart {
    OutDataBuffer& w;
    ~Restart() {
      w.blocksHeld_ = 0;
      w.outLinePos_ = 1;
      std::fill(w.out_.begin(), w.out_.end(), 0);
    }
  } restart{*this};
  return Compressed() ? Compress(here) : WritePlain();
}

bool OutDataBuffer::WriteOut() {
  const bool held = blocksHeld_ == 0 || WriteOutHeld(true);
  return WritePending() && held;
}

bool OutDataBuffer::WritePlain() {
  if (blocksHeld_ == 0) return true;
  const int64_t size = FileSize();
  try {
    const int64_t at = outFirst_ * kBlockSize;
    if (size < at) {
      // Complete an incomplete last block with zeros (see Open).
      std::vector<uint8_t> zeros(size_t(at - size), 0);
      File().WriteCounted(size, zeros.data(), zeros.size());
    }
    // The file now ends at the end of the blocks, or further when it was longer already.
    const int64_t end = at + int64_t(blocksHeld_) * kBlockSize;
    File().WriteCounted(at, out_.data(), size_t(blocksHeld_) * kBlockSize);
    outFirst_ = (std::max(size, end) + kBlockSize - 1) / kBlockSize;
    // Each megabyte of the file is started once the text has passed its end: whole pages
    // that no later write-out touches, whichever writer wrote them.
    const int64_t from = std::min(size, at) / kWriteBackBytes * kWriteBackBytes;
    const int64_t to = end / kWriteBackBytes * kWriteBackBytes;
    if (to > from) File().StartWriteBack(from, to - from);
  } catch (const EInOutError& e) {
    TakeBack(size);
    if (e.Code() == EInOutError::kDiskFull) throw EDiskOverrun(kNewDiskNeeded);
    Prompt().Message("Write error,probably hardware; code=" + std::to_string(e.Code()));
    return false;
  }
  return true;
}

// Writes the held blocks (possibly none) as one chunk at the end of the file; with workers,
// hands them over instead. When the writer is to wait for the workers anyway (here), this thread
// implodes the chunk itself meanwhile and writes it out after theirs.
bool OutDataBuffer::Compress(bool here) {
  const size_t size = size_t(blocksHeld_) * kBlockSize;
  if (imploder_ != nullptr && imploder_->TakesNextChunk()) {
    // Every slot holding a chunk, the oldest is waited for and written out: this one takes its
    // slot. Imploding this one here instead would have to wait for all of theirs before it
    // could be written, and leave the workers idle meanwhile.
    bool written = true;
    if (!here && Pending() >= size_t(imploder_->Slots())) written = WriteOldest();
    if (!here) {
      try {
        imploder_->Submit(out_.data(), size);
      } catch (const std::bad_alloc&) {
        Prompt().Message("Not enough RAM for Zip Output Buffer");
        throw EAbort();
      }
      ++compressions_;
      ++chunksOut_;
      return written;
    }
    int rc = kDclOk;
    bool outOfMemory = false;
    try {
      rc = ImplodeChunk(out_.data(), size, own_);
    } catch (const std::bad_alloc&) {
      outOfMemory = true;
    }
    ++compressions_;
    // The chunks before it go first, as they would have on this thread alone.
    written = WritePending();
    if (outOfMemory) {
      Prompt().Message("Not enough RAM for Zip Output Buffer");
      throw EAbort();
    }
    if (rc != kDclOk) {
      Prompt().Message("Error zipping output file, code:" + std::to_string(rc));
      throw EAbort();
    }
    chunk_.swap(own_);
    ++chunksOut_;
    return AppendChunk() && written;
  }
  int rc = kDclOk;
  try {
    rc = ImplodeChunk(out_.data(), size, chunk_);
  } catch (const std::bad_alloc&) {
    Prompt().Message("Not enough RAM for Zip Output Buffer");
    throw EAbort();
  }
  ++compressions_;
  if (rc != kDclOk) {
    Prompt().Message("Error zipping output file, code:" + std::to_string(rc));
    throw EAbort();
  }
  ++chunksOut_;
  return AppendChunk();
}

// Takes the oldest chunk back from the workers and writes it out. A failed implode ends the
// writing there, as it would have on this thread: the chunks after it are dropped.
bool OutDataBuffer::WriteOldest() {
  int rc = kDclOk;
  try {
    rc = imploder_->TakeOldest(chunk_);
  } catch (const std::bad_alloc&) {
    DropPending();
    Prompt().Message("Not enough RAM for Zip Output Buffer");
    throw EAbort();
  } catch (...) {
    DropPending();
    throw;
  }
  if (rc != kDclOk) {
    DropPending();
    Prompt().Message("Error zipping output file, code:" + std::to_string(rc));
    throw EAbort();
  }
  return AppendChunk();
}

// Appends chunk_ at the end of the file as the next chunk.
bool OutDataBuffer::AppendChunk() {
  if (imploder_ != nullptr) offsets_.push_back(outFirst_);
  ++chunksWritten_;
  const int64_t before = FileSize();
  try {
    File().Append(chunk_.data(), chunk_.size());
    outFirst_ = FileSize();
  } catch (const EInOutError&) {
    // The next chunk goes where this one should have: a chunk cut short in between would hide
    // every chunk after it from a reader that walks the chunks.
    TakeBack(before);
    try {
      outFirst_ = FileSize();
    } catch (const EInOutError&) {
    }
    Prompt().Message(kNewDiskNeeded);
    return false;
  }
  return true;
}

// The chunks with the workers are given up; their locations stay resolvable (to where the next
// chunk goes) so that no caller meets a location it cannot read.
void OutDataBuffer::DropPending() {
  if (Pending() == 0) return;
  dropped_ = true;
  if (imploder_ != nullptr) imploder_->DropPending();
  while (chunksWritten_ < chunksOut_) {
    if (imploder_ != nullptr) offsets_.push_back(outFirst_);
    ++chunksWritten_;
  }
}

bool OutDataBuffer::WritePending() {
  bool written = true;
  while (Pending() > 0) written = WriteOldest() && written;
  return written;
}

void OutDataBuffer::SetImploder(ChunkImploder* imploder) {
  if (!Compressed() || imploder == imploder_) return;
  WritePending();
  imploder_ = imploder;
  offsets_.clear();
  firstOffset_ = chunksWritten_;
}

void OutDataBuffer::EndText() {
  RefuseWhenFinished();
  if (!isOpen_) return;
  WriteOutHeld(false);
  ended_ = true;
  endedEmpty_ = true;
  endedChunks_ = chunksOut_;
}

void OutDataBuffer::FinishText() {
  if (!Compressed() || imploder_ == nullptr || finished_ || !isOpen_) return;
  WriteOutHeld(true);
  finished_ = true;
}

void OutDataBuffer::RefuseWhenFinished() const {
  if (finished_) throw std::logic_error("text stored after the writer's text was finished");
}

int32_t OutDataBuffer::FinalTextPos(int32_t textPos) {
  if (textPos >= 0 || !Compressed()) return textPos;
  const uint64_t chunk = uint64_t(-(int64_t(textPos) + 1));
  // Where a chunk goes is known once every chunk before it is written out.
  while (chunksWritten_ < chunk && Pending() > 0) WriteOldest();
  if (chunk == chunksWritten_) return int32_t(outFirst_);
  if (chunk >= firstOffset_ && chunk < chunksWritten_ && chunk - firstOffset_ < offsets_.size())
    return int32_t(offsets_[size_t(chunk - firstOffset_)]);
  throw std::logic_error("text position " + std::to_string(textPos) + " was not handed out by this writer");
}

}  // namespace korva
