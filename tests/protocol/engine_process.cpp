/*
 * Starts a program with pipes on its standard input and output and lets a test talk to it line by
 * line under time limits. Output moves from the pipe through Fill into buffer_, ReadRawLine cuts
 * lines from there, and ReadLine and ReadUntil strip and check their ends. The engine to run and
 * its line end come from the environment through Tested(). Read and send problems are reported as
 * test failures instead of exceptions, so callers get an empty string or a partial list back. The
 * free functions at the end pick words out of the lines read.
 */
#include "protocol/engine_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace tolgar::testing {

namespace {

using Clock = std::chrono::steady_clock;

// Clamped at 0 because poll takes a negative timeout as "wait without limit", so a passed deadline
// would hang the test.
int MillisecondsLeft(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left < 0 ? 0 : static_cast<int>(left);
}

// A variable that is set but empty counts as unset.
std::string Environment(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : fallback;
}

TestedEngine FindTestedEngine() {
  const std::string native = TOLGAR_BINARY;
  TestedEngine engine;
  engine.program = Environment("TOLGAR_TEST_ENGINE", native);
  // The + 1 keeps the slash: "/b/engine" gives "/b/". With no slash, npos + 1 wraps to 0 and the
  // directory is empty.
  engine.directory = Environment("TOLGAR_TEST_ENGINE_DIR", native.substr(0, native.rfind('/') + 1));
  engine.lineEnd = Environment("TOLGAR_TEST_LINE_END", "lf") == "crlf" ? "\r\n" : "\n";
  engine.tablebases = Environment("TOLGAR_TEST_SYZYGY", TOLGAR_HAS_SYZYGY) == "1";
  engine.wide = Environment("TOLGAR_TEST_ENGINE_BITS", sizeof(void*) >= 8 ? "64" : "32") == "64";
  std::string launcher = Environment("TOLGAR_TEST_LAUNCHER", "");
  if (!launcher.empty()) {
    // The engine's path must be saved as the argument before the launcher replaces it. Non-empty
    // args are also how the default constructor knows that a launcher is in use.
    engine.args.push_back(engine.program);
    engine.program = launcher;
  }
  return engine;
}

}  // namespace

std::string TestTablesFolder() {
  const std::string folder = Environment("TOLGAR_SYZYGY_TABLES", TOLGAR_SYZYGY_TABLES);
  struct stat info;
  // One table file stands for the whole folder: without KRvK.rtbw the folder counts as absent.
  return stat((folder + "/KRvK.rtbw").c_str(), &info) == 0 ? folder : std::string();
}

const TestedEngine& Tested() {
  // The environment is read once, at the first call; later changes to it have no effect.
  static const TestedEngine engine = FindTestedEngine();
  return engine;
}

// A launcher such as Wine can fail to start a program on a loaded machine
// (its loader exits with no word written), which says nothing of the engine;
// such a start is tried again. The engine writes its banner as it starts, so
// a launched engine's first byte is awaited here, and kept for the test.
constexpr int kLauncherStarts = 3;
constexpr int kLauncherFirstByteMs = 60000;

EngineProcess::EngineProcess() {
  const TestedEngine& engine = Tested();
  Start(engine.program, engine.args);
  if (engine.args.empty()) return;
  // With kLauncherStarts at 3 this loop restarts at most twice, and the third start is not
  // awaited. Fill leaves the bytes it gets in buffer_, so the test still reads them.
  for (int attempt = 1; attempt < kLauncherStarts && !Fill(kLauncherFirstByteMs); ++attempt) {
    // At the end of its output the loader may not have exited yet.
    const int code = WaitExit(2000);
    if (code < 0) return;  // still running, merely slow: the test's own reads decide
    std::fprintf(stderr, "the launcher exited with %d before the engine wrote a word: started again\n", code);
    Stop();
    // Set back for the new child; otherwise Stop would take it for already reaped and neither kill
    // nor wait for it.
    exited_ = false;
    Start(engine.program, engine.args);
  }
}

EngineProcess::EngineProcess(const std::string& program, const std::vector<std::string>& args) { Start(program, args); }

void EngineProcess::Start(const std::string& program, const std::vector<std::string>& args) {
  int toChild[2];
  int fromChild[2];
  if (pipe(toChild) != 0 || pipe(fromChild) != 0) {
    ADD_FAILURE() << "pipe failed";
    return;
  }
  // Writing to a child that has exited then makes write fail, which Send reports, instead of
  // killing the test process.
  signal(SIGPIPE, SIG_IGN);
  pid_ = fork();
  if (pid_ == 0) {
    dup2(toChild[0], 0);
    dup2(fromChild[1], 1);
    // Once copied to 0 and 1 the pipe ends are closed here. A write end of its own input left open
    // in the child would keep it from ever seeing end of input.
    close(toChild[0]);
    close(toChild[1]);
    close(fromChild[0]);
    close(fromChild[1]);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(program.c_str(), argv.data());
    // Reached only when execvp fails. _exit skips the exit handlers and stdio buffers copied from
    // the test process, and WaitExit reports 127.
    _exit(127);
  }
  // The parent drops the child's ends; while it held fromChild[1] open, reading would never come
  // to end of output.
  close(toChild[0]);
  close(fromChild[1]);
  in_ = toChild[1];
  out_ = fromChild[0];
}

EngineProcess::~EngineProcess() { Stop(); }

void EngineProcess::Stop() {
  if (in_ >= 0) close(in_);
  in_ = -1;
  // After WaitExit has reaped the child its pid may belong to another process, so it must not be
  // signalled.
  if (pid_ > 0 && !exited_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (out_ >= 0) close(out_);
  out_ = -1;
}

void EngineProcess::Send(const std::string& line) {
  std::string data = line + "\n";
  if (in_ < 0 || write(in_, data.data(), data.size()) != static_cast<ssize_t>(data.size()))
    ADD_FAILURE() << "could not send: " << line;
}

void EngineProcess::CloseInput() {
  // Lets the child see end of input while its output stays readable. The -1 keeps Stop from
  // closing the descriptor twice and makes a later Send fail the test.
  if (in_ >= 0) close(in_);
  in_ = -1;
}

// False means timeout, end of output or a read error alike; callers that must tell them apart ask
// WaitExit.
bool EngineProcess::Fill(int timeoutMs) {
  pollfd p{out_, POLLIN, 0};
  if (poll(&p, 1, timeoutMs) <= 0) return false;
  char chunk[4096];
  ssize_t n = read(out_, chunk, sizeof(chunk));
  if (n <= 0) return false;
  buffer_.append(chunk, static_cast<size_t>(n));
  return true;
}

std::string EngineProcess::ReadRawLine(int timeoutMs, bool* timedOut) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    size_t end = buffer_.find('\n');
    if (end != std::string::npos) {
      std::string line = buffer_.substr(0, end + 1);
      // Bytes after the line feed stay for the next call, since one read may bring several lines.
      buffer_.erase(0, end + 1);
      if (timedOut) *timedOut = false;
      return line;
    }
    // With a timeout of 0 Fill still runs once, so output already waiting in the pipe is not
    // missed.
    if (!Fill(MillisecondsLeft(deadline)) && MillisecondsLeft(deadline) == 0) break;
    if (MillisecondsLeft(deadline) == 0 && buffer_.find('\n') == std::string::npos) break;
  }
  if (timedOut) *timedOut = true;
  return std::string();
}

// Clients split lines the way their system does; a CR anywhere else would
// stay glued to a word, so a line holds no CR but in its end.
std::string EngineProcess::WithoutLineEnd(const std::string& raw) {
  const std::string& end = Tested().lineEnd;
  bool ended = raw.size() >= end.size() && raw.compare(raw.size() - end.size(), end.size(), end) == 0;
  // With "\n" expected, "readyok\r\n" is cut to "readyok\r" and fails the CR check below; with
  // "\r\n" expected it gives "readyok".
  size_t cut = ended ? raw.size() - end.size() : raw.size();
  EXPECT_TRUE(ended) << "line not ended by the engine's line end: " << raw;
  std::string line = raw.substr(0, cut);
  EXPECT_EQ(line.find('\r'), std::string::npos) << "CR in line: " << raw;
  return line;
}

std::string EngineProcess::ReadLine(int timeoutMs) {
  bool timedOut = false;
  std::string raw = ReadRawLine(timeoutMs, &timedOut);
  if (timedOut) {
    ADD_FAILURE() << "no line within " << timeoutMs << " ms";
    return std::string();
  }
  return WithoutLineEnd(raw);
}

std::vector<std::string> EngineProcess::ReadUntil(const std::string& prefix, int timeoutMs) {
  std::vector<std::string> lines;
  // One deadline covers all the lines together, so a steady stream of other lines cannot extend
  // the wait.
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    bool timedOut = false;
    std::string raw = ReadRawLine(MillisecondsLeft(deadline), &timedOut);
    if (timedOut) {
      ADD_FAILURE() << "no line starting with '" << prefix << "' within " << timeoutMs << " ms";
      return lines;
    }
    std::string line = WithoutLineEnd(raw);
    lines.push_back(line);
    if (line.compare(0, prefix.size(), prefix) == 0) return lines;
  }
}

bool EngineProcess::Silent(int timeoutMs) {
  // Output read earlier but not yet consumed also counts as noise.
  if (!buffer_.empty()) return false;
  return !Fill(timeoutMs);
}

int EngineProcess::WaitExit(int timeoutMs) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    int status = 0;
    pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
      exited_ = true;
      // A child ended by a signal gives 128 plus its number, as shells do: SIGKILL, 9, gives 137.
      // Results are thus never negative, and -1 can only mean that the wait ran out, with the
      // child left as it is.
      exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return exitCode_;
    }
    if (MillisecondsLeft(deadline) == 0) return -1;
    usleep(1000);
  }
}

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

std::string After(const std::string& line, const std::string& key) {
  const std::vector<std::string> words = Words(line);
  // Whole words are compared, so "pv" does not match "multipv". A key that is the last word has
  // nothing after it and gives "".
  for (size_t i = 0; i + 1 < words.size(); ++i)
    if (words[i] == key) return words[i + 1];
  return std::string();
}

std::string BestMoveOf(const std::string& line) {
  const std::string prefix = "bestmove ";
  if (line.compare(0, prefix.size(), prefix) != 0) return std::string();
  // For "bestmove e2e4 ponder e7e5" the space is found at 13, and 13 - 9 takes 4 characters. With
  // no further space the count is huge and substr stops at the line's end.
  return line.substr(prefix.size(), line.find(' ', prefix.size()) - prefix.size());
}

std::string PonderMoveOf(const std::string& line) {
  const std::string key = " ponder ";
  if (line.compare(0, 9, "bestmove ") != 0) return std::string();
  const size_t at = line.find(key);
  return at == std::string::npos ? std::string() : line.substr(at + key.size());
}

}  // namespace tolgar::testing
