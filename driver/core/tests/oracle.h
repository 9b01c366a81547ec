#pragma once
// The Python readers of the tests: configparser for INI files, a struct
// reader of the cache files written from the layouts' offset tables.

#include <cstdio>
#include <string>
#include <vector>

#include "driver/core/tests/core_fixture.h"

namespace ze::testing {

struct IniLine {
  std::string section, key, value;
};

// Runs a script of this folder; its output lines, or nothing when Python
// cannot run it.
inline std::vector<std::string> RunScript(const std::string& script, const std::string& args) {
  std::string cmd = "/usr/bin/python3 '" + SourceDir() + "/driver/core/tests/" + script + "' " + args + " 2>&1";
  std::vector<std::string> lines;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return lines;
  char buf[4096];
  std::string line;
  // A line longer than the buffer arrives in pieces.
  while (fgets(buf, sizeof buf, p)) {
    line += buf;
    if (line.back() != '\n') continue;
    line.pop_back();
    lines.push_back(line);
    line.clear();
  }
  if (!line.empty()) lines.push_back(line);
  pclose(p);
  return lines;
}

inline std::vector<IniLine> ReadIni(const std::string& path, const std::string& sections) {
  std::vector<IniLine> out;
  for (const std::string& l : RunScript("ini_oracle.py", "'" + path + "' " + sections)) {
    size_t a = l.find('\t'), b = a == std::string::npos ? a : l.find('\t', a + 1);
    if (b == std::string::npos) {
      out.push_back({"?", "?", l});  // an error line shows in the failure
      continue;
    }
    out.push_back({l.substr(0, a), l.substr(a + 1, b - a - 1), l.substr(b + 1)});
  }
  return out;
}

inline std::string ValueOf(const std::vector<IniLine>& lines, const std::string& section, const std::string& key) {
  for (const IniLine& l : lines)
    if (l.section == section && l.key == key) return l.value;
  return "<missing>";
}

}  // namespace ze::testing
