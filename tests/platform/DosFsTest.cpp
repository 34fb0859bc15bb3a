// The path layer and the files over a temporary tree: drive texts, case-insensitive names,
// canonical forms, date stamps and the I/O error codes.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/DosFs.h"
#include "platform/Errors.h"
#include "platform/TextLines.h"
#include "support/TestSupport.h"

namespace korva {
namespace {

using test::NativeExists;
using test::NativeList;
using test::ReadFileBytes;
using test::TestContext;
using test::WriteFileBytes;

// Runs f and answers the code of the EInOutError it throws (0 when it throws none).
template <typename F>
int IoCode(F&& f, std::string* message = nullptr) {
  // Any other exception type passes through and fails the test, so a wrong kind of error cannot
  // pass for a code.
  try {
    f();
  } catch (const EInOutError& e) {
    // The message is set when an error is caught and left alone otherwise, so a string used for
    // several calls may still hold an earlier text.
    if (message) *message = e.what();
    return e.Code();
  }
  return 0;
}

// The result is a temporary in calls such as Bytes("new").data(): the pointer is good until the
// end of that full expression and must not be kept.
std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

class DosFsTest : public ::testing::Test {
 protected:
  TestContext ctx;
  // Gives the native path behind drive L:. Tests use it to prepare and inspect files without going
  // through the layer under test.
  std::string L(const std::string& rel) const { return ctx.temp / ("L/" + rel); }
};

TEST_F(DosFsTest, NamesAreFoundByAnySpellingAndResolveToTheDiskSpelling) {
  WriteFileBytes(L("Korva/Zip1/ZPrime"), "x");
  // Besides case, the spellings cover a drive text without its first backslash and an "X\.." step.
  // No directory X exists, so the step is undone in the text and not looked up on disk.
  for (const char* text : {"L:\\Korva\\Zip1\\ZPrime", "L:\\KORVA\\ZIP1\\ZPRIME", "l:\\korva\\zip1\\zprime",
                           "L:KORVA\\ZIP1\\ZPRIME", "L:\\KORVA\\.\\X\\..\\ZIP1\\ZPRIME"}) {
    EXPECT_TRUE(ctx.fs.FileExists(text)) << text;
    EXPECT_EQ(ctx.fs.Resolve(text), L("Korva/Zip1/ZPrime")) << text;
  }
  // A missing component keeps the text's spelling, and so does everything after it.
  EXPECT_EQ(ctx.fs.Resolve("L:\\KORVA\\ZIP2\\ZIPHDR"), L("Korva/ZIP2/ZIPHDR"));
  // A closing backslash survives as a closing slash.
  EXPECT_EQ(ctx.fs.Resolve("L:\\KORVA\\"), L("Korva/"));
  EXPECT_EQ(ctx.fs.Resolve("L:\\..\\..\\KORVA"), L("Korva")) << "a drive text cannot climb above its root";
}

TEST_F(DosFsTest, AnExactMatchWinsOverOtherSpellings) {
  WriteFileBytes(L("prime"), "lower");
  // Both files can exist only because the disk underneath tells the two spellings apart.
  WriteFileBytes(L("PRIME"), "upper");
  EXPECT_EQ(ctx.fs.Resolve("L:\\prime"), L("prime"));
  EXPECT_EQ(ctx.fs.Resolve("L:\\PRIME"), L("PRIME"));
  // Capitals come before small letters in byte order, so PRIME is taken for "Prime".
  EXPECT_EQ(ctx.fs.Resolve("L:\\Prime"), L("PRIME")) << "without an exact match the first name in byte order";
}

TEST_F(DosFsTest, ExistingFilesAreRewrittenUnderTheirDiskSpelling) {
  WriteFileBytes(L("Store/ZPrime"), "old");
  WriteFileBytes(L("Store/CopyLog.txt"), "old log");

  TypedFile typed(ctx.fs, 3);
  typed.Create("L:\\STORE\\ZPRIME");
  typed.Write(0, Bytes("new").data());
  typed.Close();

  ByteFile bytes(ctx.fs);
  bytes.Create("L:\\store\\copylog.TXT");
  bytes.Append(Bytes("new log").data(), 7);
  bytes.Close();

  // A replacement makes a new file and renames it, so it too must look up the disk spelling first,
  // or a ZPRIME would appear beside ZPrime.
  ctx.fs.ReplaceFileAtomically("L:\\STORE\\ZPRIME", [](ByteFile& f) { f.Append(Bytes("newer").data(), 5); });

  // Listing the directory is the real check: a file made under another spelling would show up as a
  // third name.
  EXPECT_EQ(NativeList(L("Store")), (std::vector<std::string>{"CopyLog.txt", "ZPrime"}));
  EXPECT_EQ(ReadFileBytes(L("Store/ZPrime")), "newer");
  EXPECT_EQ(ReadFileBytes(L("Store/CopyLog.txt")), "new log");

  // Renaming onto an existing file under another spelling replaces it.
  WriteFileBytes(L("Store/ZPrime.tmp"), "renamed");
  ctx.fs.RenameFile("L:\\STORE\\ZPRIME.TMP", "L:\\STORE\\zprime");
  EXPECT_EQ(NativeList(L("Store")), (std::vector<std::string>{"CopyLog.txt", "ZPrime"}));
  EXPECT_EQ(ReadFileBytes(L("Store/ZPrime")), "renamed");

  ctx.fs.DeleteFile("L:\\STORE\\COPYLOG.TXT");
  EXPECT_EQ(NativeList(L("Store")), (std::vector<std::string>{"ZPrime"}));
}

// A lookup of a name not spelled as on disk reads the directory once and keeps the listing; every
// change to the directory, the program's own or another's, must still be seen by the next lookup.
TEST_F(DosFsTest, KeptDirectoryListingFollowsChangesToTheDirectory) {
  WriteFileBytes(L("Pages/First.htm"), "1");
  // Resolve answers an optional; "?" stands in for no answer, so a failure shows up as an ordinary
  // mismatch.
  auto resolve = [&](const std::string& text) { return ctx.fs.Resolve(text).value_or("?"); };
  // The directory's time is set back, so that a change made now shows as a new time even within
  // one timestamp tick of the listing.
  auto ageDirectory = [&] {
    struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    // ASSERT_EQ leaves the enclosing function with a plain return, so this lambda must return
    // nothing, and a failure ends the lambda but not the test.
    ASSERT_EQ(::utimensat(AT_FDCWD, L("Pages").c_str(), old, 0), 0);
  };
  ageDirectory();
  EXPECT_EQ(resolve("L:\\PAGES\\FIRST.HTM"), L("Pages/First.htm"));
  // This lookup leaves a kept listing without the name, the state from which the next change must
  // be noticed.
  EXPECT_EQ(resolve("L:\\PAGES\\NEW.HTM"), L("Pages/NEW.HTM")) << "not there: the text's spelling";

  // Made by another program: found once the directory's time has moved.
  WriteFileBytes(L("Pages/Other.htm"), "2");
  EXPECT_EQ(resolve("L:\\PAGES\\OTHER.HTM"), L("Pages/Other.htm"));

  // Made, renamed and deleted by the program itself.
  ageDirectory();
  // The miss comes first on purpose: the listing now held lacks Sheet.htm, and the Create below
  // has to make it out of date.
  EXPECT_EQ(resolve("L:\\PAGES\\SHEET.HTM"), L("Pages/SHEET.HTM"));
  ByteFile f(ctx.fs);
  f.Create("L:\\PAGES\\Sheet.htm");
  f.Close();
  EXPECT_EQ(resolve("L:\\PAGES\\SHEET.HTM"), L("Pages/Sheet.htm"));
  ctx.fs.CreateDir("L:\\PAGES\\Sub");
  EXPECT_EQ(resolve("L:\\PAGES\\SUB"), L("Pages/Sub"));
  // The source is named in capitals and found as Sheet.htm, while the target does not exist and so
  // takes the text's spelling.
  ctx.fs.RenameFile("L:\\PAGES\\SHEET.HTM", "L:\\PAGES\\Moved.htm");
  EXPECT_EQ(resolve("L:\\PAGES\\SHEET.HTM"), L("Pages/SHEET.HTM"));
  EXPECT_EQ(resolve("L:\\PAGES\\MOVED.HTM"), L("Pages/Moved.htm"));
  ctx.fs.DeleteFile("L:\\PAGES\\moved.HTM");
  EXPECT_EQ(resolve("L:\\PAGES\\MOVED.HTM"), L("Pages/MOVED.HTM"));

  // Deleted by another program.
  ageDirectory();
  // This lookup puts Other.htm into the kept listing, so the unlink has something to make stale.
  EXPECT_EQ(resolve("L:\\PAGES\\OTHER.HTM"), L("Pages/Other.htm"));
  // A direct system call plays the other program; the file layer is told nothing and must learn of
  // it from the directory's time.
  ASSERT_EQ(::unlink(L("Pages/Other.htm").c_str()), 0);
  EXPECT_EQ(resolve("L:\\PAGES\\OTHER.HTM"), L("Pages/OTHER.HTM"));
  EXPECT_EQ(NativeList(L("Pages")), (std::vector<std::string>{"First.htm", "Sub"}));
}

// Paths in one directory are resolved through the directory kept from the last one; the
// program's own changes to a directory (a rename, a new directory, an atomic replacement) are
// seen by the next path at once.
TEST_F(DosFsTest, PathsThroughAKeptDirectoryFollowTheProgramsChanges) {
  WriteFileBytes(L("Store/Prime"), "p");
  WriteFileBytes(L("Store/Hdr"), "h");
  auto resolve = [&](const std::string& text) { return ctx.fs.Resolve(text).value_or("?"); };
  // The first path walks from the drive's root and leaves L:\STORE as the kept directory for those
  // that follow.
  EXPECT_EQ(resolve("L:\\STORE\\PRIME"), L("Store/Prime"));
  EXPECT_EQ(resolve("L:\\store\\hdr"), L("Store/Hdr")) << "another spelling of the directory is walked";
  EXPECT_EQ(resolve("L:\\STORE\\HDR"), L("Store/Hdr"));
  EXPECT_EQ(resolve("L:\\STORE\\NEW"), L("Store/NEW"));

  // Here the kept directory itself is renamed, so what is remembered for L:\STORE no longer holds.
  ctx.fs.RenameFile("L:\\STORE", "L:\\Old");
  EXPECT_EQ(resolve("L:\\STORE\\PRIME"), L("STORE/PRIME")) << "gone: the text's spelling";
  ctx.fs.CreateDir("L:\\STORE");
  // The new STORE is empty. An answer of Old/Prime would mean that the path still ran through the
  // directory remembered under this name.
  EXPECT_EQ(resolve("L:\\STORE\\PRIME"), L("STORE/PRIME")) << "the renamed directory is not reached";
  EXPECT_EQ(resolve("L:\\store\\PRIME"), L("STORE/PRIME"));
  ctx.fs.ReplaceFileAtomically("L:\\OLD\\PRIME", [](ByteFile& f) {
    const uint8_t q = 'q';
    f.Write(&q, 1);
  });
  EXPECT_EQ(resolve("L:\\OLD\\PRIME"), L("Old/Prime"));
  EXPECT_EQ(ReadFileBytes(L("Old/Prime")), "q");
  ctx.fs.RemoveDir("L:\\STORE");
  ctx.fs.RenameFile("L:\\OLD", "L:\\Store");
  // The name L:\STORE now stands for a third directory state: the empty one is removed and the old
  // one is back, spelled Store on disk.
  EXPECT_EQ(resolve("L:\\STORE\\HDR"), L("Store/Hdr"));
  EXPECT_EQ(resolve("L:\\OLD\\HDR"), L("OLD/HDR"));
}

TEST_F(DosFsTest, CreatingAFileEmptiesWhatWasThere) {
  WriteFileBytes(L("Out/Report.txt"), "a longer old text");
  ByteFile f(ctx.fs);
  f.Create("L:\\OUT\\REPORT.TXT");
  // The old content is gone as soon as the file is created, not at the first write or at the
  // closing.
  EXPECT_EQ(f.Size(), 0);
  f.Append(Bytes("new").data(), 3);
  f.Close();
  EXPECT_EQ(ReadFileBytes(L("Out/Report.txt")), "new");
}

TEST_F(DosFsTest, NewFilesAndDirectoriesTakeTheTextsSpelling) {
  ctx.fs.CreateDir("L:\\Out");
  // The first component already exists as Out and is reused; the missing ones below it are made in
  // the spelling given.
  ctx.fs.CreateDirs("L:\\OUT\\Acme\\Zip1");
  TypedFile f(ctx.fs, 91);
  f.Create("L:\\OUT\\ACME\\ZIP1\\ZPRIME");
  f.Close();
  EXPECT_TRUE(NativeExists(L("Out/Acme/Zip1/ZPRIME")));
  // A single name at the root shows that "OUT" did not become a second directory.
  EXPECT_EQ(NativeList(ctx.temp / "L"), (std::vector<std::string>{"Out"}));
  ctx.fs.CreateDirs("L:\\out\\acme");  // already there: nothing to do
}

TEST_F(DosFsTest, UnmappedDrivesBehaveLikeAMissingDisk) {
  EXPECT_FALSE(ctx.fs.Resolve("Q:\\KORVA\\PRIME"));
  EXPECT_FALSE(ctx.fs.FileExists("Q:\\KORVA\\PRIME"));
  // Even the NUL question, which asks about a directory, is answered no on a drive that is not
  // mapped.
  EXPECT_FALSE(ctx.fs.FileExists("Q:\\KORVA\\NUL"));
  EXPECT_FALSE(ctx.fs.DirectoryExists("Q:\\"));
  TypedFile f(ctx.fs, 91);
  // The code is path not found, not file not found, because the drive itself is missing.
  EXPECT_EQ(IoCode([&] { f.Open("Q:\\KORVA\\PRIME"); }), EInOutError::kPathNotFound);
  EXPECT_EQ(IoCode([&] { f.Create("Q:\\KORVA\\PRIME"); }), EInOutError::kPathNotFound);
  EXPECT_EQ(IoCode([&] { ctx.fs.CreateDir("Q:\\KORVA"); }), EInOutError::kPathNotFound);
  // Listing answers an empty list here where opening throws.
  EXPECT_TRUE(ctx.fs.ListFiles("Q:\\", "*.*").empty());
}

TEST_F(DosFsTest, NativePathsAreAbsoluteOrRelativeToTheWorkingDirectory) {
  WriteFileBytes(ctx.temp / "work/Sub/Filing.asc", "f");
  WriteFileBytes(ctx.temp / "Other/x.txt", "x");
  EXPECT_TRUE(ctx.fs.FileExists("Sub\\Filing.asc"));
  EXPECT_TRUE(ctx.fs.FileExists("sub/FILING.ASC"));
  // The steps upwards start at the working directory, which is work below the temporary tree.
  EXPECT_TRUE(ctx.fs.FileExists("..\\Other\\X.TXT"));
  std::string absolute = ctx.temp.Path();
  for (char& c : absolute)
    if (c == '/') c = '\\';
  // An absolute native path is accepted with backslashes as well.
  EXPECT_TRUE(ctx.fs.FileExists(absolute + "\\work\\Sub\\Filing.asc"));
  EXPECT_EQ(ctx.fs.Resolve("Sub\\filing.ASC"), ctx.temp / "work/Sub/Filing.asc");
  // A drive is a letter and a colon at the very start of the text: a colon further on does not
  // count, nor does a digit before it.
  EXPECT_FALSE(DosFs::HasDrive("Sub\\L:x"));
  EXPECT_FALSE(DosFs::HasDrive("1:\\x"));
  EXPECT_EQ(DosFs::DriveLetter("l:\\x"), 'L');
}

TEST_F(DosFsTest, CanonicalGivesPathsUnderAMappedDirectoryTheirDriveForm) {
  // The map is copied before drives are added and goes into a DosFs of its own, so the fixture's
  // file layer keeps its original drives.
  DriveMap drives = ctx.drives;
  // M: lies inside the directory of L:, so paths below KORVA fit both drives.
  drives.Map('M', ctx.temp / "L/KORVA");
  drives.Map('W', ctx.temp / "work");
  DosFs fs(drives, ctx.temp / "work");
  const std::string t = ctx.temp.Path();
  struct Case {
    std::string in, out;
  } cases[] = {
      {t + "/L/TARIFFS/ZIP1", "L:\\TARIFFS\\ZIP1"},
      {t + "/L/TARIFFS/ZIP1/", "L:\\TARIFFS\\ZIP1\\"},
      {t + "/L", "L:\\"},
      {t + "/L/", "L:\\"},
      {t + "/L/KORVA/ZIP2/ZPRIME", "M:\\ZIP2\\ZPRIME"},  // the deepest mapped directory wins
      {t + "/L/./x/../KORVA", "M:\\"},
      {"Sub\\Filing.asc", "W:\\Sub\\Filing.asc"},        // relative to the working directory
      {t + "/Lx/KORVA", t + "/Lx/KORVA"},                  // not inside L: only a common prefix
      {"/srv/other", "/srv/other"},
      {"L:\\KORVA", "L:\\KORVA"},
      {"", ""},
  };
  // None of these directories is created first: the drive form is found from the text and the map,
  // whether or not the path exists.
  for (const auto& c : cases) EXPECT_EQ(fs.Canonical(c.in), c.out) << c.in;
}

TEST_F(DosFsTest, NulNamesTheDirectoryBeforeIt) {
  WriteFileBytes(L("KORVA/ZIP1/PRIME"), "p");
  EXPECT_TRUE(ctx.fs.FileExists("L:\\KORVA\\ZIP1\\NUL"));
  EXPECT_TRUE(ctx.fs.FileExists("L:\\korva\\nul"));
  EXPECT_TRUE(ctx.fs.FileExists("L:\\NUL"));
  // Without a backslash the drive text still means the root of the drive.
  EXPECT_TRUE(ctx.fs.FileExists("L:NUL"));
  // With nothing before it NUL asks about the working directory, which exists.
  EXPECT_TRUE(ctx.fs.FileExists("NUL"));
  EXPECT_FALSE(ctx.fs.FileExists("L:\\KORVA\\ZIP2\\NUL"));
  EXPECT_FALSE(ctx.fs.FileExists("L:\\KORVA\\ZIP1\\PRIME\\NUL")) << "a file is not a directory";
  EXPECT_FALSE(ctx.fs.FileExists("L:\\KORVA\\ZIP1")) << "a directory is not a file";
  EXPECT_TRUE(ctx.fs.DirectoryExists("L:\\KORVA\\ZIP1\\"));
}

TEST_F(DosFsTest, DirectoryOfADrive) {
  // Drives are numbered with 0 for the working directory and from 1 for A:, so 3 is C: and 12 is
  // L:. An unmapped drive (4) and a number past Z: (27) give an empty text.
  EXPECT_EQ(ctx.fs.DirectoryOf(0), ctx.temp / "work");
  EXPECT_EQ(ctx.fs.DirectoryOf(3), "C:\\");
  EXPECT_EQ(ctx.fs.DirectoryOf(12), "L:\\");
  EXPECT_EQ(ctx.fs.DirectoryOf(4), "");
  EXPECT_EQ(ctx.fs.DirectoryOf(27), "");
  DosFs inside(ctx.drives, ctx.temp / "C/KORVA");
  // A working directory inside a mapped one is answered in its drive form.
  EXPECT_EQ(inside.DirectoryOf(0), "C:\\KORVA");
}

TEST_F(DosFsTest, DateStampsCompareAsTheOldSystemComparedThem) {
  WriteFileBytes(L("ZIP1/ZIPHDR"), "1");
  WriteFileBytes(L("ZIP2/ZIPHDR"), "2");
  // The two stamps lie two seconds apart across midnight. The date sits in the high half, so a
  // plain integer comparison puts them in order although the later one has the smaller time.
  const uint32_t older = DosStamp(EncodeDate(1998, 3, 12), TimeOfDay{23, 59, 58});
  const uint32_t newer = DosStamp(EncodeDate(1998, 3, 13), TimeOfDay{0, 0, 0});
  ctx.fs.SetFileDateStamp("L:\\ZIP1\\ZIPHDR", older);
  ctx.fs.SetFileDateStamp("L:\\ZIP2\\ZIPHDR", newer);
  EXPECT_EQ(ctx.fs.FileDateStamp("L:\\zip1\\ziphdr"), older);
  EXPECT_LT(ctx.fs.FileDateStamp("L:\\ZIP1\\ZIPHDR"), ctx.fs.FileDateStamp("L:\\ZIP2\\ZIPHDR"));

  // Layout: date high, time low, seconds halved.
  EXPECT_EQ(DosStamp(EncodeDate(1998, 3, 15), TimeOfDay{10, 20, 30}),
            uint32_t((18u << 9 | 3u << 5 | 15u) << 16 | (10u << 11 | 20u << 5 | 15u)));
  // Half seconds are dropped: 31 / 2 and 30 / 2 both give 15, so times can be off by one second.
  EXPECT_EQ(DosStamp(EncodeDate(1998, 3, 15), TimeOfDay{10, 20, 31}),
            DosStamp(EncodeDate(1998, 3, 15), TimeOfDay{10, 20, 30}));
  // Dates before 1980 do not fit the stamp and become its first moment, 1 January 1980 at
  // midnight; the time of day is dropped as well.
  EXPECT_EQ(DosStamp(EncodeDate(1975, 6, 1), TimeOfDay{12, 0, 0}), DosStamp(EncodeDate(1980, 1, 1), TimeOfDay{}));

  TDate date = 0;
  TimeOfDay time;
  ASSERT_TRUE(DecodeDosStamp(older, date, time));
  EXPECT_EQ(date, EncodeDate(1998, 3, 12));
  // The seconds come back exactly because 58 is even.
  EXPECT_EQ(time, (TimeOfDay{23, 59, 58}));
  EXPECT_FALSE(DecodeDosStamp(0, date, time)) << "month 0 is no date";
  // The directory ZIP3 is missing, not just the file in it, hence the path code.
  EXPECT_EQ(IoCode([&] { ctx.fs.FileDateStamp("L:\\ZIP3\\ZIPHDR"); }), EInOutError::kPathNotFound);
}

TEST_F(DosFsTest, TypedFileReadsAndWritesRecords) {
  TypedFile f(ctx.fs, 4);
  f.Create("L:\\HDR");
  f.Write(0, Bytes("aaaa").data());
  f.WriteNext(Bytes("bbbb").data());
  // Writing at the record count appends a record.
  f.Write(f.RecordCount(), Bytes("cccc").data());
  f.Write(1, Bytes("BBBB").data());
  EXPECT_EQ(f.RecordCount(), 3);
  // The last write went to record 1, so the position is 2, the record after it, and not the end of
  // the file.
  EXPECT_EQ(f.Position(), 2);
  f.Close();
  EXPECT_EQ(ReadFileBytes(L("HDR")), "aaaaBBBBcccc");

  // The mode is set before Open because it decides how the next file is opened.
  ctx.fs.SetFileMode(FileMode::ReadOnlyShared);
  f.Open("L:\\hdr");
  uint8_t buf[4];
  std::string got;
  while (!f.Eof()) {
    f.ReadNext(buf);
    got.append(reinterpret_cast<char*>(buf), 4);
  }
  EXPECT_EQ(got, "aaaaBBBBcccc");
  f.Seek(1);
  f.ReadNext(buf);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 4), "BBBB");

  // Several records in one read: whole records only, none past the end.
  uint8_t many[4 * 4] = {};
  // Four records are asked for from record 1 on, but two are left. The answer is the number read,
  // and the position moves to 3.
  EXPECT_EQ(f.ReadRecords(1, 4, many), 2);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(many), 8), "BBBBcccc");
  EXPECT_EQ(f.Position(), 3);
  // Starting exactly at the end gives 0 records without an error, while a negative start is
  // refused.
  EXPECT_EQ(f.ReadRecords(3, 4, many), 0);
  EXPECT_EQ(IoCode([&] { f.ReadRecords(-1, 1, many); }), EInOutError::kReadPastEnd);
  WriteFileBytes(L("HDR"), "aaaaBBBBcccc12");  // a partial last record
  // The file was rewritten with 14 bytes while open: 14 / 4 gives three whole records, and the
  // last two bytes are left out.
  EXPECT_EQ(f.ReadRecords(0, 4, many), 3);

  // Moving hands the open file over.
  TypedFile g = std::move(f);
  // The moved-from object is used on purpose here: it must report itself closed, so that two
  // objects do not own the same open file.
  EXPECT_FALSE(f.IsOpen());
  EXPECT_TRUE(g.IsOpen());
  EXPECT_EQ(g.RecordCount(), 3);
}

TEST_F(DosFsTest, FileErrorsCarryTheOldCodesAndNameTheFile) {
  WriteFileBytes(L("PRIME"), std::string(91 + 50, 'p'));  // one record and a partial one
  ctx.fs.CreateDir("L:\\DIR");
  TypedFile f(ctx.fs, 91);
  uint8_t rec[91];
  std::string message;

  // The object has not been opened yet, which has a code of its own.
  EXPECT_EQ(IoCode([&] { f.Read(0, rec); }), EInOutError::kFileNotOpen);
  EXPECT_EQ(IoCode([&] { f.Open("L:\\MISSING"); }, &message), EInOutError::kFileNotFound);
  EXPECT_NE(message.find("L:\\MISSING"), std::string::npos) << message;
  // A missing directory gives the path code even when the file would be missing too.
  EXPECT_EQ(IoCode([&] { f.Open("L:\\NODIR\\PRIME"); }), EInOutError::kPathNotFound);
  EXPECT_EQ(IoCode([&] { f.Create("L:\\NODIR\\PRIME"); }), EInOutError::kPathNotFound);
  EXPECT_EQ(IoCode([&] { f.Open("L:\\DIR"); }), EInOutError::kAccessDenied);

  f.Open("L:\\PRIME");
  // The file has 141 bytes, and 141 / 91 leaves one whole record.
  EXPECT_EQ(f.RecordCount(), 1) << "a partial record does not count";
  f.Read(0, rec);
  // Reading record 0 has moved the position to 1, where only the 50 bytes of the partial record
  // remain.
  EXPECT_EQ(IoCode([&] { f.ReadNext(rec); }), EInOutError::kReadPastEnd);
  EXPECT_EQ(IoCode([&] { f.Read(-1, rec); }), EInOutError::kReadPastEnd);
  EXPECT_EQ(IoCode([&] { f.Seek(2); }), EInOutError::kReadPastEnd);
  // With one record in the file, a write at 3 would leave a gap, so it is refused, not filled.
  EXPECT_EQ(IoCode([&] { f.Write(3, rec); }), EInOutError::kReadPastEnd);

  // Under ReadOnlyShared a file opens for reading only: a write is refused, the file unchanged.
  ctx.fs.SetFileMode(FileMode::ReadOnlyShared);
  // The object is opened again without being closed first, and the new mode applies from here on.
  f.Open("L:\\PRIME");
  EXPECT_FALSE(f.Writable());
  EXPECT_EQ(IoCode([&] { f.Write(0, rec); }, &message), EInOutError::kAccessDenied);
  EXPECT_NE(message.find("L:\\PRIME"), std::string::npos) << message;
  ByteFile b(ctx.fs);
  b.Open("L:\\PRIME");
  EXPECT_EQ(IoCode([&] { b.Append(rec, 1); }), EInOutError::kAccessDenied);
  EXPECT_EQ(ReadFileBytes(L("PRIME")), std::string(91 + 50, 'p'));

  // The directory was made as DIR; another spelling counts as the same name and is refused as
  // already there.
  EXPECT_EQ(IoCode([&] { ctx.fs.CreateDir("L:\\dir"); }), EInOutError::kAccessDenied);
  // CreateDir makes one level, so a missing parent is an error, unlike with CreateDirs.
  EXPECT_EQ(IoCode([&] { ctx.fs.CreateDir("L:\\A\\B"); }), EInOutError::kPathNotFound);
  EXPECT_EQ(IoCode([&] { ctx.fs.DeleteFile("L:\\MISSING"); }), EInOutError::kFileNotFound);
  EXPECT_EQ(IoCode([&] { ctx.fs.DeleteFile("L:\\DIR"); }), EInOutError::kAccessDenied);
  EXPECT_EQ(IoCode([&] { ctx.fs.RenameFile("L:\\MISSING", "L:\\X"); }), EInOutError::kFileNotFound);
  EXPECT_EQ(IoCode([&] { ctx.fs.FileSize("L:\\MISSING"); }), EInOutError::kFileNotFound);
  EXPECT_EQ(ctx.fs.FileSize("L:\\prime"), 141);
}

TEST_F(DosFsTest, AFullDiskIsCode101) {
  // /dev/full refuses every write with ENOSPC.
  ASSERT_TRUE(NativeExists("/dev/full"));
  TypedFile f(ctx.fs, 58);
  // The native device path passes through the layer unchanged. Creating it works; the failure
  // comes with the first write.
  f.Create("/dev/full");
  uint8_t rec[58] = {};
  EXPECT_EQ(IoCode([&] { f.Write(0, rec); }), EInOutError::kDiskFull);
  ByteFile b(ctx.fs);
  b.Create("/dev/full");
  EXPECT_EQ(IoCode([&] { b.Append(rec, sizeof rec); }), EInOutError::kDiskFull);

  struct Case {
    int err, code;
  } cases[] = {{ENOSPC, 101}, {EDQUOT, 101}, {ENOENT, 2}, {ENOTDIR, 3}, {EACCES, 5}, {EROFS, 5}, {EISDIR, 5}};
  // Several system errors share one old code: a full disk and an exceeded quota both give 101,
  // while a denied access, a read-only file system and a directory all give 5.
  for (const auto& c : cases) EXPECT_EQ(IoCodeFromErrno(c.err), c.code) << std::strerror(c.err);
}

// Existing files opened to be read or written into must be regular files: a FIFO (which would
// make the open or the first read wait for ever) and a device are refused at once, naming the
// file. Creating a file refuses a FIFO too, but takes a character device named for output.
TEST_F(DosFsTest, FilesThatAreNotRegularFilesAreRefused) {
  // Nothing holds the other end of this FIFO, so a plain blocking open would wait and the test
  // would hang instead of failing.
  ASSERT_EQ(::mkfifo(L("TARHDR").c_str(), 0600), 0);
  ASSERT_TRUE(NativeExists("/dev/zero"));
  const struct {
    const char* name;
    std::string path;
    std::function<void(const std::string&)> open;
    bool refused;
  } cases[] = {
      {"typed file, FIFO", "L:\\TARHDR", [&](const std::string& p) { TypedFile(ctx.fs, 58).Open(p); }, true},
      {"typed file read-only, FIFO", "L:\\tarhdr",
       [&](const std::string& p) { TypedFile(ctx.fs, 58).OpenReadOnly(p); }, true},
      {"byte file read/write, FIFO", "L:\\TARHDR", [&](const std::string& p) { ByteFile(ctx.fs).OpenReadWrite(p); },
       true},
      {"text lines, FIFO", "L:\\TARHDR", [&](const std::string& p) { TextLineReader(ctx.fs, p); }, true},
      {"text lines, /dev/zero", "/dev/zero", [&](const std::string& p) { TextLineReader(ctx.fs, p); }, true},
      {"byte file, /dev/zero", "/dev/zero", [&](const std::string& p) { ByteFile(ctx.fs).OpenReadOnly(p); }, true},
      {"created, FIFO", "L:\\TARHDR", [&](const std::string& p) { ByteFile(ctx.fs).Create(p); }, true},
      {"created, /dev/null", "/dev/null", [&](const std::string& p) { ByteFile(ctx.fs).Create(p); }, false},
  };
  // The table covers each way of opening, because every one of them has to do the check itself or
  // through a shared path.
  for (const auto& c : cases) {
    std::string message;
    const int code = IoCode([&] { c.open(c.path); }, &message);
    if (!c.refused) {
      EXPECT_EQ(code, 0) << c.name << ": " << message;
      continue;
    }
    EXPECT_EQ(code, EInOutError::kAccessDenied) << c.name;
    // The message repeats the path as the caller wrote it, so "L:\tarhdr" is expected in small
    // letters.
    EXPECT_NE(message.find(c.path + ": not a regular file"), std::string::npos) << c.name << ": " << message;
  }
}

// A file created or extended for output is never reached through a link under its name (the
// link's target stays as it was); reading follows links as ever.
TEST_F(DosFsTest, OutputFilesAreNeverWrittenThroughLinks) {
  WriteFileBytes(L("target"), "kept");
  ASSERT_EQ(::symlink(L("target").c_str(), L("Link.PRN").c_str()), 0);
  // The target does not exist. An ordinary create through such a link would make it, which is what
  // the check for "missing" at the end would reveal.
  ASSERT_EQ(::symlink(L("missing").c_str(), L("Dangling.PRN").c_str()), 0);
  const struct {
    const char* name;
    std::string path;
    std::function<void(const std::string&)> open;
    bool refused;
  } cases[] = {
      {"created", "L:\\LINK.PRN", [&](const std::string& p) { ByteFile(ctx.fs).Create(p); }, true},
      {"created, dangling", "L:\\Dangling.PRN", [&](const std::string& p) { TypedFile(ctx.fs, 8).Create(p); }, true},
      {"extended", "L:\\link.prn", [&](const std::string& p) { ByteFile(ctx.fs).OpenReadWrite(p); }, true},
      {"text appended", "L:\\Link.PRN", [&](const std::string& p) { TextFileWriter(ctx.fs, p, true).WriteLine("x"); },
       true},
      {"read", "L:\\Link.PRN", [&](const std::string& p) { ByteFile(ctx.fs).OpenReadOnly(p); }, false},
  };
  for (const auto& c : cases) {
    std::string message;
    const int code = IoCode([&] { c.open(c.path); }, &message);
    if (c.refused) {
      EXPECT_EQ(code, EInOutError::kAccessDenied) << c.name;
      // The access code is shared with other failures; the wording tells a link apart from, say, a
      // directory.
      EXPECT_NE(message.find(c.path + ": it is a symbolic link"), std::string::npos) << c.name << ": " << message;
    } else {
      EXPECT_EQ(code, 0) << c.name << ": " << message;
    }
  }
  // An error code alone would not show that the refusal came before the target was emptied, so its
  // content is read back.
  EXPECT_EQ(ReadFileBytes(L("target")), "kept");
  EXPECT_FALSE(NativeExists(L("missing")));
  // The name is matched in any case and the link itself is looked at, so a dangling one counts
  // too.
  EXPECT_TRUE(ctx.fs.IsSymbolicLink("L:\\dangling.prn"));
  EXPECT_FALSE(ctx.fs.IsSymbolicLink("L:\\TARGET"));
}

// A file kept open between uses serves again only while its name (in any spelling, or through
// a link) still names that very file.
TEST_F(DosFsTest, AnOpenFileKnowsWhetherItsNameStillNamesIt) {
  const struct {
    const char* name;
    const char* opened;  // the text the file is opened by and checked under
    std::function<void()> change;
    bool stillNamed;
  } cases[] = {
      {"unchanged", "L:\\DBF", [] {}, true},
      {"another spelling", "L:\\dbf", [] {}, true},
      {"written over in place", "L:\\DBF", [&] { WriteFileBytes(L("DBF"), "changed"); }, true},
      {"renamed over", "L:\\DBF",
       [&] {
         WriteFileBytes(L("NEW"), "new");
         ASSERT_EQ(::rename(L("NEW").c_str(), L("DBF").c_str()), 0);
       },
       false},
      {"removed", "L:\\DBF", [&] { ASSERT_EQ(::unlink(L("DBF").c_str()), 0); }, false},
      {"an exact spelling made beside", "L:\\DBF",
       [&] {
         // The opened file lives on as Dbf, which L:\DBF would still reach by another spelling.
         // The new DBF matches exactly and wins, so the name now means another file.
         WriteFileBytes(L("Dbf"), "moved");
         ASSERT_EQ(::rename(L("DBF").c_str(), L("Dbf").c_str()), 0);
         WriteFileBytes(L("DBF"), "new");
       },
       false},
      {"through a link", "L:\\LINK", [] {}, true},
      {"through a link turned elsewhere", "L:\\LINK",
       [&] {
         WriteFileBytes(L("OTHER"), "other");
         ASSERT_EQ(::unlink(L("LINK").c_str()), 0);
         ASSERT_EQ(::symlink(L("OTHER").c_str(), L("LINK").c_str()), 0);
       },
       false},
  };
  for (const auto& c : cases) {
    // Each case starts from an empty drive with one DBF and a link to it, since the changes
    // rename, remove and redirect those very files.
    std::filesystem::remove_all(L(""));
    std::filesystem::create_directories(L(""));
    WriteFileBytes(L("DBF"), "old");
    ASSERT_EQ(::symlink(L("DBF").c_str(), L("LINK").c_str()), 0);
    ctx.fs.SetFileMode(FileMode::ReadOnlyShared);
    ByteFile file(ctx.fs);
    // The file is opened before the change is made and compared with its name afterwards, both
    // under the same text.
    file.Open(c.opened);
    c.change();
    EXPECT_EQ(file.StillNamedBy(c.opened), c.stillNamed) << c.name;
  }
}

TEST_F(DosFsTest, ByteFileReadsShortAtTheEnd) {
  WriteFileBytes(L("DBF"), "0123456789");
  ctx.fs.SetFileMode(FileMode::ReadOnlyShared);
  ByteFile b(ctx.fs);
  b.Open("L:\\DBF");
  uint8_t buf[8];
  // Six of the ten bytes lie before the offset, so four are read though eight are asked for.
  EXPECT_EQ(b.ReadAt(6, buf, sizeof buf), 4u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 4), "6789");
  EXPECT_EQ(b.ReadAt(10, buf, sizeof buf), 0u);
  // Reading at or past the end gives 0 and no error, whereas a TypedFile asked for a record past
  // the end throws.
  EXPECT_EQ(b.ReadAt(99, buf, sizeof buf), 0u);
  // The first plain read starts at byte 0: the ReadAt calls before it did not move the position.
  // It takes 8 bytes, and the next one the 2 that are left.
  EXPECT_EQ(b.Read(buf, 8), 8u);
  EXPECT_EQ(b.Read(buf, 8), 2u);
  EXPECT_EQ(b.Position(), 10);
}

TEST_F(DosFsTest, AFailedReplacementLeavesTheOldFileAlone) {
  WriteFileBytes(L("S/PRIME"), "old entries");
  ::chmod(L("S/PRIME").c_str(), 0640);
  // The callback writes four bytes and then fails. Its error must reach the caller, and the
  // half-written new file must be gone by then.
  EXPECT_THROW(ctx.fs.ReplaceFileAtomically("L:\\S\\PRIME",
                                            [](ByteFile& f) {
                                              f.Append(Bytes("half").data(), 4);
                                              throw EInOutError(EInOutError::kDiskFull, "disk full");
                                            }),
               EInOutError);
  EXPECT_EQ(ReadFileBytes(L("S/PRIME")), "old entries");
  EXPECT_EQ(NativeList(L("S")), (std::vector<std::string>{"PRIME"})) << "no leftover beside it";

  uint8_t rec[2] = {'a', 'b'};
  ctx.fs.ReplaceTypedFile("L:\\s\\prime", 2, [&](TypedFile& f) {
    f.WriteNext(rec);
    f.WriteNext(rec);
  });
  EXPECT_EQ(ReadFileBytes(L("S/PRIME")), "abab");
  EXPECT_EQ(NativeList(L("S")), (std::vector<std::string>{"PRIME"}));
  struct stat st;
  ASSERT_EQ(::stat(L("S/PRIME").c_str(), &st), 0);
  // The file is a new one after the replacement, so the mode 0640 set on the old one has to be
  // carried over.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(DosFsTest, TheFaultSeamSeesEveryChangeAndFailsTheOneItIsToldTo) {
  WriteFileBytes(L("S/PRIME"), "old entries");
  std::vector<std::string> seen;
  ctx.fs.FaultSeam = [&](const FileOperation& op) {
    // The names are indexed by the operation's kind, so their order must follow that of the
    // enumeration.
    static const char* kinds[] = {"write", "sync", "rename"};
    seen.push_back(std::string(kinds[op.kind]) + " " + op.pathText + " " + std::to_string(op.bytes));
    // A default FileFault means no fault, so the operation goes ahead and the seam merely records
    // it.
    return FileFault{};
  };
  ctx.fs.ReplaceFileAtomically("L:\\S\\PRIME", [](ByteFile& f) { f.Append(Bytes("new").data(), 3); });
  // The order matters: the data is flushed before the rename, so the name cannot come to stand for
  // a file whose content is not yet on disk. All three steps report the path of the file being
  // replaced.
  EXPECT_EQ(seen, (std::vector<std::string>{"write L:\\S\\PRIME 3", "sync L:\\S\\PRIME 0", "rename L:\\S\\PRIME 0"}));

  // A write that fails after part of its bytes (a disk that fills up), a flush and a rename that
  // fail: the replacement fails with the error and the old file stays, with nothing beside it.
  struct Case {
    FileOperation::Kind failing;
    int error;
  };
  const Case cases[] = {{FileOperation::kWrite, ENOSPC}, {FileOperation::kSync, EIO}, {FileOperation::kRename, EIO}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failing);
    ctx.fs.FaultSeam = [&](const FileOperation& op) {
      // Half of the bytes go through before the error: of the 5 in "newer", 2 are written.
      // Operations of the other kinds are let pass.
      return op.kind == c.failing ? FileFault{c.error, op.bytes / 2} : FileFault{};
    };
    EXPECT_EQ(IoCode([&] {
                ctx.fs.ReplaceFileAtomically("L:\\S\\PRIME", [](ByteFile& f) { f.Append(Bytes("newer").data(), 5); });
              }),
              IoCodeFromErrno(c.error, true));
    // The content is "new" from the replacement that succeeded above; none of the failures may
    // touch it.
    EXPECT_EQ(ReadFileBytes(L("S/PRIME")), "new");
    EXPECT_EQ(NativeList(L("S")), (std::vector<std::string>{"PRIME"}));
  }

  // Part of a failed write reaches the file; the writer can take it back.
  ctx.fs.FaultSeam = [](const FileOperation& op) { return FileFault{ENOSPC, op.bytes / 2}; };
  ByteFile b(ctx.fs);
  b.Open("L:\\S\\PRIME");
  EXPECT_EQ(IoCode([&] { b.Append(Bytes("abcd").data(), 4); }), EInOutError::kDiskFull);
  // The file held "new" and 4 / 2 = 2 bytes of "abcd" were written behind it. An append in place
  // has no old file to fall back on.
  EXPECT_EQ(ReadFileBytes(L("S/PRIME")), "newab");
  // The seam is still set to fail, yet the cut back to three bytes works.
  b.Truncate(3);
  EXPECT_EQ(ReadFileBytes(L("S/PRIME")), "new");
  // The context outlives this body and its locals, so the seam is taken off before the test ends.
  ctx.fs.FaultSeam = nullptr;
}

TEST_F(DosFsTest, StrandedReplacementsAreTheFilesAReplacementStoppedMidwayLeaves) {
  WriteFileBytes(L("S/ZPrime"), "entries");
  WriteFileBytes(L("S/ZIPHDR"), "");
  // While a replacement runs, its new file is one.
  std::vector<std::string> during;
  // The question is asked from inside the callback, when the new file exists but has not yet been
  // renamed.
  ctx.fs.ReplaceFileAtomically("L:\\S\\ZPRIME", [&](ByteFile&) { during = ctx.fs.StrandedReplacements("L:\\S\\ZPRIME"); });
  ASSERT_EQ(during.size(), 1u);
  // rfind with position 0 tests for a beginning. The name is a dot, the file's disk spelling and
  // ".new-", followed by an ending that varies.
  EXPECT_EQ(during[0].rfind("L:\\S\\.ZPrime.new-", 0), 0u) << during[0];
  // Once the replacement is finished its file has taken the real name, so nothing is left to
  // report.
  EXPECT_EQ(ctx.fs.StrandedReplacements("L:\\S\\ZPRIME"), (std::vector<std::string>{}));

  WriteFileBytes(L("S/.ZPrime.new-abc123"), "half");
  WriteFileBytes(L("S/.ZIPHDR.new-abc123"), "");  // another file's
  WriteFileBytes(L("S/.ZPrime.new-abc"), "");     // not a name a replacement makes
  // Of the three files one counts: it belongs to ZPrime and its ending has six characters, where
  // ".new-abc" has three.
  EXPECT_EQ(ctx.fs.StrandedReplacements("L:\\S\\zprime"), (std::vector<std::string>{"L:\\S\\.ZPrime.new-abc123"}));
  EXPECT_EQ(ctx.fs.StrandedReplacements("L:\\S\\PRIME"), (std::vector<std::string>{}));
}

TEST_F(DosFsTest, ListFilesMatchesDosWildcardsInAnyCase) {
  for (const char* name : {"b.asc", "A.BSC", "c.sc", "d.ascx", "e.txt"}) WriteFileBytes(L("IN/") + name, "");
  // The directory's name fits the pattern "*.?SC" too, so it must be kept out of the file list by
  // its kind.
  ctx.fs.CreateDir("L:\\IN\\DIR.ASC");
  // The question mark stands for exactly one character, so "c.sc" is too short and "d.ascx" too
  // long.
  EXPECT_EQ(ctx.fs.ListFiles("L:\\in\\", "*.?SC"), (std::vector<std::string>{"A.BSC", "b.asc"}));
  EXPECT_EQ(ctx.fs.ListFiles("L:\\IN", "*.*").size(), 5u);
  EXPECT_EQ(ctx.fs.ListFiles("L:\\IN", "?.txt"), (std::vector<std::string>{"e.txt"}));
  EXPECT_EQ(ctx.fs.ListDirectories("L:\\IN"), (std::vector<std::string>{"DIR.ASC"}));
  EXPECT_TRUE(ctx.fs.ListFiles("L:\\NONE", "*.*").empty());
}

TEST(DosFsNamesTest, SafePathComponentsCannotReachElsewhere) {
  // Whether a name may stand as one path component, and the file name stem made of it.
  const struct {
    std::string name;
    bool safe;
    std::string stem;
  } cases[] = {
      {"AC0001", true, "AC0001"},
      {"Acme Gas", true, "Acme Gas"},
      {"x.y", true, "x_y"},
      {".x", true, "_x"},
      {"", false, ""},
      {".", false, "_"},
      {"..", false, "__"},
      {"...", false, "___"},
      {"a..b", false, "a__b"},
      {"../etc", false, "___etc"},
      {"a/b", false, "a_b"},
      {"a\\b", false, "a_b"},
      {"C:x", false, "C_x"},
      {std::string("a\0b", 3), false, "a_b"},
      {"ab\tcd", false, "ab_cd"},
      {"ab\x01", false, "ab_"},
      {"ab\x7F", false, "ab_"},
      {"Caf\xE9", true, "Caf\xE9"},
  };
  // Being safe and being left unchanged are different things: "x.y" may stand as a component, but
  // its stem is "x_y", because dots in a stem become underscores and leave room for an extension.
  for (const auto& c : cases) {
    EXPECT_EQ(IsSafePathComponent(c.name), c.safe) << c.name;
    EXPECT_EQ(SafeFileName(c.name), c.stem) << c.name;
    if (!c.stem.empty()) {
      // A stem made even from an unsafe name must be usable once the extension is added. The empty
      // stem is left out.
      EXPECT_TRUE(IsSafePathComponent(c.stem + ".PRN")) << c.name;
    }
  }
}

TEST(DriveMapTest, ParsesTheVariable) {
  // Blanks around an entry, the closing slash of a root and empty entries between semicolons are
  // dropped, and a small drive letter means the same drive as the capital.
  DriveMap map = DriveMap::Parse(" L=/srv/tariffs/ ; c=/home/ana/korva;;");
  EXPECT_EQ(map.Root('L'), "/srv/tariffs");
  EXPECT_EQ(map.Root('c'), "/home/ana/korva");
  EXPECT_FALSE(map.IsMapped('D'));
  EXPECT_EQ(DriveMap::Parse("").Entries().size(), 0u);
  // The bad entries lack the equals sign, the letter or the root, or have two letters or a digit
  // in place of one letter. Each makes the whole parse fail instead of being passed over.
  for (const char* bad : {"L:/srv", "=/srv", "LL=/srv", "1=/srv", "L="}) EXPECT_THROW(DriveMap::Parse(bad), EConvertError) << bad;
}

}  // namespace
}  // namespace korva
