// The picture of a wind rose run, checked by reading the SVG as XML and
// measuring its geometry: every wedge lies on its direction's bearing (north
// up, clockwise), 18 degrees wide, with a radius in proportion to its value;
// the wind rose by the direction the wind blows FROM, the doses by the
// receptor's sector (downwind); the largest dose marked; the title names
// the facility and the date. No browser is needed.
#include "report/results_picture.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "report/report_file.h"
#include "tests/harness/scripted_run.h"

namespace talven {
namespace {

// An XML element as far as the picture needs it.
struct Element {
  std::string name;
  std::map<std::string, std::string> attributes;
  std::string text;  // the character data directly inside it
  std::vector<std::unique_ptr<Element>> children;
};

std::string Decoded(const std::string& text) {
  static const std::pair<const char*, char> kEntities[] = {
      {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
  std::string out;
  for (size_t i = 0; i < text.size();) {
    bool matched = false;
    if (text[i] == '&') {
      for (const auto& [entity, c] : kEntities) {
        if (text.compare(i, std::strlen(entity), entity) == 0) {
          out += c;
          i += std::strlen(entity);
          matched = true;
          break;
        }
      }
      EXPECT_TRUE(matched) << "an unknown entity at " << text.substr(i, 10);
    }
    if (!matched) out += text[i++];
  }
  return out;
}

// A strict reader of the XML the picture uses: a declaration, elements with
// quoted attributes, character data. Any other form, or an element closed
// by another's end tag, fails the test.
class XmlReader {
 public:
  explicit XmlReader(const std::string& text) : text_(text) {}

  std::unique_ptr<Element> Document() {
    Skip();
    if (text_.compare(at_, 5, "<?xml") == 0) at_ = text_.find("?>", at_) + 2;
    Skip();
    auto root = ReadElement();
    Skip();
    EXPECT_EQ(at_, text_.size()) << "text after the root element";
    return root;
  }

 private:
  void Skip() {
    while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
  }

  std::string Name() {
    const size_t start = at_;
    while (at_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[at_])) || text_[at_] == '-' ||
                                  text_[at_] == ':' || text_[at_] == '_')) {
      ++at_;
    }
    return text_.substr(start, at_ - start);
  }

  std::unique_ptr<Element> ReadElement() {
    auto element = std::make_unique<Element>();
    if (at_ >= text_.size() || text_[at_] != '<') {
      ADD_FAILURE() << "an element expected at byte " << at_;
      at_ = text_.size();
      return element;
    }
    ++at_;
    element->name = Name();
    for (;;) {
      Skip();
      if (text_.compare(at_, 2, "/>") == 0) {
        at_ += 2;
        return element;
      }
      if (at_ < text_.size() && text_[at_] == '>') {
        ++at_;
        break;
      }
      const std::string attribute = Name();
      Skip();
      if (attribute.empty() || at_ >= text_.size() || text_[at_] != '=' || text_[at_ + 1] != '"') {
        ADD_FAILURE() << "a malformed attribute in <" << element->name << "> at byte " << at_;
        at_ = text_.size();
        return element;
      }
      at_ += 2;
      const size_t end = text_.find('"', at_);
      EXPECT_EQ(text_.substr(at_, end - at_).find('<'), std::string::npos);
      EXPECT_TRUE(element->attributes.emplace(attribute, Decoded(text_.substr(at_, end - at_))).second)
          << "attribute " << attribute << " given twice";
      at_ = end + 1;
    }
    for (;;) {
      const size_t next = text_.find('<', at_);
      if (next == std::string::npos) {
        ADD_FAILURE() << "<" << element->name << "> is not closed";
        at_ = text_.size();
        return element;
      }
      element->text += Decoded(text_.substr(at_, next - at_));
      at_ = next;
      if (text_.compare(at_, 2, "</") == 0) {
        at_ += 2;
        EXPECT_EQ(Name(), element->name) << "an end tag that is not its element's";
        Skip();
        EXPECT_EQ(text_[at_], '>');
        ++at_;
        return element;
      }
      element->children.push_back(ReadElement());
    }
  }

  const std::string& text_;
  size_t at_ = 0;
};

void Collect(const Element& e, const std::string& name, std::vector<const Element*>* found) {
  if (e.name == name) found->push_back(&e);
  for (const auto& child : e.children) Collect(*child, name, found);
}

std::vector<const Element*> All(const Element& e, const std::string& name) {
  std::vector<const Element*> found;
  Collect(e, name, &found);
  return found;
}

const Element* Group(const Element& root, const std::string& id) {
  for (const Element* g : All(root, "g")) {
    if (g->attributes.count("id") && g->attributes.at("id") == id) return g;
  }
  return nullptr;
}

double Attribute(const Element& e, const std::string& name) {
  EXPECT_TRUE(e.attributes.count(name)) << "<" << e.name << "> has no " << name;
  return e.attributes.count(name) ? std::strtod(e.attributes.at(name).c_str(), nullptr) : NAN;
}

// A wedge "M cx cy L x1 y1 A r r 0 0 1 x2 y2 Z": its centre, the two points
// where its arc begins and ends, and the arc's radius.
struct Wedge {
  double cx, cy, x1, y1, r, x2, y2;
};

Wedge ReadWedge(const std::string& d) {
  std::istringstream in(d);
  std::string m, l, a, z;
  Wedge w{};
  double rx2, rotation, large, sweep;
  in >> m >> w.cx >> w.cy >> l >> w.x1 >> w.y1 >> a >> w.r >> rx2 >> rotation >> large >> sweep >> w.x2 >>
      w.y2 >> z;
  EXPECT_TRUE(m == "M" && l == "L" && a == "A" && z == "Z" && rx2 == w.r && rotation == 0 && large == 0 &&
              sweep == 1)
      << d;
  return w;
}

// The compass bearing (degrees clockwise from north, 0 to 360) of a point
// seen from the centre on a page whose y grows downward.
double Bearing(double cx, double cy, double x, double y) {
  double b = std::atan2(x - cx, cy - y) * 180.0 / M_PI;
  return b < 0 ? b + 360.0 : b;
}

double AngleBetween(double a, double b) {
  double d = std::fabs(a - b);
  return d > 180.0 ? 360.0 - d : d;
}

const char* const kFrom[16] = {"N", "NNE", "NE", "ENE", "E", "ESE", "SE", "SSE",
                               "S", "SSW", "SW", "WSW", "W", "WNW", "NW", "NNW"};

double CompassBearing(const std::string& direction) {
  for (int k = 0; k < 16; ++k) {
    if (direction == kFrom[k]) return k * 22.5;
  }
  ADD_FAILURE() << "not a direction: " << direction;
  return NAN;
}

// Checks the 16 wedges of a chart: names, bearings, widths and radii in
// proportion to the values; returns the values by direction and the marked
// directions.
std::map<std::string, double> CheckChart(const Element& root, const std::string& id,
                                         std::vector<std::string>* marked) {
  const Element* chart = Group(root, id);
  std::map<std::string, double> values;
  if (chart == nullptr) {
    ADD_FAILURE() << "no chart " << id;
    return values;
  }
  const double cx = Attribute(*chart, "data-cx");
  const double cy = Attribute(*chart, "data-cy");
  const double radius = Attribute(*chart, "data-radius");
  const double largest = Attribute(*chart, "data-largest");
  int wedges = 0;
  for (const Element* path : All(*chart, "path")) {
    const std::string cls = path->attributes.at("class");
    if (cls.find("wedge") == std::string::npos) continue;
    ++wedges;
    const std::string direction = path->attributes.at("data-direction");
    const double value = Attribute(*path, "data-value");
    EXPECT_TRUE(values.emplace(direction, value).second) << id << ": " << direction << " twice";
    if (cls.find("most-exposed") != std::string::npos) marked->push_back(direction);
    const Wedge w = ReadWedge(path->attributes.at("d"));
    EXPECT_NEAR(w.cx, cx, 0.01);
    EXPECT_NEAR(w.cy, cy, 0.01);
    // The radius: the full radius times the value over the largest (0.01
    // of a page unit, the precision the picture writes).
    EXPECT_NEAR(w.r, largest > 0 ? radius * value / largest : 0.0, 0.01) << id << " " << direction;
    if (w.r < 1.0) continue;  // too short to measure its angles
    EXPECT_NEAR(std::hypot(w.x1 - cx, w.y1 - cy), w.r, 0.02);
    EXPECT_NEAR(std::hypot(w.x2 - cx, w.y2 - cy), w.r, 0.02);
    const double from = Bearing(cx, cy, w.x1, w.y1);
    const double to = Bearing(cx, cy, w.x2, w.y2);
    EXPECT_NEAR(AngleBetween(from, to), 18.0, 0.1) << id << " " << direction;
    // Drawn clockwise from `from` to `to`: the middle is the direction's.
    const double middle = std::fmod(from + AngleBetween(from, to) / 2.0, 360.0);
    EXPECT_NEAR(AngleBetween(middle, CompassBearing(direction)), 0.0, 0.1) << id << " " << direction;
  }
  EXPECT_EQ(wedges, 16) << id;
  return values;
}

// The compass names of a chart lie on their bearings, outside the wedges.
void CheckCompass(const Element& root, const std::string& id) {
  const Element* chart = Group(root, id);
  ASSERT_NE(chart, nullptr);
  const double cx = Attribute(*chart, "data-cx");
  const double cy = Attribute(*chart, "data-cy");
  const double radius = Attribute(*chart, "data-radius");
  int named = 0;
  for (const Element* text : All(*chart, "text")) {
    if (text->attributes.at("class").find("compass") == std::string::npos) continue;
    ++named;
    const double x = Attribute(*text, "x");
    const double y = Attribute(*text, "y") - 7.0;  // the baseline is 7 below the point on the bearing
    EXPECT_NEAR(AngleBetween(Bearing(cx, cy, x, y), CompassBearing(text->text)), 0.0, 0.1) << text->text;
    EXPECT_GT(std::hypot(x - cx, y - cy), radius);
  }
  EXPECT_EQ(named, 16);
}

std::string HeadingOf(const Element& root, const std::string& id, const std::string& cls) {
  const Element* chart = Group(root, id);
  if (chart == nullptr) return "";
  for (const Element* text : All(*chart, "text")) {
    if (text->attributes.at("class") == cls) return text->text;
  }
  return "";
}

// A run's state with a wind rose and sector doses made by hand.
Run HandMadeRun() {
  Run run;
  run.problem.facilityName = "R&D <North> LAB                                 ";
  run.problem.title = "ANNUAL ASSESSMENT 2024";
  run.problem.date = testing::TestDate();
  ResultsState& r = run.results;
  r.windRose = true;
  r.calm = 0.1f;
  r.speedUnits = "knots";
  // The wind FROM north most often: 0.2, then 0.05 down to 0.0125.
  for (int k = 0; k < 16; ++k) r.frequency[static_cast<size_t>(k)] = k == 0 ? 0.2f : 0.05f / (1 + k % 4);
  r.sectorDosesKnown = true;
  // Doses by sector, S first: the largest in E (element 12), 2.5.
  for (int m = 0; m < 16; ++m) r.sectorDoses[static_cast<size_t>(m)] = 0.1 * (m + 1);
  r.sectorDoses[12] = 2.5;
  r.receptorSectors = {13};
  return run;
}

TEST(ResultsPictureTest, TheWedgesLieOnTheirBearingsInProportionToTheirValues) {
  const talven::Run run = HandMadeRun();
  const std::string svg = ResultsPictureSvg(run);
  auto root = XmlReader(svg).Document();
  ASSERT_EQ(root->name, "svg");
  EXPECT_EQ(root->attributes.at("viewBox"), "0 0 1188 840");
  EXPECT_EQ(root->attributes.at("width"), "297mm");  // A4 landscape in print
  EXPECT_EQ(root->attributes.at("height"), "210mm");

  std::vector<std::string> marked;
  const auto wind = CheckChart(*root, "wind-rose", &marked);
  EXPECT_TRUE(marked.empty()) << "the wind rose marks no sector";
  for (int k = 0; k < 16; ++k) {
    // 9 significant digits: the 4-byte frequency exactly.
    EXPECT_EQ(static_cast<float>(wind.at(kFrom[k])), run.results.frequency[static_cast<size_t>(k)])
        << kFrom[k];
  }
  const auto dose = CheckChart(*root, "dose-by-sector", &marked);
  // Sector m (S first) is the sector downwind of wind direction m: S is
  // element 1, at bearing 180; E is element 13.
  const char* const kSectors[16] = {"S", "SSW", "SW", "WSW", "W", "WNW", "NW", "NNW",
                                    "N", "NNE", "NE", "ENE", "E", "ESE", "SE", "SSE"};
  for (int m = 0; m < 16; ++m)
    EXPECT_DOUBLE_EQ(dose.at(kSectors[m]), run.results.sectorDoses[static_cast<size_t>(m)]);
  EXPECT_EQ(marked, std::vector<std::string>{"E"});
  CheckCompass(*root, "wind-rose");
  CheckCompass(*root, "dose-by-sector");

  // The conventions, the title with the facility and the date.
  EXPECT_NE(HeadingOf(*root, "wind-rose", "convention").find("the wind blows FROM"), std::string::npos);
  EXPECT_NE(HeadingOf(*root, "dose-by-sector", "convention").find("the receptor's direction"),
            std::string::npos);
  EXPECT_NE(HeadingOf(*root, "dose-by-sector", "convention").find("DOWNWIND"), std::string::npos);
  const std::vector<const Element*> titles = All(*root, "title");
  ASSERT_EQ(titles.size(), 1u);
  EXPECT_EQ(titles[0]->text, "TALVEN: R&D <North> LAB, 5/ 7/2024 3:04");
  bool titled = false;
  for (const Element* text : All(*root, "text")) {
    if (text->attributes.at("class") == "title") titled = text->text == titles[0]->text;
  }
  EXPECT_TRUE(titled);
  EXPECT_NE(svg.find("Most exposed sector (marked, the largest dose): E, 2.500E+00 mrem/yr."),
            std::string::npos);
  EXPECT_NE(svg.find("The assessment&apos;s receptor (the largest dispersion factor): E."),
            std::string::npos);
}

TEST(ResultsPictureTest, DosesOfZeroDrawNoWedgeAndMarkNone) {
  talven::Run run = HandMadeRun();
  run.results.sectorDoses.fill(0.0);
  auto root = XmlReader(ResultsPictureSvg(run)).Document();
  std::vector<std::string> marked;
  const auto dose = CheckChart(*root, "dose-by-sector", &marked);
  EXPECT_TRUE(marked.empty());
  for (const auto& [direction, value] : dose) EXPECT_EQ(value, 0.0) << direction;
}

// A whole wind rose run: the picture's wind rose is the file's, as entered,
// and its doses are the results file's sector doses of all stacks.
TEST(ResultsPictureTest, AWindRoseRunDrawsItsWindRoseFileAndItsSectorDoses) {
  const std::filesystem::path scenario = testing::GoldenDir() / "privileged_level4_windrose_all_reports";
  testing::RunOutcome run;
  run.dir = std::make_unique<testing::TempDir>();
  testing::CopyTables(testing::FixtureTables(), run.dir->path());
  std::filesystem::copy(scenario / "files", run.dir->path());
  testing::RunOptions options;
  options.results = true;
  testing::RunScriptedIn(&run, testing::ReadAnswerFile(scenario / "answers.txt"), options);
  ASSERT_EQ(run.exitStatus, 0);
  ASSERT_TRUE(run.pictureExists);
  auto root = XmlReader(run.picture).Document();
  std::vector<std::string> marked;
  const auto wind = CheckChart(*root, "wind-rose", &marked);
  // SITE.WND, lines 9 to 24.
  const double kSiteWind[16] = {0.04, 0.03, 0.05, 0.06, 0.05, 0.04, 0.05, 0.06,
                                0.08, 0.09, 0.10, 0.08, 0.07, 0.04, 0.04, 0.02};
  for (int k = 0; k < 16; ++k) {
    EXPECT_EQ(static_cast<float>(wind.at(kFrom[k])), static_cast<float>(kSiteWind[k])) << kFrom[k];
  }
  const auto dose = CheckChart(*root, "dose-by-sector", &marked);
  std::istringstream csv(run.results);
  std::string line;
  int sectors = 0;
  while (std::getline(csv, line)) {
    if (line.rfind("sector,4,wind rose,all,,total,", 0) != 0) continue;
    const std::string rest = line.substr(std::string("sector,4,wind rose,all,,total,").size());
    const std::string sector = rest.substr(0, rest.find(','));
    const double value = std::strtod(rest.substr(rest.find(',') + 1).c_str(), nullptr);
    EXPECT_DOUBLE_EQ(dose.at(sector), value) << sector;
    ++sectors;
  }
  EXPECT_EQ(sectors, 16);
  ASSERT_EQ(marked.size(), 1u);
  for (const auto& [direction, value] : dose) EXPECT_LE(value, dose.at(marked[0])) << direction;
  // The report is the one without a results file.
  EXPECT_EQ(run.report, testing::ReadFile(scenario / "report.txt"));
}

}  // namespace
}  // namespace talven
