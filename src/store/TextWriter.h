// OutDataBuffer: the sheet text writer of an output store's DBF file.
//
// The writer packs each sheet's lines into 256-byte blocks (the line layout is described in
// TextReader.h), holds up to 100 blocks, and writes them out when the next sheet does not fit or
// when it is flushed or closed: plain kind as blocks appended to the file, compressed kind as one
// chunk (2-byte length counting itself, then the blocks imploded in ASCII mode with a 4096-byte
// dictionary). Every sheet lies wholly inside one write-out, so a chunk holds whole sheets only.
//
// The end of a sheet, with p the 0-based offset of the next free byte of its last block:
//   p <= 250       the line CR FF at p..p+2, then a filler line of 250 - p spaces whose length
//                  byte is at p+3, so that it ends at byte 253
//   p = 251, 252   the line CR FF (the bytes after it up to 254 are not significant)
//   p = 253        the one-character line FF at 253..254
//   p = 254        nothing
// and in every case byte 255 is the end marker 0x0C. A reader whose next line would start at
// offset 252 or later of a block ending in the marker takes the sheet as ended.
//
// No line's length byte is ever put at byte 255 of a block: a line that would end at byte 254 is
// stored with one space appended, so that it ends at byte 255 and the next line starts at byte 0
// of the next block.
//
// The writer is also the output store's reader (GetSheet, ReadLine, SheetBlocks): it reads
// through its own window, separate from the blocks it holds, so reading never disturbs them.
//
// A compressed writer may hand its chunks to worker threads (SetImploder) and go on filling the
// next one while they are imploded; it writes them out itself, in order, as they come back, so
// the file is the same byte for byte. Where a chunk will lie is then known only once the chunks
// before it are written, so a location handed out meanwhile is provisional (a negative TextPos)
// until FinalTextPos makes it final. Messages and aborts of a chunk's write-out (a failed implode,
// a full disk) come when the writer writes that chunk out: at a later write-out, WritePending,
// FinalTextPos, Open or Close.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "store/SheetLines.h"
#include "store/TextReader.h"

namespace korva {

class ChunkImploder;

// A write-out of sheet text did not fit on the disk ("Won't fit, new disk needed").
class EDiskOverrun : public EKorvaError {
 public:
  explicit EDiskOverrun(const std::string& message) : EKorvaError(message) {}
};

// Where a sheet's text went, as the sheet record keeps it.
struct TextLocation {
  int32_t TextPos = 0;     // plain kind: first block number; compressed kind: chunk offset
  uint8_t BlockIndex = 0;  // compressed kind: first block inside the chunk (0..99); plain: 0
  uint8_t BlockCount = 0;  // blocks from the sheet's first to its last block (1..100)
};

class OutDataBuffer : public TDataBuffer {
 public:
  static constexpr int kMaxLineLength = 255;  // a line is a string[255]; longer lines are cut

  // A writer that appends to the DBF file at dbfPath (a path text for fs), opened at once (Open).
  // fs and prompter must outlive it. When the file cannot be opened shows "Can't create DBF file"
  // (error box, OK) and lets the EInOutError pass on.
  OutDataBuffer(DosFs& fs, Prompter& prompter, std::string dbfPath, bool compressed);
  // Closes the writer when it is still open (writing what it holds); errors are swallowed here,
  // so call Close() to see them.
  ~OutDataBuffer() override;

  // Switches fs to read/write, (re)opens the file and puts the writer at its end with no blocks
  // held. Blocks still held from before are written out first, so that no sheet whose location
  // was already handed out is lost.
  void Open() override;
  // Flush, then close the file. A compressed writer always ends with a chunk (an empty one when
  // it holds no block).
  void Close() override;
  // Blocks filled since the last write-out (0..100).
  int BlocksHeld() const override { return blocksHeld_; }
  // Where a sheet stored now would go: compressed kind the offset of the next chunk, plain kind
  // the block number of the next block.
  int32_t Position() const override;
  // Writes size bytes directly at the end of the file. A short write raises EDiskOverrun
  // "Won't fit, new disk needed".
  bool WriteBlock(const uint8_t* data, size_t size) override;

  // Stores one sheet's text (lines: one or more, the title line first; lines over 255
  // characters are cut to 255) and answers its location. A sheet that does not fit in the rest
  // of the held blocks is written whole into the next write-out (the held blocks, with the part
  // that did fit, are written first; no location points at that part). A sheet that needs more
  // than 100 blocks shows "Won't fit, Page too large" (error box, OK), is not stored at all (the
  // held blocks stay held), and answers false with where unchanged. Write-out failures as at
  // Flush.
  bool WriteSheet(const TSheetLines& lines, TextLocation& where);
  // The same for lines held as strings of their own.
  bool WriteSheet(const std::vector<std::string>& lines, TextLocation& where);

  // Stores count (1..100) blocks taken as they are from source (a sheet's blocks, e.g. from
  // TDataBuffer::SheetBlocks) and answers their TextPos and BlockIndex (BlockCount := count).
  // When they do not fit in the rest of the held blocks, the held blocks are written out first,
  // and the answer is that write-out's (the blocks are stored and where is set in any case).
  // A count outside 1..100 stores nothing and answers false.
  bool CopyBlocks(const uint8_t* source, int count, TextLocation& where);

  // Copies one sheet's blocks from a reader into this writer: from is the sheet's location in
  // the reader's store, to receives its location here. False when the reader cannot give the
  // sheet's blocks (already reported by the reader) or CopyBlocks fails.
  bool CopySheet(TDataBuffer& source, const TextLocation& from, TextLocation& to);

  // Writes out the held blocks and starts an empty buffer. Plain kind: a full disk raises
  // EDiskOverrun "Won't fit, new disk needed"; another I/O error shows
  // "Write error,probably hardware; code=" + code and answers false. Compressed kind: implode
  // failure shows "Error zipping output file, code:" + code and abandons the write silently
  // (EAbort); a failed chunk write shows "Won't fit, new disk needed" and answers false.
  bool Flush();

  // Chunks this writer has imploded (compressed kind).
  uint64_t Compressions() const { return compressions_; }

  // True when a write-out since the writer was opened failed: texts whose locations were handed
  // out never reached the file, and no record may point at them. A failed write-out takes back
  // what it had written of itself, so the file ends where it ended before.
  bool LostText() const { return lostText_; }
  // Flushes the file to disk, so that records written after it may point at its texts. Raises
  // EDiskOverrun "Won't fit, new disk needed" when LostText; a failed flush raises EInOutError.
  void SyncToDisk();
  // Everything stored is in the file (the chunks still with the workers written out), but not
  // flushed to disk: SyncToDisk without the flush. Raises EDiskOverrun as SyncToDisk does.
  void Settle();
  // Close, with SyncToDisk before the file is closed (the file is closed in every case).
  void CloseToDisk();
  // Close, with Settle before the file is closed: the caller flushes the file to disk (by its
  // path) before any record that points at its texts is reachable.
  void CloseSettled();
  // Compressed kind: the chunks written out from now on are imploded by imploder's workers (once
  // they have started: see ChunkImploder::TakesNextChunk; the chunks before are imploded here).
  // nullptr: here again. Chunks still with the workers are written out
  // first. The locations handed out before must be made final (FinalTextPos) before the
  // imploder is changed. imploder must outlive its use by this writer. The plain kind ignores it.
  void SetImploder(ChunkImploder* imploder);
  // Waits for every chunk with the workers and writes them out in order. False when a write-out
  // failed (said as at Flush); an implode failure abandons silently (EAbort) as at Flush.
  bool WritePending();
  // Flush when blocks are held, then WritePending: everything stored is in the file. With
  // workers the held blocks are imploded on this thread while they finish theirs.
  bool WriteOut();
  // The final form of a TextPos this writer handed out: a provisional one becomes the offset of
  // its chunk (the chunks before it are written out first, as at WritePending); any other comes
  // back as it is.
  int32_t FinalTextPos(int32_t textPos);
  // Ends a stretch of text (a volume's) as Close followed by Open would, without waiting for the
  // workers: the held blocks (possibly none) are written out as one chunk, handed to the workers
  // when there are any, and the text stored after this starts a new chunk. A Close with nothing
  // stored since adds no chunk (as a Close after FinishText). The locations handed
  // out before stay provisional until FinalTextPos; SettleEnded waits for the chunks up to here.
  void EndText();
  // Settle for the text ended by the last EndText since the writer was opened: the chunks up to
  // it are written out, the ones handed over after it may still be with the workers. Without an
  // EndText since Open, Settle.
  void SettleEnded();
  // True when text whose location was handed out is lost: a write-out failed (LostText) or the
  // chunks with the workers were given up after a failed implode.
  bool Failed() const { return lostText_ || dropped_; }
  // From now on a clean Close (CloseToDisk, CloseSettled) leaves the file's descriptor open for
  // the next Open, which uses it again while the path still names that very file (it asks for
  // the file's size afresh); a file renamed over it or made anew is opened anew. Destroying the
  // writer closes it. For a writer that a store reopens for each of its volumes.
  void KeepFileWhenClosed() { keepFile_ = true; }
  // With workers: the writer's text is complete until it is opened again, so the held blocks
  // (possibly none) are written out now as the chunk Close would write (imploded on this thread
  // while the workers finish theirs, which are written out before it); Close then adds nothing,
  // and the file is the same. Storing text before Open raises std::logic_error. Without
  // workers, and for the plain kind, nothing happens.
  void FinishText();

 private:
  static int BlocksNeeded(const TSheetLines& lines);
  bool AddLine(std::string_view line);
  bool EndSheet();
  bool Fill(const TSheetLines& lines, TextLocation& where);
  void Store(const uint8_t* bytes, size_t n);
  bool WriteOutHeld(bool here);
  bool Compress(bool here);
  bool WriteOldest();
  bool AppendChunk();
  void DropPending();
  void RefuseWhenFinished() const;
  // Flush when text is held, then settle (WritePending, Settle or SyncToDisk), then close or keep
  // the file; on an error the pending chunks are dropped, the file closed, the error passed on.
  void CloseAfter(void (OutDataBuffer::*settle)());
  void WriteAllPending();  // WritePending, its answer left to LostText
  uint64_t Pending() const { return chunksOut_ - chunksWritten_; }
  bool WritePlain();
  // A write-out failed: the file is cut back to size bytes (what it held before), as far as
  // that works, and the texts handed out since the writer was opened count as lost.
  void TakeBack(int64_t size);
  // The end of a clean close: the file is closed, or kept open (KeepFileWhenClosed).
  void CloseOrKeepFile();
  uint8_t* OutBlock(int index) { return &out_[size_t(index) * kBlockSize]; }

  std::vector<uint8_t> out_;    // held blocks: kWindowBlocks blocks (a line may run into 100)
  int blocksHeld_ = 0;          // blocks of out_ filled since the last write-out (0..100)
  int outLinePos_ = 1;          // 1-based offset of the next free byte in block blocksHeld_
  int64_t outFirst_ = 0;        // plain: file block of out_ block 0; compressed: next chunk offset
  std::vector<uint8_t> chunk_;  // compressed chunk being written: length word and imploded data
  std::vector<uint8_t> own_;    // a chunk imploded here while the workers hold theirs
  uint64_t compressions_ = 0;   // chunks imploded by this writer
  bool lostText_ = false;       // a write-out since Open failed (see LostText)
  ChunkImploder* imploder_ = nullptr;  // the workers imploding the chunks, or none
  uint64_t chunksOut_ = 0;             // chunks written out or with the workers
  uint64_t chunksWritten_ = 0;         // chunks written to the file
  uint64_t firstOffset_ = 0;           // number of the chunk at offsets_[0]
  std::vector<int64_t> offsets_;       // where each chunk went since the imploder was set
  bool finished_ = false;              // FinishText has handed over the last chunk
  bool ended_ = false;                 // EndText was called since Open
  bool endedEmpty_ = false;            // nothing stored since the last EndText: Close adds no chunk
  uint64_t endedChunks_ = 0;           // chunks written out or handed over at the last EndText
  bool dropped_ = false;               // chunks with the workers were given up since Open
  bool keepFile_ = false;              // a clean close keeps the descriptor (KeepFileWhenClosed)
};

}  // namespace korva
