#include "engine/search/ponder.h"

#include <cstdint>

#include <gtest/gtest.h>

#include "engine/control.h"
#include "engine/worker.h"
#include "search_fixture.h"

namespace tolgar::search_test {
namespace {

// A ponderhit is taken within a few milliseconds in these tests.
constexpr int64_t kTickSlack = 50;

class PonderTest : public SearchTest {
 protected:
  void TearDown() override {
    ponder.state.store(kPonderOff);
    SearchTest::TearDown();
  }

  // "go ponder" with these limits allotted, as if it had come `pondered` ms ago.
  static void StartPonderingWith(uint8_t unit, int64_t average, int64_t maximum, uint32_t pondered) {
    Worker& w = MainWorker();
    SetPosition("startpos");
    StartGo().Unit = unit;
    timeManager.averageLimit = average;
    timeManager.maximumLimit = maximum;
    StartPondering();
    ponder.goTick -= pondered;
    w.search.status.elapsed = pondered;
  }
};

TEST_F(PonderTest, LimitsWaitForThePonderhit) {
  Worker& w = MainWorker();
  StartPonderingWith(kUnitTime, 1621, 4765, 0);
  EXPECT_TRUE(Pondering());
  EXPECT_EQ(timeManager.averageLimit, kUnlimited);
  EXPECT_EQ(timeManager.maximumLimit, kUnlimited);
  TakePonderHit(w);  // none has come
  EXPECT_EQ(timeManager.maximumLimit, kUnlimited);
  PonderHit();
  EXPECT_FALSE(Pondering());
  TakePonderHit(w);
  EXPECT_EQ(ponder.state.load(), kPonderOff);
  EXPECT_EQ(timeManager.averageLimit, 1621);
  EXPECT_NEAR(timeManager.maximumLimit, 4765, kTickSlack);
}

// The average limit counts from "go", the hard limit from the ponderhit; a
// node limit counts every node of the search.
TEST_F(PonderTest, PonderingTimeIsCreditedToTheAverageOnly) {
  Worker& w = MainWorker();
  const struct {
    const char* name;
    uint8_t unit;
    int64_t average;
    int64_t maximum;
    uint32_t pondered;
    bool answeredAtOnce;
    int64_t maximumAfter;
  } cases[] = {
      {"clock, pondered less than the average", kUnitTime, 1621, 4765, 500, false, 4765 + 500},
      {"clock, pondered past the average", kUnitTime, 1621, 4765, 2000, true, 4765 + 2000},
      {"movetime", kUnitTime, kUnlimited, 900, 5000, false, 900 + 5000},
      {"nodes", kUnitNodes, kUnlimited, 5000, 3000, false, 5000},
      {"infinite", kUnitTime, kUnlimited, kUnlimited, 3000, false, kUnlimited},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    control.stopFlag.store(kStopNone);
    StartPonderingWith(c.unit, c.average, c.maximum, c.pondered);
    PonderHit();
    EXPECT_EQ(control.stopFlag.load() == kStopByProtocol, c.answeredAtOnce);
    TakePonderHit(w);
    EXPECT_EQ(timeManager.averageLimit, c.average);
    if (c.maximumAfter == kUnlimited || c.unit == kUnitNodes) {
      EXPECT_EQ(timeManager.maximumLimit, c.maximumAfter);
    } else {
      EXPECT_NEAR(timeManager.maximumLimit, c.maximumAfter, kTickSlack);
    }
  }
}

// A stray ponderhit, or one after "stop", changes nothing.
TEST_F(PonderTest, PonderhitActsOnlyWhilePondering) {
  Worker& w = MainWorker();
  StartPonderingWith(kUnitTime, 10, 30, 1000);
  StopPondering();
  EXPECT_FALSE(Pondering());
  timeManager.averageLimit = 10;
  timeManager.maximumLimit = 30;
  PonderHit();
  TakePonderHit(w);
  EXPECT_EQ(control.stopFlag.load(), kStopNone);
  EXPECT_EQ(timeManager.averageLimit, 10);
  EXPECT_EQ(timeManager.maximumLimit, 30);
}

}  // namespace
}  // namespace tolgar::search_test
