// The desktop's file dialogs: the filters as a user reads them, matching names in either case,
// and where a save dialog starts.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <filesystem>

#include "gui/GuiTest.h"
#include "gui/QtPrompter.h"
#include "platform/Prompter.h"
#include "support/TestSupport.h"

namespace korva {
namespace {

TEST(QtPrompterTest, FiltersShowTheirPatternsPlainly) {
  EXPECT_EQ(QtPrompter::NameFilters("All|Zprim*;Prim*|zipped|ZPrim*|unzipped|Prim*"),
            (QStringList{"All (ZPRIM* PRIM*)", "zipped (ZPRIM*)", "unzipped (PRIM*)"}));
  EXPECT_EQ(QtPrompter::NameFilters("*.txt|*.txt"), QStringList{"*.txt (*.TXT)"});
  EXPECT_EQ(QtPrompter::NameFilters(""), QStringList{"All files (*)"});
}

TEST(QtPrompterTest, ASaveDialogStartsWhereItsKindOfFileWasLastSaved) {
  test::EnsureApplication();
  test::TestContext ctx;
  ctx.fs.CreateDirs("C:\\IN");
  ctx.fs.CreateDirs("C:\\LOGS");
  QtPrompter prompter(ctx.fs);
  FileDialogRequest save;
  save.save = true;
  save.filter = "*.log|*.log";
  save.initialDir = "C:\\IN\\";
  FileDialogRequest open = save;
  open.save = false;

  // First: the directory asked for.
  EXPECT_EQ(QFileInfo(QString::fromStdString(prompter.StartDirectory(save))).canonicalFilePath(),
            QFileInfo(QString::fromStdString(ctx.Native("C:\\IN"))).canonicalFilePath());
  // Once a file of that kind was saved elsewhere, save dialogs of the kind start there; an open
  // dialog and another kind still start where they are asked to.
  QtPrompter::RememberDirectory(QtPrompter::KindOf(save), ctx.Native("C:\\LOGS"));
  EXPECT_EQ(prompter.StartDirectory(save), ctx.Native("C:\\LOGS"));
  EXPECT_NE(prompter.StartDirectory(open), ctx.Native("C:\\LOGS"));
  FileDialogRequest other = save;
  other.filter = "*.txt|*.txt";
  EXPECT_NE(prompter.StartDirectory(other), ctx.Native("C:\\LOGS"));
  // A remembered directory that has gone is passed over.
  std::filesystem::remove_all(ctx.Native("C:\\LOGS"));
  EXPECT_NE(prompter.StartDirectory(save), ctx.Native("C:\\LOGS"));
}

}  // namespace
}  // namespace korva
