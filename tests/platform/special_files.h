// Names of things that exist but are no regular file, as the system has them:
// the directory itself, and on POSIX systems a FIFO made inside it.
#pragma once

#include <string>
#include <vector>

namespace tolgar::testing {

// `directory` ends in the path separator.
std::vector<std::string> NonRegularFiles(const std::string& directory);

}  // namespace tolgar::testing
