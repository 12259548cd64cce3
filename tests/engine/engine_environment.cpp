// Every unit test process starts the engine the way the program does, so a
// test run alone (as CTest runs them) sees the same start-up state as a test
// run after others.
#include <gtest/gtest.h>

#include "engine/startup.h"

namespace tolgar {
namespace {

class EngineEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { StartEngine(); }
};

const ::testing::Environment* const kEnvironment = ::testing::AddGlobalTestEnvironment(new EngineEnvironment);

}  // namespace
}  // namespace tolgar
