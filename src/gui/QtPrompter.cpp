/*
 * Puts questions to the user as modal Qt dialogs and brings the results back as an Answer or a
 * Windows-1252 path. ask and chooseFile run nested event loops and lift the wait cursor for that
 * time through busy, which keeps busy_ in step with Qt's override cursor. Directories of chosen
 * files are kept for the whole process, and later save dialogs of the same kind start from them.
 */
#include "gui/QtPrompter.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QEventLoop>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

#include <map>

#include "platform/CodePage.h"
#include "platform/DosFs.h"
#include "platform/Errors.h"

namespace korva {

namespace {

QString Q(const std::string& win1252) { return QString::fromStdString(Win1252ToUtf8(win1252)); }

struct ButtonText {
  Buttons::Bit bit;
  Answer answer;
  const char* text;
  QMessageBox::ButtonRole role;
};

// The order of the rows decides the default button: ask goes down the table and the first button
// on offer gets it. With Yes, No and Cancel that is Yes.
constexpr ButtonText kButtons[] = {
    {Buttons::OK, Answer::OK, "OK", QMessageBox::AcceptRole},
    {Buttons::Yes, Answer::Yes, "&Yes", QMessageBox::YesRole},
    {Buttons::YesToAll, Answer::YesToAll, "Yes to &All", QMessageBox::YesRole},
    {Buttons::No, Answer::No, "&No", QMessageBox::NoRole},
    {Buttons::NoToAll, Answer::NoToAll, "N&o to All", QMessageBox::NoRole},
    {Buttons::All, Answer::All, "&All", QMessageBox::AcceptRole},
    {Buttons::Abort, Answer::Abort, "&Abort", QMessageBox::RejectRole},
    {Buttons::Retry, Answer::Retry, "&Retry", QMessageBox::AcceptRole},
    {Buttons::Ignore, Answer::Ignore, "&Ignore", QMessageBox::AcceptRole},
    {Buttons::Cancel, Answer::Cancel, "Cancel", QMessageBox::RejectRole},
    {Buttons::Help, Answer::Help, "&Help", QMessageBox::HelpRole},
};

}  // namespace

QtPrompter::QtPrompter(DosFs& fs, QWidget* parent) : fs_(fs), parent_(parent) {}

Answer QtPrompter::ask(MessageKind kind, const std::string& text, Buttons buttons) {
  // A box without buttons gets an OK from Qt itself, which would be missing from the answers map
  // and come back as None.
  if (buttons.Empty()) buttons = Buttons::OK;
  QMessageBox box(parent_);
  box.setText(Q(text));
  switch (kind) {
    case MessageKind::Warning: box.setIcon(QMessageBox::Warning); box.setWindowTitle("Warning"); break;
    case MessageKind::Error: box.setIcon(QMessageBox::Critical); box.setWindowTitle("Error"); break;
    case MessageKind::Information: box.setIcon(QMessageBox::Information); box.setWindowTitle("Information"); break;
    case MessageKind::Confirmation: box.setIcon(QMessageBox::Question); box.setWindowTitle("Confirm"); break;
    case MessageKind::Plain: box.setIcon(QMessageBox::NoIcon); box.setWindowTitle(kTitle); break;
  }
  // Leads from the clicked button back to its answer. The role would not do, as Yes and Yes to All
  // share one.
  std::map<QAbstractButton*, Answer> answers;
  QPushButton* first = nullptr;
  for (const ButtonText& b : kButtons) {
    if (!buttons.Has(b.bit)) continue;
    QPushButton* button = box.addButton(QString::fromLatin1(b.text), b.role);
    answers[button] = b.answer;
    if (!first) first = button;
    // Escape and closing the box then count as a click on Cancel.
    if (b.answer == Answer::Cancel) box.setEscapeButton(button);
  }
  if (first) box.setDefaultButton(first);
  // The busy cursor must not hide the pointer over a question.
  const bool wasBusy = busy_;
  if (wasBusy) busy(false);
  box.exec();
  if (wasBusy) busy(true);
  auto it = answers.find(box.clickedButton());
  if (it != answers.end()) return it->second;
  // Reached when the clicked button is not in the map, for example when the box ended without a
  // click.
  return buttons.Has(Buttons::Cancel) ? Answer::Cancel : Answer::None;
}

QStringList QtPrompter::NameFilters(const std::string& filter) {
  QStringList out;
  QStringList parts = QString::fromStdString(filter).split('|');
  // Parts go in pairs, and a last description without a pattern is dropped. "Text|*.txt;*.csv"
  // splits into two parts and gives "Text (*.TXT *.CSV)".
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns;
    for (const QString& pattern : parts[i + 1].split(';', Qt::SkipEmptyParts)) patterns << pattern.trimmed().toUpper();
    out << QString("%1 (%2)").arg(parts[i], patterns.join(' '));
  }
  if (out.isEmpty()) out << "All files (*)";
  return out;
}

namespace {
std::map<std::string, std::string>& LastDirectories() {
  static std::map<std::string, std::string> dirs;
  return dirs;
}
}  // namespace

std::string QtPrompter::LastDirectory(const std::string& kind) {
  const auto it = LastDirectories().find(kind);
  return it == LastDirectories().end() ? std::string() : it->second;
}

void QtPrompter::RememberDirectory(const std::string& kind, const std::string& nativeDir) {
  if (!nativeDir.empty()) LastDirectories()[kind] = nativeDir;
}

std::string QtPrompter::KindOf(const FileDialogRequest& request) {
  // Save and open dialogs with the same filter remember apart: "save:Text|*.txt" and
  // "open:Text|*.txt" are two kinds.
  return (request.save ? "save:" : "open:") + request.filter;
}

std::string QtPrompter::StartDirectory(const FileDialogRequest& request) const {
  // An empty initialDir is replaced by what fs_ gives for 0. Resolve may yield no native path, and
  // then given holds no value.
  const std::optional<std::string> given =
      fs_.Resolve(request.initialDir.empty() ? fs_.DirectoryOf(0) : request.initialDir);
  if (!request.save) return given.value_or(std::string());
  const std::string last = LastDirectory(KindOf(request));
  // The remembered directory may have been removed since, so it is tested again.
  if (!last.empty() && QFileInfo(QString::fromStdString(last)).isDir()) return last;
  if (given && QFileInfo(QString::fromStdString(*given)).isWritable()) return *given;
  return QDir::currentPath().toStdString();
}

std::optional<std::string> QtPrompter::chooseFile(const FileDialogRequest& request) {
  QFileDialog dialog(parent_, Q(request.title));
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(request.save ? QFileDialog::AnyFile
                                  : (request.fileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile));
  if (request.overwritePrompt == false) dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  const QStringList filters = NameFilters(request.filter);
  dialog.setNameFilters(filters);
  // filterIndex counts from 1, so 1 picks filters[0]; an index outside the list leaves the
  // dialog's own choice.
  if (request.filterIndex >= 1 && request.filterIndex <= filters.size())
    dialog.selectNameFilter(filters[request.filterIndex - 1]);
  if (!request.defaultExt.empty()) dialog.setDefaultSuffix(QString::fromStdString(request.defaultExt));
  const std::string dir = StartDirectory(request);
  if (!dir.empty()) dialog.setDirectory(QString::fromStdString(dir));
  if (!request.fileName.empty()) dialog.selectFile(Q(request.fileName));
  const bool wasBusy = busy_;
  if (wasBusy) busy(false);
  const bool ok = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
  if (wasBusy) busy(true);
  if (!ok) return std::nullopt;
  const QString chosen = dialog.selectedFiles().first();
  RememberDirectory(KindOf(request), QFileInfo(chosen).absolutePath().toStdString());
  return Utf8ToWin1252(chosen.toStdString());
}

void QtPrompter::busy(bool on) {
  // Qt stacks override cursors, so a second set would need a second restore; a call that changes
  // nothing is therefore dropped.
  if (on == busy_) return;
  busy_ = on;
  if (on)
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  else
    QApplication::restoreOverrideCursor();
}

void QtPrompter::pump() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void QtPrompter::setClipboard(const std::string& text) { QGuiApplication::clipboard()->setText(Q(text)); }

// done is asked again only after events were handled, so something an event brings must make it
// true; while none come, the loop sleeps.
void QtPrompter::waitUntil(const std::function<bool()>& done) {
  while (!done()) {
    // Tested after done, so a wait that is already met returns normally even while the application
    // quits.
    if (quitting_ || QCoreApplication::closingDown() || !QCoreApplication::instance()) throw EAbort();
    // Sleeps until an event arrives, then handles it.
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
  }
}

}  // namespace korva
