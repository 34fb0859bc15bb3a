// winkorva: the desktop application. Sets up the platform services from the environment
// (KORVA_DRIVES, KORVA_SHORT_DATE, KORVA_LONG_TIME), makes the main window and runs the start-up
// sequence with the command parameters (FROM, TO, BROWSE, GO, ...).
#include <QApplication>
#include <QFileInfo>

#include <cstdio>
#include <string>
#include <vector>

#include "gui/KorvaApplication.h"
#include "gui/QtPrompter.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "platform/DosFs.h"
#include "platform/Errors.h"
#include "platform/Intl.h"
#include "desk/AppContext.h"
#include "shell/Main.h"
#include "shell/MainView.h"

int main(int argc, char** argv) {
  korva::KorvaApplication app(argc, argv);
  QApplication::setApplicationName(korva::TMainWindow::kApplicationTitle);

  korva::DriveMap drives;
  try {
    drives = korva::DriveMap::FromEnvironment();
  } catch (const korva::EConvertError& e) {
    std::fprintf(stderr, "winkorva: KORVA_DRIVES: %s\n", e.what());
    return 2;
  }
  korva::DosFs fs(drives);
  const korva::Intl intl = korva::Intl::FromEnvironment();
  korva::SystemClock clock;
  korva::QtPrompter prompter(fs);
  app.SetPrompter(&prompter);
  korva::AppContext ctx(fs, intl, clock, prompter);

  // The program file: its path in the program's own form, and the date of its stamp.
  korva::ProgramFile program;
  program.path = fs.Canonical(korva::Utf8ToWin1252(QApplication::applicationFilePath().toStdString()));
  try {
    korva::TimeOfDay time;
    korva::DecodeDosStamp(fs.FileDateStamp(program.path), program.date, time);
  } catch (const korva::EInOutError&) {
    program.date = clock.Today();
  }

  // Command parameters are Windows-1252 inside the program, like every other text.
  std::vector<std::string> params;
  for (int i = 1; i < argc; ++i) params.push_back(korva::Utf8ToWin1252(argv[i]));

  korva::TMainWindow engine(ctx, program);
  korva::TMainWindowView window(engine);
  window.showMaximized();
  window.Start(params);
  const int rc = app.exec();
  return rc;
}
