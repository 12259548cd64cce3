// "tolgar bench" as testing frameworks run it: on the engine binary, with
// nothing sent to it, reading its node total and speed from the last lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "protocol/engine_process.h"

namespace tolgar::testing {
namespace {

// A bench takes seconds in Release and many times that under the sanitizers.
constexpr int kBenchWaitMs = 280000;

struct BenchCase {
  const char* name;
  std::vector<std::string> args;
  const char* nodes;  // the signature of the tool's bench with the same arguments
};

std::ostream& operator<<(std::ostream& out, const BenchCase& c) { return out << c.name; }

const BenchCase kBenchCases[] = {
    {"DefaultTable", {"bench"}, "6357367"},
    {"NoTable", {"bench", "--hash", "0"}, "6729753"},
};

class BenchCommand : public ::testing::TestWithParam<BenchCase> {};

// Standard input stays open and silent: a bench that waited for a line
// would never end, one that started the protocol loop would print its banner.
TEST_P(BenchCommand, EndsWithTheTotalsWithoutInput) {
  const BenchCase& c = GetParam();
  std::vector<std::string> args = Tested().args;
  args.insert(args.end(), c.args.begin(), c.args.end());
  EngineProcess bench(Tested().program, args);
  const std::vector<std::string> lines = bench.ReadUntil("Nodes searched:", kBenchWaitMs);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.size(), 1u) << "the standard output holds the totals only; first line: " << lines.front();
  EXPECT_EQ(lines.back(), std::string("Nodes searched: ") + c.nodes);
  const std::string speed = bench.ReadLine();
  ASSERT_EQ(speed.rfind("Nodes/second: ", 0), 0u) << speed;
  EXPECT_GT(std::stoull(speed.substr(speed.find(':') + 1)), 0u);
  EXPECT_EQ(bench.WaitExit(kBenchWaitMs), 0);
}

INSTANTIATE_TEST_SUITE_P(Signatures, BenchCommand, ::testing::ValuesIn(kBenchCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BenchCommandArguments, AWordItDoesNotTakeEndsItWithUsage) {
  std::vector<std::string> args = Tested().args;
  args.insert(args.end(), {"bench", "--depht", "3"});
  EngineProcess bench(Tested().program, args);
  EXPECT_EQ(bench.WaitExit(10000), 2);
  EXPECT_TRUE(bench.Silent(100)) << "no banner, no totals";
}

}  // namespace
}  // namespace tolgar::testing
