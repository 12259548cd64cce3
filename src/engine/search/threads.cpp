#include "engine/worker.h"

namespace tolgar {

namespace {
Worker mainWorker;
}  // namespace

Worker& MainWorker() { return mainWorker; }

}  // namespace tolgar
