// corvane-docdump: prints stored rich-text documents, from a document file or from the chunks of
// a course file.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "coursebuilder/CourseReadBack.h"
#include "docdump/DocDump.h"
#include "platform/MessageBox.h"

namespace {

constexpr int32_t kDocumentVariable = 1401;

int Usage() {
  std::fputs(
      "usage: corvane-docdump FILE\n"
      "       corvane-docdump [--extract FOLDER] COURSE.vcc [SUB-FILE] [VARIABLE]\n"
      "Prints a stored rich-text document: a document file, or every document (variable 1401, or\n"
      "VARIABLE) in the chunks of a course's sub-files (only SUB-FILE when given). With --extract\n"
      "the documents' stored bytes are written into FOLDER as document-NNN instead.\n",
      stderr);
  return 2;
}

// Empty means that reports are printed; a folder name here switches DumpSubfile to writing the
// stored bytes.
std::string g_extractFolder;
// Runs on across sub-files, so that documents from different sub-files never share a name within
// one run.
int g_extracted = 0;

bool Extract(std::string_view bytes) {
  char name[32];
  // Three digits are a minimum: the first name is document-000, and number 1000 would simply be
  // longer.
  std::snprintf(name, sizeof name, "/document-%03d", g_extracted++);
  std::ofstream out(g_extractFolder + name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// Every chunk of the sub-file that holds the variable, printed (or extracted); how many.
int DumpSubfile(const coursebuilder::Subfile& file, int32_t variable) {
  std::string stream;
  std::vector<CDataChunk> chunks;
  // A sub-file that yields no page stream counts as holding no documents, so the search goes on
  // with the next one.
  if (!coursebuilder::PageStream(file.bytes, stream)) return 0;
  coursebuilder::ReadChunkStream(stream, chunks);
  int found = 0;
  for (size_t i = 0; i < chunks.size(); ++i) {
    int32_t size = 0;
    const uint8_t* data = nullptr;
    // The size is signed, so a negative one is refused before the cast below could turn it into a
    // huge length.
    if (!chunks[i].GetCharArray(variable, &size, &data) || size < 0) continue;
    std::string_view bytes(reinterpret_cast<const char*>(data), static_cast<size_t>(size));
    ++found;
    if (!g_extractFolder.empty()) {
      if (!Extract(bytes)) std::fprintf(stderr, "corvane-docdump: cannot write into %s\n", g_extractFolder.c_str());
      continue;
    }
    std::printf("== %s, chunk %zu (%s), variable %d\n", file.name.c_str(), i, chunks[i].GetName().c_str(), variable);
    std::string out = docdump::DumpDocument(bytes);
    std::fwrite(out.data(), 1, out.size(), stdout);
  }
  return found;
}

}  // namespace

int main(int argc, char** argv) {
  // Drops the option and its folder so that the rest of main sees the plain form: "--extract out
  // c.vcc" goes from argc 4 to 2, with c.vcc as argv[1] and the program name moved up to argv[0].
  if (argc > 2 && std::string(argv[1]) == "--extract") {
    g_extractFolder = argv[2];
    argv[2] = argv[0];
    argv += 2;
    argc -= 2;
  }
  // The dash test also catches "--extract" given without a folder, which the shift above leaves
  // alone.
  if (argc < 2 || argc > 4 || argv[1][0] == '-') return Usage();
  // Trying a document file as a course makes the course reader complain; what this tool says
  // about a file is in its own output.
  platform::SetMessageBoxPresenter([](const platform::MessageBoxRequest& r) { return platform::DefaultButtonOf(r.type); });
  std::string path = argv[1];
  std::vector<coursebuilder::Subfile> files;
  std::string error;
  // The file is tried as a course first. Only a lone path falls back to being read as a document,
  // since a sub-file, a variable or --extract makes sense for a course alone.
  if (!coursebuilder::ReadCourse(path, 0, files, error)) {
    if (argc > 2 || !g_extractFolder.empty()) {
      std::fprintf(stderr, "corvane-docdump: %s is not a course file: %s\n", path.c_str(), error.c_str());
      return 1;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "corvane-docdump: cannot open %s\n", path.c_str());
      return 1;
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string out = docdump::DumpDocument(bytes);
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
  }
  int32_t variable = kDocumentVariable;
  if (argc == 4) {
    char* end = nullptr;
    long v = std::strtol(argv[3], &end, 10);
    // Text left after the number, as in "14x", is refused, and the range test comes before the
    // narrowing to 32 bits.
    if (!end || *end || v < 0 || v > INT32_MAX) return Usage();
    variable = static_cast<int32_t>(v);
  }
  int found = 0;
  // The count must be tested first: with no sub-file given argv[2] is the null that ends the list,
  // and a string must not be compared with that.
  for (const coursebuilder::Subfile& f : files)
    if (argc < 3 || f.name == argv[2]) found += DumpSubfile(f, variable);
  if (found == 0) {
    std::fprintf(stderr, "corvane-docdump: no document (variable %d) in %s%s%s\n", variable, path.c_str(),
                 argc > 2 ? ", sub-file " : "", argc > 2 ? argv[2] : "");
    return 1;
  }
  return 0;
}
