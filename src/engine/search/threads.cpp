#include "engine/search/threads.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/search/root.h"
#include "engine/worker.h"

namespace tolgar {

namespace {

Worker mainWorker;

struct Helper {
  std::unique_ptr<Worker> worker;
  std::thread thread;
};

struct ThreadPool {
  std::vector<Helper> helpers;
  std::mutex lock;
  std::condition_variable wake;  // a search to join, or the end
  std::condition_variable done;  // the last helper left its search
  uint64_t searches = 0;         // searches handed out so far
  int32_t searching = 0;         // helpers not yet back from this search
  bool ending = false;

  // Between searches: every helper is waiting for the next one.
  void EndHelpers() {
    {
      std::lock_guard<std::mutex> guard(lock);
      ending = true;
    }
    wake.notify_all();
    for (Helper& h : helpers) h.thread.join();
    helpers.clear();
    ending = false;
  }
  // A program that ends normally (the tools) takes its helpers with it.
  ~ThreadPool() { EndHelpers(); }
};

ThreadPool pool;

// Helpers after the first skip some iterations: helper k (from 0) searches depth d only when
// (d + phase) / size is even, so pairs of helpers leave out alternate
// depths and later ones whole runs of them.
constexpr int32_t kSkipPatterns = 20;
constexpr int32_t kSkipSize[kSkipPatterns] = {1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4};
constexpr int32_t kSkipPhase[kSkipPatterns] = {0, 1, 0, 1, 2, 3, 0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5, 6, 7};

// `seen`: the searches handed out before the thread was started, none of
// which are its own, however late it comes to wait.
void HelperLoop(Worker* w, uint64_t seen) {
  for (;;) {
    {
      std::unique_lock<std::mutex> guard(pool.lock);
      pool.wake.wait(guard, [&] { return pool.ending || pool.searches != seen; });
      if (pool.ending) return;
      seen = pool.searches;
    }
    SearchAsHelper(*w);
    std::lock_guard<std::mutex> guard(pool.lock);
    if (--pool.searching == 0) pool.done.notify_all();
  }
}

}  // namespace

Worker& MainWorker() { return mainWorker; }

void SetThreadCount(int32_t count) {
  const size_t helpers = static_cast<size_t>(std::max(1, std::min(count, kMaxThreads)) - 1);
  if (helpers == pool.helpers.size()) return;
  pool.EndHelpers();
  for (size_t k = 0; k < helpers; ++k) {
    Helper h;
    h.worker = std::make_unique<Worker>();
    h.worker->id = static_cast<int32_t>(k + 1);
    pool.helpers.push_back(std::move(h));
  }
  // Started once every worker is in place: the vector no longer moves.
  for (Helper& h : pool.helpers) h.thread = std::thread(HelperLoop, h.worker.get(), pool.searches);
}

void RotateRootOrder(int32_t id, int32_t threads, int32_t* order, int32_t count) {
  if (id <= 0 || threads <= 1 || count <= 2) return;
  const int32_t rest = count - 1;
  const int32_t shift = static_cast<int32_t>(int64_t{id} * rest / threads % rest);
  std::rotate(order + 1, order + 1 + shift, order + count);
}

int32_t ThreadCount() { return static_cast<int32_t>(pool.helpers.size()) + 1; }

void StartHelpers(const Worker& main) {
  if (pool.helpers.empty()) return;
  const size_t moves = static_cast<size_t>(main.legal.rootMoveCount);
  for (Helper& h : pool.helpers) {
    Worker& w = *h.worker;
    // Whole positions, walls included: loading a position copies only the
    // playable cells, and a helper's board would otherwise have none around
    // it, so its pieces would step off the board.
    w.pos.search = main.pos.search;
    w.pos.root[0] = main.pos.root[0];
    w.pos.root[1] = main.pos.root[1];
    w.legal = main.legal;
    w.params = main.params;
    std::memcpy(w.pos.rootMoves, main.pos.rootMoves, sizeof(Move) * moves);
    // The root node reads the generation of its position.
    w.gen = main.gen;
    w.nodes.store(0, std::memory_order_relaxed);
    w.tbHits.store(0, std::memory_order_relaxed);
  }
  {
    std::lock_guard<std::mutex> guard(pool.lock);
    pool.searching = static_cast<int32_t>(pool.helpers.size());
    ++pool.searches;
  }
  pool.wake.notify_all();
}

void WaitForHelpers() {
  std::unique_lock<std::mutex> guard(pool.lock);
  pool.done.wait(guard, [] { return pool.searching == 0; });
}

uint64_t HelperNodes() {
  uint64_t total = 0;
  for (const Helper& h : pool.helpers) total += h.worker->nodes.load(std::memory_order_relaxed);
  return total;
}

void ClearHelperNodes() {
  for (Helper& h : pool.helpers) h.worker->nodes.store(0, std::memory_order_relaxed);
}

uint64_t SearchNodes(const Worker& main) {
  return pool.helpers.empty() ? main.search.status.nodes : main.search.status.nodes + HelperNodes();
}

uint64_t SearchTablebaseHits(const Worker& main) {
  uint64_t total = main.tbHits.load(std::memory_order_relaxed);
  for (const Helper& h : pool.helpers) total += h.worker->tbHits.load(std::memory_order_relaxed);
  return total;
}

uint64_t AllThreadsNodes() { return mainWorker.nodes.load(std::memory_order_relaxed) + HelperNodes(); }

bool HelperSkipsDepth(int32_t id, int32_t depth) {
  // The first helper keeps the main thread's depths: its other root order
  // is what sets it apart.
  if (id <= 1) return false;
  const int32_t k = (id - 2) % kSkipPatterns;
  return ((depth + kSkipPhase[k]) / kSkipSize[k]) % 2 != 0;
}

}  // namespace tolgar
