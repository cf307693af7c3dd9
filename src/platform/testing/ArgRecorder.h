#pragma once
// Test helper: a small program that records the arguments it was started with, one file per
// start, so a test can check exactly what a launcher passed on. Used by tests only.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

class ArgRecorder {
 public:
  // Writes the recorder into folder. Each start writes its arguments, each followed by a zero
  // byte, to <folder>/args.<n> (made under a temporary name, then renamed, so a reader never
  // sees half a record).
  explicit ArgRecorder(const std::string& folder) : folder_(folder) {
    program_ = folder_ + "/recorder";
    std::ofstream s(program_);
    s << "#!/bin/sh\n"
         "dir=$(dirname \"$0\")\n"
         "n=0\n"
         "while [ -e \"$dir/args.$n\" ] || [ -e \"$dir/args.$n.part\" ]; do n=$((n+1)); done\n"
         "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$dir/args.$n.part\"\n"
         "mv \"$dir/args.$n.part\" \"$dir/args.$n\"\n";
    s.close();
    std::filesystem::permissions(program_, std::filesystem::perms::owner_all);
  }

  const std::string& Program() const { return program_; }

  // The arguments of start number n (0 first), waiting for the record to appear; the wait only
  // guards against a start that never happens (empty result with ok = false).
  std::vector<std::string> Arguments(int n, bool* ok) const {
    std::string path = folder_ + "/args." + std::to_string(n);
    for (int i = 0; i < 3000 && !std::filesystem::exists(path); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(path, std::ios::binary);
    *ok = static_cast<bool>(in);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string all = ss.str();
    std::vector<std::string> args;
    size_t start = 0;
    for (size_t z = all.find('\0'); z != std::string::npos; z = all.find('\0', start)) {
      args.push_back(all.substr(start, z - start));
      start = z + 1;
    }
    return args;
  }

  // How many starts have been recorded so far.
  int Count() const {
    int n = 0;
    while (std::filesystem::exists(folder_ + "/args." + std::to_string(n))) ++n;
    return n;
  }

 private:
  std::string folder_;
  std::string program_;
};

}  // namespace testing_support
