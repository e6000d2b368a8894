/*
 * Reads a user's text file whole, cuts text into lines, and saves text under a new name. Reading
 * and saving both turn the name into a path in the working directory and report failure through
 * their result, leaving it to the caller to tell the user; the two message functions supply the
 * wording for failed saves.
 */
#include "dialogs/user_files.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "report/report_file.h"
#include "run/text_format.h"

namespace talven {

bool ReadUserFile(const Run& run, std::string_view name, std::string* text) {
  if (IsBlank(name)) return false;
  const std::filesystem::path path = WorkPath(run, name);
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return false;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error || size > kMaxUserFileBytes) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  // Read one byte more than the file held, to see it grow meanwhile, and
  // never more than one byte beyond the bound.
  text->assign(static_cast<size_t>(size) + 1, '\0');
  // Coming up short is the normal case: for a 300-byte file 301 bytes are requested and 300
  // arrive. That sets the end and fail flags but not bad, so only bad() is tested, and gcount()
  // gives the true length.
  in.read(text->data(), static_cast<std::streamsize>(text->size()));
  if (in.bad()) return false;
  text->resize(static_cast<size_t>(in.gcount()));
  if (text->size() > size) return false;  // it grew while it was read
  return true;
}

std::vector<std::string> TextLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  // Empty text gives no lines, and a final line feed adds no empty line after it; "a\n\nb" gives
  // "a", "" and "b".
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string line(text.substr(start, end - start));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    for (char& c : line) {
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    }
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

FileSave SaveNewFile(const Run& run, std::string_view name, std::string_view text) {
  if (IsBlank(name)) return FileSave::kNotCreated;
  if (IsOwnFileName(run, name)) return FileSave::kOwnFile;
  const std::filesystem::path path = WorkPath(run, name);
  // "x": the file is made new, and the call fails when it exists.
  std::FILE* file = std::fopen(path.c_str(), "wx");
  if (file == nullptr) return FileSave::kNotCreated;
  bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  // The call stands before "&& ok" so that it runs even after a failed write; the other way round,
  // a failure would skip fclose and leave the file open.
  ok = std::fflush(file) == 0 && ok;
  ok = std::fclose(file) == 0 && ok;
  if (ok) return FileSave::kSaved;
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
  return FileSave::kNotWritten;
}

std::string NotWrittenMessage(std::string_view name) {
  return " *** " + std::string(TrimRight(name)) + " could not be written.  Enter a new name.";
}

std::string OwnFileMessage(std::string_view name) {
  return " *** " + std::string(TrimRight(name)) + " is one of TALVEN's own files.  Enter a new name.";
}

}  // namespace talven
