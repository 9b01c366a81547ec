#pragma once
// The source folder of the tree under test and whole-file reading, for every
// test that reads the tree's own files.

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace ze::testing {

inline std::string SourceDir() {
  const char* s = std::getenv("ZE_SOURCE_DIR");
  return s && *s ? s : ".";
}

inline std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace ze::testing
