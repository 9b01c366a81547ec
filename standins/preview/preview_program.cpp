// Stand-in preview program (ZEPRE.EXE): records the file it was started
// with (its one argument) in the file ZE_STANDIN_PREVIEW_LOG names, and the
// file's size. The job it names stays the spooler's to resume.

#include <cstdio>
#include <cstdlib>
#include <filesystem>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const char* log = std::getenv("ZE_STANDIN_PREVIEW_LOG");
  if (!log) return 0;
  std::error_code ec;
  const auto size = std::filesystem::file_size(argv[1], ec);
  if (FILE* f = std::fopen(log, "a")) {
    std::fprintf(f, "%s %lld\n", argv[1], ec ? -1LL : static_cast<long long>(size));
    std::fclose(f);
  }
  return 0;
}
