// The User's Guide and its example pages (doc/*.md) against what they quote
// and link: every excerpt block, the lines after a line
// "<!-- excerpt: FOLDER/FILE -->", must stand as consecutive lines in that
// file of examples/ (trailing blanks and page dates aside), and every link
// to a page of doc/ or to a section must find its page and its heading.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tests/harness/scripted_run.h"

namespace talven {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;

fs::path DocDir() { return fs::path(TALVEN_SOURCE_DIR) / "doc"; }

// Splits text into lines without their newline. Page and example both pass through here, so they
// are normalized alike before comparing. A final newline adds no empty last line, and empty text
// gives no lines.
std::vector<std::string> Lines(const std::string& text) {
  static const std::regex date("[ 0-9][0-9]/[ 0-9][0-9]/[0-9]{4}  [ 0-9][0-9]:[0-9]{2}");
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    // Any page date becomes the same 17-character placeholder, so an excerpt still matches after
    // its example is printed at another time.
    std::string line = std::regex_replace(text.substr(start, end - start), date, "MM/DD/YYYY  HH:MM");
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

std::vector<fs::path> Pages() {
  std::vector<fs::path> pages;
  for (const auto& entry : fs::directory_iterator(DocDir())) {
    if (entry.path().extension() == ".md") pages.push_back(entry.path());
  }
  // Directory order is unspecified; sorting makes failures come in the same order on each run.
  std::sort(pages.begin(), pages.end());
  return pages;
}

bool Contains(const std::vector<std::string>& file, const std::vector<std::string>& block) {
  // An empty block would match at any position, so it is refused here and an excerpt with nothing
  // in it fails.
  if (block.empty()) return false;
  // The sum is compared because file.size() - block.size() would wrap around, being unsigned, when
  // the block is the longer one.
  for (size_t i = 0; i + block.size() <= file.size(); ++i) {
    if (std::equal(block.begin(), block.end(), file.begin() + static_cast<long>(i))) return true;
  }
  return false;
}

TEST(Guide, ExcerptsAreWhatTheExamplesHold) {
  const std::regex marker("<!-- excerpt: ([^ ]+) -->");
  int excerpts = 0;
  for (const fs::path& page : Pages()) {
    const std::vector<std::string> lines = Lines(ReadFile(page));
    for (size_t i = 0; i < lines.size(); ++i) {
      std::smatch m;
      // The marker must be the whole line; one quoted inside a sentence is passed over.
      if (!std::regex_match(lines[i], m, marker)) continue;
      ++excerpts;
      const std::string where = page.filename().string() + " line " + std::to_string(i + 1);
      // The bound is tested first, so a marker on the last line fails here without reading past
      // the end. ASSERT leaves the whole test, while the EXPECT below lets later excerpts be
      // checked.
      ASSERT_TRUE(i + 1 < lines.size() && lines[i + 1].starts_with("```")) << where << ": no block follows";
      std::vector<std::string> block;
      // With the marker at i and the opening fence at i + 1, the quoted text starts at i + 2. If k
      // reaches the end, no closing fence was found.
      size_t k = i + 2;
      for (; k < lines.size() && !lines[k].starts_with("```"); ++k) block.push_back(lines[k]);
      ASSERT_LT(k, lines.size()) << where << ": the block does not end";
      const fs::path file = fs::path(TALVEN_SOURCE_DIR) / "examples" / m[1].str();
      ASSERT_TRUE(fs::exists(file)) << where << ": " << file << " does not exist";
      EXPECT_TRUE(Contains(Lines(ReadFile(file)), block))
          << where << ": the excerpt is not in " << file << "; copy the lines from it again";
    }
  }
  // Without this the test would pass having compared nothing, for instance if no marker matched.
  EXPECT_GT(excerpts, 0);
}

// A heading's anchor as Markdown renderers make it: lower case, blanks to
// hyphens, other punctuation dropped.
std::string Anchor(std::string heading) {
  // Each blank gives its own hyphen, so "Stacks & Farms" becomes "stacks--farms".
  std::string anchor;
  for (char c : heading) {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      anchor += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    } else if (c == ' ' || c == '-') {
      anchor += '-';
    }
  }
  return anchor;
}

std::set<std::string> AnchorsOf(const fs::path& page) {
  std::set<std::string> anchors;
  bool fenced = false;
  for (const std::string& line : Lines(ReadFile(page))) {
    // A line starting with # inside a fenced block is quoted text, not a heading.
    if (line.starts_with("```")) fenced = !fenced;
    if (fenced || !line.starts_with("#")) continue;
    const size_t text = line.find_first_not_of('#');
    // For "## Title" text is 2 and the heading starts at 3; a # not followed by a blank makes no
    // heading.
    if (text != std::string::npos && line[text] == ' ') anchors.insert(Anchor(line.substr(text + 1)));
  }
  return anchors;
}

TEST(Guide, LinksFindTheirPagesAndSections) {
  // Group 1 is the page, group 2 the section with its #; either may be empty. Slashes and colons
  // are not accepted, so web addresses and paths into folders never match.
  const std::regex link("\\]\\(([A-Za-z0-9_.-]*)(#[a-z0-9-]+)?\\)");
  for (const fs::path& page : Pages()) {
    const std::string text = ReadFile(page);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), link); it != std::sregex_iterator(); ++it) {
      const std::string target = (*it)[1].str();
      const std::string anchor = (*it)[2].str();
      // A link with a section alone points into its own page.
      const fs::path linked = target.empty() ? page : DocDir() / target;
      if (!target.empty() && !target.ends_with(".md")) continue;
      ASSERT_TRUE(fs::exists(linked))
          << page.filename() << " links to " << target << ", which doc/ does not hold";
      if (anchor.empty()) continue;
      EXPECT_TRUE(AnchorsOf(linked).count(anchor.substr(1)))
          << page.filename() << " links to " << target << anchor << ", a heading " << linked.filename()
          << " does not have";
    }
  }
}

}  // namespace
}  // namespace talven
