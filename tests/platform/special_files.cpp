#include "platform/special_files.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace tolgar::testing {

std::vector<std::string> NonRegularFiles(const std::string& directory) {
  std::vector<std::string> names{directory};
#ifndef _WIN32
  // A pipe without a writer would block a reader for good.
  const std::string fifo = directory + "pipe.dat";
  mkfifo(fifo.c_str(), 0600);
  names.push_back(fifo);
#endif
  return names;
}

}  // namespace tolgar::testing
