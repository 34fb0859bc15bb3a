// winkorva: the desktop application. Sets up the platform services from the environment
// (KORVA_DRIVES, KORVA_SHORT_DATE, KORVA_LONG_TIME), makes the main window and runs the start-up
// sequence with the command parameters (FROM, TO, BROWSE, GO, ...).
#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "gui/QtPrompter.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "platform/DosFs.h"
#include "platform/Errors.h"
#include "platform/Intl.h"
#include "shell/AppContext.h"
#include "shell/Main.h"
#include "shell/MainView.h"

namespace {

// An error that no handler caught must not unwind through the toolkit's event loop, which cannot
// carry exceptions: it is shown, and the program goes on with the next event. The silent abort
// ends the action that raised it without a message.
class KorvaApplication : public QApplication {
 public:
  using QApplication::QApplication;
  bool notify(QObject* receiver, QEvent* event) override {
    try {
      return QApplication::notify(receiver, event);
    } catch (const korva::EAbort&) {
      return false;
    } catch (const std::exception& e) {
      ShowError(QString::fromStdString(korva::Win1252ToUtf8(e.what())));
    } catch (...) {
      ShowError("Unknown error");
    }
    return false;
  }

 private:
  void ShowError(const QString& text) {
    if (showing_) return;  // one message at a time: an error while it shows is not stacked
    showing_ = true;
    QMessageBox::critical(activeWindow(), applicationName(), text);
    showing_ = false;
  }
  bool showing_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  KorvaApplication app(argc, argv);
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
