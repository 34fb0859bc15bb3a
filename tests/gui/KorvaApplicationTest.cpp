/*
 * An exception leaving a Qt event handler must not end the program. The tests send a user event to
 * an object that throws: an EInOutError has to appear as an error message on the prompter, an
 * EAbort has to pass in silence, and in both cases sendEvent returns false.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include "gui/GuiTest.h"
#include "gui/KorvaApplication.h"
#include "platform/Errors.h"
#include "support/TestSupport.h"

namespace korva::test {
namespace {

// An object whose event handler raises what it is given.
class Thrower : public QObject {
 public:
  std::function<void()> raise;
  int handled = 0;
  bool event(QEvent* e) override {
    if (e->type() != QEvent::User) return QObject::event(e);
    // Counted before raise, so an event whose handler throws counts too: one throw and one normal
    // event give 2.
    ++handled;
    raise();
    return true;
  }
};

class KorvaApplicationTest : public ContextTest {
 protected:
  void SetUp() override {
    ContextTest::SetUp();
    EnsureApplication();
    app = dynamic_cast<KorvaApplication*>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    app->SetPrompter(&ctx.prompter);
  }
  void TearDown() override {
    // The application outlives the test, so it must let go of this fixture's prompter here.
    app->SetPrompter(nullptr);
    ContextTest::TearDown();
  }
  bool Send(Thrower& t) {
    QEvent e(QEvent::User);
    return QCoreApplication::sendEvent(&t, &e);
  }
  KorvaApplication* app = nullptr;
};

TEST_F(KorvaApplicationTest, AnUncaughtErrorIsShownAndTheProgramGoesOn) {
  Thrower t;
  t.raise = [] { throw EInOutError(5, "Access denied: C:\\OUT\\PRIME"); };
  ctx.prompter.Expect(MessageKind::Error, "Access denied: C:\\OUT\\PRIME", Buttons::OK, Answer::OK);
  EXPECT_FALSE(Send(t));
  // The next event is handled as usual.
  t.raise = [] {};
  EXPECT_TRUE(Send(t));
  EXPECT_EQ(t.handled, 2);
}

TEST_F(KorvaApplicationTest, TheSilentAbortSaysNothing) {
  Thrower t;
  t.raise = [] { throw EAbort(); };
  EXPECT_FALSE(Send(t));
  EXPECT_TRUE(ctx.prompter.Texts().empty());
}

}  // namespace
}  // namespace korva::test
