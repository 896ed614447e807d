#include "platform/WindowRef.h"

#include <QObject>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Stand-ins for a window and for an interface that a window implements.
class FakeWindow : public QObject {};

class Refreshable {
public:
  virtual ~Refreshable() = default;
  virtual void Refresh() = 0;
};

class FakeRefreshableWindow : public QObject, public Refreshable {
public:
  void Refresh() override { ++refreshed; }
  int refreshed = 0;
};

class PlainRefreshable : public Refreshable {
public:
  void Refresh() override {}
};

// Core code only names the window class; holding and clearing a reference
// must not need more.
class NamedOnly;

} // namespace

TEST(WindowRef, EmptiesItselfWhenTheWindowIsDestroyed) {
  auto window = std::make_unique<FakeWindow>();
  WindowRef<FakeWindow> ref = window.get();
  const WindowRef<FakeWindow> copy = ref;
  EXPECT_EQ(ref.get(), window.get());
  EXPECT_TRUE(ref);

  window.reset();
  EXPECT_EQ(ref.get(), nullptr);
  EXPECT_FALSE(ref);
  EXPECT_EQ(static_cast<FakeWindow*>(copy), nullptr);
}

TEST(WindowRef, InterfaceOfAWindowIsWatchedThroughItsObject) {
  auto window = std::make_unique<FakeRefreshableWindow>();
  WindowRef<Refreshable> ref;
  ref = window.get();
  ASSERT_TRUE(ref);
  ref->Refresh();
  EXPECT_EQ(window->refreshed, 1);

  delete window.release();
  EXPECT_EQ(ref.get(), nullptr);
}

TEST(WindowRef, ReplacedWindowNoLongerMatters) {
  auto first = std::make_unique<FakeWindow>();
  auto second = std::make_unique<FakeWindow>();
  WindowRef<FakeWindow> ref = first.get();
  ref = second.get();
  first.reset();
  EXPECT_EQ(ref.get(), second.get());

  ref = nullptr;
  EXPECT_FALSE(ref);
  // Still empty after the window it no longer refers to goes.
  second.reset();
  EXPECT_FALSE(ref);
}

TEST(WindowRef, ObjectThatCannotBeWatchedIsNotKept) {
  PlainRefreshable plain;
  WindowRef<Refreshable> ref = &plain;
  EXPECT_EQ(ref.get(), nullptr);
}

TEST(WindowRef, NamedOnlyWindowCanBeHeldAndCleared) {
  WindowRef<NamedOnly> ref;
  EXPECT_FALSE(ref);
  ref = nullptr;
  EXPECT_EQ(ref.get(), nullptr);
}
