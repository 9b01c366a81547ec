#pragma once
// The ticket table every PrintTicket provider's tests run: the documents a
// provider writes checked by the independent print-schema reader
// (testdata/printschema/print_schema.py: well-formed, every QName bound,
// public keywords only where the keywords namespace is named, options
// unique, a ticket's options offered by the capabilities), and every option
// of every feature of a capabilities document set alone in a ticket, read
// into a DEVMODE, written back and compared.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/tests/test_files.h"

namespace ze::testing {

// What a shell command writes, line by line.
inline std::vector<std::string> CommandLines(const std::string& cmd) {
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return {"ERROR the shell cannot be started"};
  std::vector<std::string> lines;
  char buf[65536];
  while (fgets(buf, sizeof buf, p)) {
    std::string line = buf;
    if (!line.empty() && line.back() == '\n') line.pop_back();
    lines.push_back(line);
  }
  pclose(p);
  return lines;
}

// The reader's lines for `args` (see the script's usage).
inline std::vector<std::string> PrintSchema(const std::string& args) {
  return CommandLines("/usr/bin/python3 '" + SourceDir() + "/testdata/printschema/print_schema.py' " + args + " 2>&1");
}

inline void WriteDocumentFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// The faults the reader finds in a document (its ERROR lines).
inline std::vector<std::string> SchemaFaults(const std::string& dir, const std::string& kind, const std::string& xml,
                                             const std::string& capsXml = "") {
  const std::string doc = dir + "/checked-" + kind + ".xml", caps = dir + "/checked-caps.xml";
  WriteDocumentFile(doc, xml);
  std::string args = "check " + kind + " '" + doc + "'";
  if (!capsXml.empty()) {
    WriteDocumentFile(caps, capsXml);
    args += " '" + caps + "'";
  }
  return PrintSchema(args);
}

// A folder of its own for one table's documents, removed with the object.
class TableDir {
 public:
  TableDir() {
    const char* tmp = std::getenv("TMPDIR");
    std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/ze_ticket_table_XXXXXX";
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back(0);
    path_ = mkdtemp(name.data()) ? name.data() : "";
  }
  ~TableDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// One option that did not come back: "feature path<TAB>written<TAB>read back".
using Mismatch = std::string;

// Every option of every feature of `capsXml` alone in a ticket (in the
// prefixes of `style`), given to `roundTrip` (ticket in, ticket out); the
// options whose feature comes back with another option.
inline std::set<Mismatch> EveryOptionAlone(const std::string& capsXml, const std::string& style,
                                           const std::function<std::string(const std::string&)>& roundTrip,
                                           size_t* tried = nullptr) {
  TableDir dir;
  EXPECT_FALSE(dir.path().empty());
  const std::string caps = dir.path() + "/caps.xml";
  WriteDocumentFile(caps, capsXml);
  const std::vector<std::string> made = PrintSchema("alone '" + caps + "' '" + dir.path() + "' " + style);
  for (const std::string& l : made) ADD_FAILURE() << l;
  std::ifstream index(dir.path() + "/index.txt");
  std::string line;
  size_t n = 0;
  while (std::getline(index, line)) {
    const std::string name = line.substr(0, line.find('\t'));
    const std::string out = roundTrip(Slurp(dir.path() + "/" + name + ".xml"));
    if (!out.empty()) WriteDocumentFile(dir.path() + "/" + name + ".out.xml", out);
    ++n;
  }
  if (tried) *tried = n;
  std::set<Mismatch> mismatches;
  for (const std::string& l : PrintSchema("compare '" + dir.path() + "'")) {
    if (l.rfind("ERROR", 0) == 0) {
      ADD_FAILURE() << l;
      continue;
    }
    mismatches.insert(l.substr(l.find('\t') + 1));
  }
  return mismatches;
}

}  // namespace ze::testing
