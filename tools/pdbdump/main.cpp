// pdbdump: prints databases of the record format for people (see docs/tools.md).
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/pdbdump/pdb_dump.h"

namespace {

constexpr const char* kUsage =
    "usage: pdbdump [--no-hex] [--schema \"NAME TYPE, ...\"] FILE...\n"
    "Prints each database's header, app-info and sort-info blocks and its records.\n"
    "  --no-hex         leave out the hex dumps\n"
    "  --schema TEXT    read the records' fields with this definition (the file's own schema otherwise),\n"
    "                   e.g. \"name string, age integer, born date\"\n"
    "  --help           this text\n";

// Returns 2, which main passes on as the exit code, so a bad command line can be told from status
// 1, a file that could not be opened or dumped.
int usage_error(const std::string& message) {
  std::cerr << "pdbdump: " << message << "\n" << kUsage;
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  kz::pdbdump::Options options;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    std::string argument = argv[i];
    if (argument == "--help" || argument == "-h") {
      std::cout << kUsage;
      return 0;
    } else if (argument == "--no-hex") {
      options.hex = false;
    } else if (argument == "--schema") {
      if (i + 1 >= argc) return usage_error("--schema needs a definition");
      std::string error;
      // The ++i consumes the definition, so the loop does not go on to read it as a file name. A
      // repeated --schema replaces the earlier one.
      options.schema = kz::pdbdump::parse_schema_definition(argv[++i], error);
      if (!options.schema) return usage_error(error);
    } else if (argument == "--") {
      // After "--" the rest are paths even when they begin with a dash. A lone "-" is also taken
      // as a path, because the option test below needs more than one character.
      files.insert(files.end(), argv + i + 1, argv + argc);
      break;
    } else if (argument.size() > 1 && argument[0] == '-') {
      return usage_error("unknown option " + argument);
    } else {
      files.push_back(argument);
    }
  }
  if (files.empty()) return usage_error("no database file named");
  // One bad file sets this to 1 and the loop goes on, so the remaining files are still printed.
  int status = 0;
  for (const std::string& path : files) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      std::cerr << "pdbdump: " << path << ": cannot open: " << std::strerror(errno) << "\n";
      status = 1;
      continue;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Compares addresses, not text, so a file named twice still gets its blank line the second
    // time.
    if (files.size() > 1) std::cout << (&path == &files.front() ? "" : "\n") << "== " << path << "\n";
    std::string error;
    if (!kz::pdbdump::dump(bytes.data(), bytes.size(), options, std::cout, error)) {
      std::cerr << "pdbdump: " << path << ": not a database: " << error << "\n";
      status = 1;
    }
  }
  return status;
}
