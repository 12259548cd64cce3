// Runs a program as a child process with pipes, the way a front end does.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace tolgar::testing {

// The engine the protocol tests drive: the engine of this build, or another
// build of it named by the environment, e.g. a Windows build run through Wine:
//   TOLGAR_TEST_ENGINE      the engine program
//   TOLGAR_TEST_LAUNCHER    a program that runs it (the engine is its argument)
//   TOLGAR_TEST_ENGINE_DIR  the engine's directory as the engine writes it
//   TOLGAR_TEST_LINE_END    "crlf" or "lf": the engine's line end
//   TOLGAR_TEST_ENGINE_BITS "32" or "64": the width of the engine's pointers
struct TestedEngine {
  std::string program;
  std::vector<std::string> args;
  std::string directory;  // ends in the engine's path separator
  std::string lineEnd;
  // Built with the endgame tables' library (TOLGAR_TEST_SYZYGY "1" or "0";
  // by default as this build).
  bool tablebases = false;
  // A 64-bit address space, whose "Hash" goes past 2048 MB (by default as
  // this build).
  bool wide = sizeof(void*) >= 8;
};

// The folder of Syzygy tables the tests read (TOLGAR_SYZYGY_TABLES, by
// default ../shared/syzygy beside the sources); empty when it is absent.
std::string TestTablesFolder();

const TestedEngine& Tested();

class EngineProcess {
 public:
  // Starts the tested engine; through a launcher, a start whose launcher
  // exits before the engine writes anything is tried again.
  EngineProcess();
  explicit EngineProcess(const std::string& program, const std::vector<std::string>& args = {});
  ~EngineProcess();
  EngineProcess(const EngineProcess&) = delete;
  EngineProcess& operator=(const EngineProcess&) = delete;

  // Sends the text followed by a line feed.
  void Send(const std::string& line);
  void CloseInput();

  // Next complete line including its terminator, or "" with timedOut set.
  std::string ReadRawLine(int timeoutMs, bool* timedOut = nullptr);
  // Next line without its end; fails the test if none arrives in time or the
  // line does not end with exactly the tested engine's line end.
  std::string ReadLine(int timeoutMs = 5000);
  // Lines up to and including the first that starts with prefix.
  std::vector<std::string> ReadUntil(const std::string& prefix, int timeoutMs = 10000);
  // True if no byte arrives within the time.
  bool Silent(int timeoutMs);

  // Waits for the exit; returns the exit code, or -1 on timeout (the child is then killed).
  int WaitExit(int timeoutMs);

 private:
  void Start(const std::string& program, const std::vector<std::string>& args);
  void Stop();
  bool Fill(int timeoutMs);
  std::string WithoutLineEnd(const std::string& raw);
  pid_t pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  std::string buffer_;
  bool exited_ = false;
  int exitCode_ = -1;
};

// The words of a line, split at spaces.
std::vector<std::string> Words(const std::string& line);
// The word after the first occurrence of key, or "" when there is none.
std::string After(const std::string& line, const std::string& key);

// A line "bestmove X" or "bestmove X ponder Y": X, or "" for any other line.
std::string BestMoveOf(const std::string& line);
// Y of a line "bestmove X ponder Y"; "" when the line names no ponder move.
std::string PonderMoveOf(const std::string& line);

}  // namespace tolgar::testing
