// What the desktop view tests share: the one QApplication of the test program (offscreen unless
// QT_QPA_PLATFORM says otherwise), screenshots on request, and acting on a modal window once it
// is up.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <functional>
#include <utility>

#include "gui/KorvaApplication.h"

namespace korva::test {

// Makes the application (the program's own, with its net for uncaught errors) before the first
// widget; every test that builds widgets calls it.
inline void EnsureApplication() {
  if (QApplication::instance()) return;
  if (!std::getenv("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "korva_tests_gui";
  static char* argv[] = {name, nullptr};
  new KorvaApplication(argc, argv);
}

// Saves w as KORVA_SCREENSHOTS/name.png when that variable names a directory. The first grab
// draws the owner-drawn lines, whose side effects (the current sheet's facts) are applied on the
// next events, so the saved picture is the second.
inline void Screenshot(QWidget* w, const QString& name) {
  const char* dir = std::getenv("KORVA_SCREENSHOTS");
  if (!dir || !w) return;
  w->grab();
  QApplication::processEvents();
  w->grab().save(QString("%1/%2.png").arg(dir, name));
}
inline void Screenshot(QWidget& w, const QString& name) { Screenshot(&w, name); }

// Runs act once window is the active modal window; after about three seconds without that the
// test fails and a dialog is rejected, so the test does not hang.
inline void WhenModal(QWidget* window, std::function<void()> act, int triesLeft = 300) {
  QTimer::singleShot(10, [window, act = std::move(act), triesLeft]() mutable {
    if (QApplication::activeModalWidget() == window) {
      act();
    } else if (triesLeft > 0) {
      WhenModal(window, std::move(act), triesLeft - 1);
    } else {
      ADD_FAILURE() << "the window never became modal";
      if (auto* dialog = qobject_cast<QDialog*>(window)) dialog->reject();
    }
  });
}

}  // namespace korva::test
