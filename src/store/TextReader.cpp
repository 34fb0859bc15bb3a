#include "store/TextReader.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/DosFs.h"
#include "platform/Prompter.h"
#include "store/Compression.h"

namespace korva {

namespace {

// A line's length byte may stand at offset 252 or later of a block only when the block is not a
// sheet's last one: there the writer leaves no room for the end line and ends the sheet with
// the end marker alone (LinePos is 1-based, so offset 252 is LinePos 253).
constexpr int kLastLineStart = 253;
constexpr int kMarkerOffset = kBlockSize - 1;  // byte 255: the end marker of a sheet's last block
// The plain kind re-reads this many blocks before a sheet asked for behind the window, so that
// reading a little backwards does not re-read at every step.
constexpr int64_t kBackwardBlocks = 60;

constexpr char kReadError[] = "Error reading DBF";

}  // namespace

TDataBuffer::TDataBuffer(DosFs& fs, Prompter& prompter, std::string dbfPath, bool compressed)
    : TDataBuffer(fs, prompter, std::move(dbfPath), compressed, NoOpen{}) {
  TDataBuffer::Open();
}

TDataBuffer::TDataBuffer(DosFs& fs, Prompter& prompter, std::string dbfPath, bool compressed,
                         NoOpen)
    : fs_(fs),
      prompter_(prompter),
      path_(std::move(dbfPath)),
      compressed_(compressed),
      buffer_(compressed ? kWindowBytes : kPlainWindowBytes, 0) {}

TDataBuffer::~TDataBuffer() = default;

void TDataBuffer::OpenFile() {
  CloseFile();
  auto file = std::make_unique<ByteFile>(fs_);
  file->Open(path_);
  file_ = std::move(file);
}

void TDataBuffer::CloseFile() {
  if (file_) file_->Close();
  file_.reset();
  isOpen_ = false;
}

void TDataBuffer::ResetWindow() {
  firstBlock_ = 0;
  lastIndex_ = -1;
  linePos_ = 1;
  currentBlock_ = 0;
  chunkLoaded_ = false;
  chunkClean_ = false;
  ended_ = false;
  // The kept chunks' storage serves again; what it held is forgotten.
  for (KeptChunk& k : kept_) spareWindows_.push_back(std::move(k.blocks));
  kept_.clear();
  inputAt_ = -1;
  inputHeld_ = 0;
  readAhead_ = kFirstChunkRead;
}

int64_t TDataBuffer::FileSize() { return file_->Size(); }

void TDataBuffer::Open() {
  Restart();
  // Nothing is read yet: the first sheet asked for reads its own window (plain) or explodes its
  // own chunk (compressed). Reading the start of the file here would cost a needless read or
  // explode each time a reader is opened (the header lists open one per volume), usually of
  // another volume's text.
  try {
    OpenFile();
    isOpen_ = true;
  } catch (const EInOutError& e) {
    CloseFile();
    prompter_.MessageIfRefused(e);
    prompter_.Message("Cannot open input file");
  }
}

void TDataBuffer::Close() { CloseFile(); }

bool TDataBuffer::StillNamesItsFile() const { return isOpen_ && file_ && file_->StillNamedBy(path_); }

void TDataBuffer::Restart() {
  ResetWindow();
  fs_.SetFileMode(FileMode::ReadOnlyShared);
}

// ---- Finding a sheet --------------------------------------------------------------------------

const uint8_t* TDataBuffer::GetSheet(int32_t position, int blockIndex) {
  // Until the sheet is found, lines read as the end of the sheet: a caller that reads on after a
  // failure gets nothing of another sheet.
  ended_ = true;
  linePos_ = 1;
  if (!isOpen_) return nullptr;
  if (compressed_) {
    if (!PositionCompressed(position)) return nullptr;
    // The block index comes from the sheet record: it must name a block the chunk really holds.
    if (blockIndex < 0 || blockIndex > lastIndex_) return nullptr;
    currentBlock_ = blockIndex;
  } else if (!PositionPlain(position)) {
    return nullptr;
  }
  ended_ = false;
  return Block(currentBlock_);
}

bool TDataBuffer::PositionPlain(int32_t position) {
  if (position < 0) {
    // No block lies before the start of the file: the seek fails.
    lastIndex_ = -1;
    prompter_.Message(kReadError);
    return false;
  }
  const int64_t d = int64_t(position) - firstBlock_;
  if (d < 0) {
    int64_t start = position < kMaxChunkBlocks ? 0 : position - kBackwardBlocks;
    return ReadBlocks(start, position);
  }
  if (d <= lastIndex_) {
    // The sheet lies wholly in the window when one of the blocks from it on ends a sheet.
    for (int i = int(d); i <= lastIndex_; ++i) {
      if (Block(i)[kMarkerOffset] == kEndMarker) {
        currentBlock_ = int(d);
        return true;
      }
    }
  }
  return ReadBlocks(position, position);
}

bool TDataBuffer::ReadBlocks(int64_t start, int64_t target, bool limited) {
  firstBlock_ = int32_t(start);
  currentBlock_ = int(target - start);
  lastIndex_ = -1;
  size_t want = buffer_.size();
  if (limited && readEnd_ > target) want = std::min(want, size_t(readEnd_ - start) * kBlockSize);
  size_t got = 0;
  try {
    got = file_->ReadAt(start * kBlockSize, buffer_.data(), want);
  } catch (const EInOutError&) {
    prompter_.Message(kReadError);
    return false;
  }
  lastIndex_ = int(got / kBlockSize) - 1;
  // Nothing of the sheet was read (the position lies at or past the end of the file, or only a
  // part of its first block is there).
  if (currentBlock_ > lastIndex_) throw EmptyBufError("Empty Buffer");
  return true;
}

bool TDataBuffer::PositionCompressed(int32_t position) {
  if (chunkLoaded_ && position == firstBlock_) return true;
  // The window's chunk and a kept one trade places: no blocks are copied.
  const bool keepCurrent = keepChunks_ && chunkLoaded_ && chunkClean_;
  for (auto it = kept_.begin(); it != kept_.end(); ++it) {
    if (it->offset != position) continue;
    const int lastIndex = it->lastIndex;
    buffer_.swap(it->blocks);
    if (keepCurrent) {
      it->offset = firstBlock_;
      it->lastIndex = lastIndex_;
      std::rotate(it, it + 1, kept_.end());  // the newest last
    } else {
      kept_.erase(it);
    }
    firstBlock_ = position;
    lastIndex_ = lastIndex;
    chunkLoaded_ = true;
    chunkClean_ = true;
    return true;
  }
  if (keepCurrent) {
    // The oldest kept chunk makes room, its storage taken for the window.
    std::vector<uint8_t> window;
    if (kept_.size() >= kKeptChunks) {
      window = std::move(kept_.front().blocks);
      kept_.erase(kept_.begin());
    } else if (!spareWindows_.empty()) {
      window = std::move(spareWindows_.back());
      spareWindows_.pop_back();
    } else {
      window.resize(kWindowBytes);
    }
    buffer_.swap(window);
    kept_.push_back({firstBlock_, lastIndex_, std::move(window)});
  }
  return DecompressChunk(position);
}

// ---- Chunks -----------------------------------------------------------------------------------

bool TDataBuffer::EnsureInputBuffers(size_t size) {
  if (input_.size() >= size) return true;
  inputAt_ = -1;  // what the buffer held is gone
  inputHeld_ = 0;
  try {
    std::vector<uint8_t>().swap(input_);
    input_.resize(size);
  } catch (const std::bad_alloc&) {
    prompter_.ask(MessageKind::Error, "Can't get RAM for input buffers", Buttons::OK);
    return false;
  }
  return true;
}

// Reads the chunk at offset into the input buffer, its length word first (at inputChunk_):
// *length receives the bytes after the word. The word and the start of the data come in one read
// (most chunks are smaller than that read), the rest, if any, in a second. A reader that keeps
// chunks reads further ahead and takes a chunk that lies wholly in the bytes it read last from
// them: a volume's chunks follow one another in the file. False when there is no chunk there (the
// offset lies at or past the end of the file) or no memory for it. A length word that cannot be
// read shows "Bad DBF read, probably hardware error"; a read error, or a length that is shorter
// than the word itself or runs past the end of the file, shows "zipRead failed"; both abandon
// the operation (EAbort).
bool TDataBuffer::ReadChunk(int64_t offset, size_t* length) {
  constexpr size_t kMostReadAhead = 64 * 1024;  // bytes a reader that keeps chunks reads at most
  firstBlock_ = int32_t(offset);
  lastIndex_ = -1;
  if (inputAt_ >= 0 && offset >= inputAt_ &&
      offset - inputAt_ + int64_t(kChunkLengthBytes) <= int64_t(inputHeld_)) {
    const size_t at = size_t(offset - inputAt_);
    const size_t chunkLength = ChunkLength(input_.data() + at);
    // A length that does not fit is read again from the file, which says what is wrong with it.
    if (chunkLength >= kChunkLengthBytes && at + chunkLength <= inputHeld_) {
      inputChunk_ = at;
      *length = chunkLength - kChunkLengthBytes;
      return true;
    }
  }
  // Reading on where the last read ended reads twice as far ahead as that one did (a volume's
  // few chunks cost few bytes more than they hold, a long run few reads).
  if (keepChunks_ && inputAt_ >= 0 && offset >= inputAt_ && offset <= inputAt_ + int64_t(inputHeld_))
    readAhead_ = std::min(readAhead_ * 2, kMostReadAhead);
  inputAt_ = -1;
  inputHeld_ = 0;
  inputChunk_ = 0;
  try {
    const int64_t size = FileSize();
    if (offset < 0 || offset >= size) return false;
    const size_t first = size_t(std::min<int64_t>(size - offset, int64_t(readAhead_)));
    if (!EnsureInputBuffers(first)) return false;
    const size_t got = file_->ReadAt(offset, input_.data(), first);
    if (got < kChunkLengthBytes) {
      prompter_.Message("Bad DBF read, probably hardware error");
      throw EAbort();
    }
    const size_t chunkLength = ChunkLength(input_.data());
    if (chunkLength < kChunkLengthBytes || offset + int64_t(chunkLength) > size) {
      prompter_.Message("zipRead failed");
      throw EAbort();
    }
    if (got < chunkLength) {
      if (input_.size() < chunkLength) {
        // The buffer grows keeping the bytes read so far.
        const std::vector<uint8_t> head(input_.begin(), input_.begin() + std::ptrdiff_t(got));
        if (!EnsureInputBuffers(chunkLength)) return false;
        std::memcpy(input_.data(), head.data(), got);
      }
      const size_t rest = chunkLength - got;
      if (file_->ReadAt(offset + int64_t(got), input_.data() + got, rest) < rest) {
        prompter_.Message("zipRead failed");
        throw EAbort();
      }
    }
    *length = chunkLength - kChunkLengthBytes;
    if (keepChunks_) {
      // A writer's file changes under it: only a reader takes chunks from what it read before.
      inputAt_ = offset;
      inputHeld_ = std::max(got, chunkLength);
    }
    return true;
  } catch (const EInOutError&) {
    prompter_.Message("zipRead failed");
    throw EAbort();
  }
}

// Explodes the chunk at offset into the window (at most 100 blocks; a partial last block is not
// counted). Data that fails its check raises EUnzipError; another result of the kit asks
// "UNZIP returned error code " + code: OK keeps what was exploded, Cancel fails.
bool TDataBuffer::DecompressChunk(int64_t offset) {
  chunkLoaded_ = false;
  chunkClean_ = false;
  if (exploded_ != nullptr) {
    size_t written = 0;
    if (exploded_->Take(offset, buffer_.data(), &written)) {
      firstBlock_ = int32_t(offset);
      lastIndex_ = int(written / kBlockSize) - 1;
      ++decompressions_;
      chunkLoaded_ = true;
      chunkClean_ = true;
      return true;
    }
  }
  size_t length = 0;
  if (!ReadChunk(offset, &length)) return false;
  size_t written = 0;
  const int rc = ExplodeChunk(input_.data() + inputChunk_ + kChunkLengthBytes, length, buffer_.data(),
                              size_t(kChunkBytes), &written);
  ++decompressions_;
  const int blocks = int(written / kBlockSize);
  if (rc == kDclOk || rc == kDclOutputStopped) {
    lastIndex_ = blocks - 1;
    chunkLoaded_ = true;
    chunkClean_ = true;
    return true;
  }
  if (rc == kDclBadData) throw EUnzipError("Zip data check failed, probable I/O error");
  const Answer answer = prompter_.ask(
      MessageKind::Error, "UNZIP returned error code " + std::to_string(rc), Buttons::OKCancel);
  if (answer != Answer::OK) return false;
  lastIndex_ = blocks - 1;
  chunkLoaded_ = true;
  return true;
}

// ---- Lines ------------------------------------------------------------------------------------

void TDataBuffer::DamagedSheet(std::string& line) {
  ended_ = true;
  prompter_.Message(kReadError);
  line = kSheetEndLine;
}

// Moves a plain window on by its length: the last block becomes block 0 (the line being read
// starts there) and the blocks after it in the file are read behind it. False when no further
// block could be read.
bool TDataBuffer::MoveWindowOn() {
  if (lastIndex_ > 0) std::memcpy(buffer_.data(), Block(lastIndex_), kBlockSize);
  firstBlock_ += lastIndex_;
  currentBlock_ = 0;
  lastIndex_ = 0;
  size_t got = 0;
  try {
    got = file_->ReadAt((int64_t(firstBlock_) + 1) * kBlockSize, buffer_.data() + kBlockSize,
                        size_t(kChunkBytes));
  } catch (const EInOutError&) {
    return false;
  }
  lastIndex_ = int(got / kBlockSize);
  return lastIndex_ > 0;
}

std::string TDataBuffer::ReadLine() {
  std::string line;
  ReadLine(line);
  return line;
}

void TDataBuffer::ReadLine(std::string& line) { line.assign(ReadLineView()); }

std::string_view TDataBuffer::DamagedSheetView() {
  ended_ = true;
  prompter_.Message(kReadError);
  return kSheetEndLine;
}

std::string_view TDataBuffer::ReadLineView() {
  if (ended_) return kSheetEndLine;
  if (!isOpen_ || currentBlock_ < 0 || currentBlock_ > lastIndex_) return DamagedSheetView();

  const uint8_t* block = Block(currentBlock_);
  if (linePos_ >= kLastLineStart && block[kMarkerOffset] == kEndMarker) return kSheetEndLine;

  const int offset = linePos_ - 1;
  const int length = block[offset];
  const int next = linePos_ + 1 + length;
  if (next <= kBlockSize) {
    linePos_ = next;
    return {reinterpret_cast<const char*>(block + offset + 1), size_t(length)};
  }

  // The line runs into the next block, or ends at byte 255 so that the next line starts there.
  // The blocks lie one after another in the window, so the line is read across the boundary once
  // the next block is in the window.
  if (currentBlock_ == lastIndex_) {
    const bool more = !compressed_ && MoveWindowOn();
    if (!more && next > kBlockSize + 1) return DamagedSheetView();
  }
  const std::string_view line(reinterpret_cast<const char*>(Block(currentBlock_) + offset + 1),
                              size_t(length));
  currentBlock_ += 1;
  linePos_ = next - kBlockSize;
  return line;
}

const uint8_t* TDataBuffer::SheetBlocks(int32_t position, int blockIndex, int count) {
  if (count < 1 || count > kMaxChunkBlocks) {
    // The block count comes from the sheet record: no sheet has none or more than a chunk.
    ended_ = true;
    prompter_.Message(kReadError);
    return nullptr;
  }
  const uint8_t* first = GetSheet(position, blockIndex);
  if (first == nullptr) return nullptr;
  if (currentBlock_ + count - 1 <= lastIndex_) return first;
  if (!compressed_) {
    // The window may have been read from before the sheet: read it again from the sheet.
    if (!ReadBlocks(position, position, false)) return nullptr;
    if (count - 1 <= lastIndex_) return Block(0);
  }
  ended_ = true;
  prompter_.Message(kReadError);
  return nullptr;
}

}  // namespace korva
