// TDataBuffer: the sheet text reader over a store's DBF file.
//
// Sheet text lives in 256-byte blocks (store/Records.h: kBlockSize, kEndMarker). Inside the
// blocks a sheet is a run of string[255] lines (a length byte and that many characters, no line
// terminator) that starts at byte 0 of a block and may run across block boundaries. The last
// line of a sheet is the end line CR FF and byte 255 of its last block is the end marker 0x0C;
// when the next line would start at offset 252 or later of a block whose byte 255 is the end
// marker, the sheet has ended as if CR FF had been read (the writer leaves no room for the end
// line there). TextWriter.h describes the five ways a sheet's last block is laid out.
//
// Plain kind ("TARDBF"): block n lies at byte n * 256; a sheet is found by its block number.
// Compressed kind ("ZIPDBF"): the file is a run of chunks, each a 2-byte little-endian length L
// (counting itself) and L - 2 bytes of imploded data that explode to 0..100 blocks; a sheet is
// found by the byte offset of its chunk and the index of its first block inside the chunk.
//
// The reader keeps a window of up to 101 blocks. A sheet that lies wholly in the window is found
// there without reading, so reading sheets in the order of their text positions reads each
// block (or explodes each chunk) once.
//
// Nothing read from the file is trusted: text positions, block indexes, chunk lengths and line
// lengths are checked against what was really read before they are used, and a sheet never runs
// past the stored text (the reader reports the damage and ends the sheet).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Errors.h"
#include "store/Records.h"

namespace korva {

class ByteFile;
class DosFs;
class Prompter;

// The compressed data of a chunk failed its check ("Zip data check failed, probable I/O error").
class EUnzipError : public EKorvaError {
 public:
  explicit EUnzipError(const std::string& message) : EKorvaError(message) {}
};

// A plain read for a sheet's blocks found nothing at the position ("Empty Buffer").
class EmptyBufError : public EKorvaError {
 public:
  explicit EmptyBufError(const std::string& message) : EKorvaError(message) {}
};

// The end line of every sheet: CR FF.
inline const std::string kSheetEndLine = "\r\f";

// Chunks of a compressed file already exploded elsewhere (ChunkExploder: workers reading ahead).
class TExplodedChunks {
 public:
  virtual ~TExplodedChunks() = default;
  // The chunk at offset, exploded whole, into blocks (room for kChunkBytes): *written receives
  // its bytes. False when it is not to be had here: the reader reads and explodes it itself.
  virtual bool Take(int64_t offset, uint8_t* blocks, size_t* written) = 0;
};

class TDataBuffer {
 public:
  static constexpr int kWindowBlocks = kMaxChunkBlocks + 1;             // blocks in the window
  static constexpr size_t kWindowBytes = size_t(kWindowBlocks) * kBlockSize;  // 25,856
  // A plain window reads this much at once (a run of sheets' blocks in one read; the window still
  // holds at least kWindowBlocks).
  static constexpr size_t kPlainWindowBytes = 400 * size_t(kBlockSize);

  // A reader over the DBF file at dbfPath (a path text for fs) of the given kind, opened at
  // once (Open). The reader does not own fs or prompter; both must outlive it. Check IsOpen():
  // a file that cannot be opened has been reported and leaves the reader closed.
  TDataBuffer(DosFs& fs, Prompter& prompter, std::string dbfPath, bool compressed);
  virtual ~TDataBuffer();
  TDataBuffer(const TDataBuffer&) = delete;
  TDataBuffer& operator=(const TDataBuffer&) = delete;

  // Switches fs to shared read-only and (re)opens the file. Nothing is read until a sheet is
  // asked for (the plain kind then reads its window, the compressed kind explodes its chunk), so
  // that opening a reader costs no read or explode. When the file cannot be opened, shows "Cannot open input file" (after the refusal's text for a file that is not a
  // regular file) and leaves the reader closed.
  virtual void Open();
  // Closes the file. The reader can be opened again.
  virtual void Close();
  // For a reader kept open between uses (the store's idle reader): true when its file is open
  // and its path still names that very file (not one renamed over it or made anew since).
  bool StillNamesItsFile() const;
  // Starts the reader again as Open would, on the file it has open: the file mode switched to
  // shared read-only, the window and the kept chunks forgotten, so that nothing read before is
  // trusted again. REQUIRES: IsOpen().
  void Restart();
  // Blocks held for writing: always 0 for a reader (the writer holds blocks).
  virtual int BlocksHeld() const { return 0; }
  // Where a sheet written now would go: a reader writes nothing and answers -1.
  virtual int32_t Position() const { return -1; }
  // Writes size bytes at the end of the file: a reader writes nothing and answers false.
  virtual bool WriteBlock(const uint8_t* data, size_t size) { return false; }

  // Positions the reader at a sheet's text. Plain kind: position is the sheet's TextPos (its
  // first block number) and blockIndex is not used; compressed kind: position is the chunk's byte
  // offset (TextPos) and blockIndex the sheet's BlockIndex. Answers the sheet's first block in
  // the window (valid until the window moves), or nullptr when the sheet cannot be had; on
  // success the next ReadLine gives the sheet's first line.
  // Failures, plain kind: a negative position or an I/O error shows "Error reading DBF"
  // (nullptr); a position at or past the end of the file raises EmptyBufError "Empty Buffer".
  // Compressed kind: a position outside the file, or a block index outside the chunk, gives
  // nullptr without a message; a length word that cannot be read shows "Bad DBF read, probably
  // hardware error", a read error or a length word that is shorter than itself or runs past the
  // end of the file shows "zipRead failed", and both abandon the operation (EAbort); no memory
  // for the chunk shows "Can't get RAM for input buffers" (nullptr); data that fails its check
  // raises EUnzipError "Zip data check failed, probable I/O error"; another result of the kit
  // asks "UNZIP returned error code " + code (error box, OK and Cancel): OK goes on with the
  // blocks exploded, Cancel gives nullptr. After a failure ReadLine gives the end line.
  const uint8_t* GetSheet(int32_t position, int blockIndex);

  // The next line of the sheet, up to 255 characters; kSheetEndLine once the sheet has ended.
  // A sheet that runs past the stored text (no end marker before the end of the file or of its
  // chunk) shows "Error reading DBF" once and then reads as ended. Plain kind may move the window
  // on; the compressed kind never leaves its chunk (every sheet lies inside one).
  virtual std::string ReadLine();
  // The same into line, whose storage is reused: a caller reading many lines into the same
  // strings allocates nothing per line.
  virtual void ReadLine(std::string& line);
  // The same line without a copy: a view into the window (or of kSheetEndLine), valid until the
  // next read or GetSheet. For callers that only look at the line; reads exactly as ReadLine of
  // this class (it does not go through an override of ReadLine).
  std::string_view ReadLineView();

  // For copying a sheet's blocks as they are: positions the reader at the sheet (as GetSheet)
  // and makes sure its count blocks (1..100) all lie in the window. Answers the first of them,
  // count * 256 bytes valid until the window moves, or nullptr when the sheet cannot be had or
  // its blocks run past the stored text (reported as GetSheet reports; blocks missing at the end
  // of the file or of the chunk show "Error reading DBF").
  const uint8_t* SheetBlocks(int32_t position, int blockIndex, int count);

  // For reading the first lines of many sheets whose blocks all end before block endBlock: the
  // plain kind reads its window no further than that block, so that the text after them (the
  // next volume's) is not read; a sheet that runs on past it is still read whole, the window
  // moving on. -1 lifts the limit. The compressed kind reads whole chunks regardless.
  void LimitPlainReads(int64_t endBlock) { readEnd_ = endBlock; }

  // Makes the chunk input buffer at least size bytes (it only grows). When memory runs out shows
  // "Can't get RAM for input buffers" (OK) and answers false.
  bool EnsureInputBuffers(size_t size);

  bool IsOpen() const { return isOpen_; }
  bool Compressed() const { return compressed_; }
  const std::string& Path() const { return path_; }
  // Chunks this reader has exploded since it was created (the store's text is read with one
  // explode per chunk when sheets are read in text order). See also DecompressionCount().
  uint64_t Decompressions() const { return decompressions_; }
  // Compressed kind: where chunks are taken from before they are read and exploded here (none:
  // nullptr). REQUIRES: chunks outlives its use by the reader.
  void SetExplodedChunks(TExplodedChunks* chunks) { exploded_ = chunks; }

  // The window, for tests and the store check: plain kind the file block of window block 0,
  // compressed kind the byte offset of the chunk in the window.
  int32_t FirstBlock() const { return firstBlock_; }
  int LastIndex() const { return lastIndex_; }        // last valid window block, -1 when none
  int CurrentBlock() const { return currentBlock_; }  // window block of the next line
  int LinePos() const { return linePos_; }            // 1-based offset of the next line's length

 protected:
  // For the writer: a buffer on the file that is not opened yet (the writer opens it its way).
  struct NoOpen {};
  TDataBuffer(DosFs& fs, Prompter& prompter, std::string dbfPath, bool compressed, NoOpen);

  // Opens the file in the current file mode as a byte file (throws EInOutError).
  void OpenFile();
  void CloseFile();
  // Forgets the window, so that the next GetSheet reads from the file.
  void ResetWindow();
  ByteFile& File() { return *file_; }
  DosFs& Fs() { return fs_; }
  Prompter& Prompt() { return prompter_; }
  int64_t FileSize();

  std::unique_ptr<ByteFile> file_;  // the open DBF file, or none
  bool isOpen_ = false;             // file_ is open
  // Compressed kind: the last chunks exploded are kept (at most kKeptChunks), so that going back
  // to one of them (a volume's sheets in number order alternate between the chunks of its
  // filings) copies its blocks instead of exploding it again. Forgotten at Open. A writer, whose
  // file changes under it, keeps none.
  static constexpr size_t kKeptChunks = 8;
  bool keepChunks_ = true;

 private:
  bool PositionPlain(int32_t position);
  bool PositionCompressed(int32_t position);
  bool ReadBlocks(int64_t start, int64_t target, bool limited = true);
  bool MoveWindowOn();
  bool DecompressChunk(int64_t offset);
  bool ReadChunk(int64_t offset, size_t* length);
  void DamagedSheet(std::string& line);
  std::string_view DamagedSheetView();
  const uint8_t* Block(int index) const { return &buffer_[size_t(index) * kBlockSize]; }

  DosFs& fs_;            // files and the process-wide file mode
  Prompter& prompter_;   // messages
  std::string path_;     // path text of the DBF file
  bool compressed_;      // store kind: chunks of imploded blocks

  std::vector<uint8_t> buffer_;  // the window (plain kPlainWindowBytes), block i at i * 256
  int32_t firstBlock_ = 0;       // plain: file block of window block 0; compressed: chunk offset
  int lastIndex_ = -1;           // last valid block of the window, -1 when the window is empty
  int linePos_ = 1;              // 1-based offset in the current block of the next length byte
  int currentBlock_ = 0;         // window block of the next line
  int64_t readEnd_ = -1;         // plain: block a window read stops at (LimitPlainReads), -1 none
  bool chunkLoaded_ = false;     // compressed: the chunk at firstBlock_ exploded successfully
  bool ended_ = false;           // the sheet cannot be read further: ReadLine gives the end line
  std::vector<uint8_t> input_;   // chunk input (compressed bytes); capacity only grows
  int64_t inputAt_ = -1;         // file offset of input_[0] for a reader that keeps chunks, -1 none
  size_t inputHeld_ = 0;         // bytes of input_ read from there
  size_t inputChunk_ = 0;        // where in input_ the chunk ReadChunk read begins
  static constexpr size_t kFirstChunkRead = 8192;  // bytes read with a chunk's length word
  size_t readAhead_ = kFirstChunkRead;  // bytes the next read of a chunk reads
  struct KeptChunk {
    int64_t offset;
    int lastIndex;
    std::vector<uint8_t> blocks;  // a window's storage (kWindowBytes), its chunk's blocks first
  };
  bool chunkClean_ = false;      // the window's chunk exploded without an error the user let pass
  std::vector<KeptChunk> kept_;  // chunks exploded lately, the newest last
  std::vector<std::vector<uint8_t>> spareWindows_;  // storage of chunks forgotten, for new ones
  uint64_t decompressions_ = 0;  // chunks exploded by this reader
  TExplodedChunks* exploded_ = nullptr;  // chunks exploded ahead, or none
};

}  // namespace korva
