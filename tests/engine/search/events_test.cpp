#include "engine/search/events.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/search/line_info.h"
#include "engine/worker.h"

namespace tolgar {
namespace {

int heard = 0;
void Count(const LineInfo&) { ++heard; }

// The handler table is the reporter's at start-up; each test puts it back.
class EventsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = searchEvents;
    heard = 0;
  }
  void TearDown() override { searchEvents = saved_; }

 private:
  SearchEvents saved_;
};

TEST_F(EventsTest, OnlyTheMainWorkerIsHeard) {
  searchEvents.handlers[kEventDepth] = Count;
  RaiseEvent(MainWorker(), kEventDepth);
  EXPECT_EQ(heard, 1);
  auto helper = std::make_unique<Worker>();
  helper->id = 1;
  RaiseEvent(*helper, kEventDepth);
  EXPECT_EQ(heard, 1);
}

TEST_F(EventsTest, AnEventWithoutAHandlerPasses) {
  searchEvents = SearchEvents{};
  for (int code = 0; code < kEventTableSize; ++code) RaiseEvent(MainWorker(), static_cast<uint32_t>(code));
  EXPECT_EQ(heard, 0);
}

// Codes beyond the table fold onto its entries instead of reading past it.
TEST_F(EventsTest, HighBitsOfTheCodeAreDropped) {
  searchEvents = SearchEvents{};
  searchEvents.handlers[kEventDepth] = Count;
  RaiseEvent(MainWorker(), 0x100u | kEventDepth);
  RaiseEvent(MainWorker(), 0x20u | kEventStatus);
  EXPECT_EQ(heard, 1);
}

// A line's record is built from the line store: a worker that has searched
// nothing has no line to hand, and its line events pass.
TEST_F(EventsTest, ALineEventWithoutItsLinePasses) {
  searchEvents = SearchEvents{};
  searchEvents.handlers[kEventLine] = Count;
  searchEvents.handlers[kEventLineAtItsDepth] = Count;
  auto fresh = std::make_unique<Worker>();
  RaiseEvent(*fresh, kEventLine);
  RaiseEvent(*fresh, kEventLineAtItsDepth);
  EXPECT_EQ(heard, 0);
}

}  // namespace
}  // namespace tolgar
