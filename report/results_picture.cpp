/*
 * Draws the wind rose and the doses by sector as two polar charts on one SVG page, from the data
 * that the results file functions left in run.results. ResultsPictureSvg fills one Chart for each
 * and DrawChart renders both alike, with the largest value reaching the full radius. Values are
 * cleaned to finite numbers of 0 or more before they are drawn, because the scaling relies on
 * that. PictureWanted tells whether the data are there; WriteResultsPicture does not ask it, so
 * its caller has to.
 */
#include "report/results_picture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "report/report_file.h"
#include "run/text_format.h"

namespace talven {

namespace {

constexpr double kPi = 3.14159265358979323846;
// A wedge spans 18 of the 22.5 degrees of its direction, which leaves a gap of 4.5 degrees between
// neighbours.
constexpr double kHalfWedge = 9.0;  // [degrees] half the width of a wedge
constexpr double kRadius = 250.0;   // a chart's full radius (the page is 1188 x 840, 4 units a mm)
constexpr double kCentreY = 450.0;
// With radius 250 the wind circle ends at x = 550 and the dose circle starts at 888 - 250 = 638.
// The 88 units between them hold the direction names of both charts.
constexpr double kWindCentreX = 300.0;
constexpr double kDoseCentreX = 888.0;

// Directions the wind blows FROM, N first; sectors of the receptor, S first.
constexpr const char* kWindDirections[16] = {"N", "NNE", "NE", "ENE", "E", "ESE", "SE", "SSE",
                                             "S", "SSW", "SW", "WSW", "W", "WNW", "NW", "NNW"};
// The same compass turned by half a circle: kSectors[m] is kWindDirections[(m + 8) % 16]. An index
// into one table must not be used with the other.
constexpr const char* kSectors[16] = {"S", "SSW", "SW", "WSW", "W", "WNW", "NW", "NNW",
                                      "N", "NNE", "NE", "ENE", "E", "ESE", "SE", "SSE"};

// Makes text fit for SVG content and attributes. It reads one input character at a time, so the
// ampersands it adds are not escaped again. A character stored in several bytes becomes one blank
// for each byte.
std::string Escaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        // Only printable text: a control character or a byte beyond ASCII
        // (the program's texts are ASCII) as a blank.
        out += static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F ? ' ' : c;
    }
  }
  return out;
}

// Drops blanks at both ends and reduces inner runs to one: "  A   B " becomes "A B". A text of
// blanks only becomes empty, which the callers test for.
std::string Collapsed(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
    out += c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// The point at `radius` on the bearing (degrees clockwise from north).
std::pair<double, double> At(double cx, double cy, double radius, double bearing) {
  const double a = bearing * kPi / 180.0;
  // The y axis of SVG points down, hence the minus: bearing 0 gives (cx, cy - radius), the top,
  // and bearing 90 gives (cx + radius, cy), the right.
  return {cx + radius * std::sin(a), cy - radius * std::cos(a)};
}

std::string Number(double value) { return Printf("%.2f", value); }

// Escapes the text itself, so callers pass it raw. The anchor and class go in unchanged and have
// to be valid attribute text.
std::string TextAt(double x, double y, std::string_view anchor, std::string_view cls, std::string_view text) {
  return "<text x=\"" + Number(x) + "\" y=\"" + Number(y) + "\" text-anchor=\"" + std::string(anchor) +
         "\" class=\"" + std::string(cls) + "\">" + Escaped(text) + "</text>\n";
}

// One chart as DrawChart needs it. Position k ties names, bearings and values together, and marked
// is such a position too.
struct Chart {
  std::string id;
  std::string heading;
  std::string convention;
  double cx = 0;
  std::array<std::string, 16> names;  // the direction of each value
  std::array<double, 16> bearings{};  // [degrees]
  std::array<double, 16> values{};
  std::string unit;  // of the grid labels
  int marked = -1;   // the value marked as most exposed; -1 none
  std::string wedgeClass;
};

std::string GridLabel(double value, std::string_view unit) {
  // Values with the unit "%" are fractions: 0.125 gives "12.5 %". Other units print the value as
  // it is.
  if (unit == "%") return Printf("%.3g %%", value * 100.0);
  return Printf("%.3g", value) + " " + std::string(unit);
}

std::string DrawChart(const Chart& chart) {
  const double cx = chart.cx;
  const double cy = kCentreY;
  // Sets the scale of the chart. A NaN would make this comparison meaningless, so the values have
  // to be finite already.
  const double largest = *std::max_element(chart.values.begin(), chart.values.end());
  std::string svg = "<g id=\"" + chart.id + "\" data-cx=\"" + Number(cx) + "\" data-cy=\"" + Number(cy) +
                    "\" data-radius=\"" + Number(kRadius) + "\" data-largest=\"" + Printf("%.9g", largest) +
                    "\">\n";
  svg += TextAt(cx, 118, "middle", "heading", chart.heading);
  svg += TextAt(cx, 142, "middle", "convention", chart.convention);
  // The grid: rings at a quarter of the largest value each, the 16 spokes,
  // the direction names; the rings' values go on top of the wedges.
  std::string ringLabels;
  for (int ring = 1; ring <= 4; ++ring) {
    // The rings lie at 62.5, 125, 187.5 and 250. For a largest value of 8 they are labelled 2, 4,
    // 6 and 8.
    const double r = kRadius * ring / 4.0;
    svg += "<circle cx=\"" + Number(cx) + "\" cy=\"" + Number(cy) + "\" r=\"" + Number(r) +
           "\" class=\"grid\"/>\n";
    // When all values are 0 there is no scale, and the rings stay without labels.
    if (largest > 0) {
      // Between the NNE and NE wedges, clear of the direction names.
      const auto [x, y] = At(cx, cy, r, 33.75);
      ringLabels += TextAt(x + 4, y - 4, "start", "ring", GridLabel(largest * ring / 4.0, chart.unit));
    }
  }
  for (int k = 0; k < 16; ++k) {
    const double bearing = k * 22.5;
    const auto [x, y] = At(cx, cy, kRadius, bearing);
    svg += "<line x1=\"" + Number(cx) + "\" y1=\"" + Number(cy) + "\" x2=\"" + Number(x) + "\" y2=\"" +
           Number(y) + "\" class=\"spoke\"/>\n";
    const auto [lx, ly] = At(cx, cy, kRadius + 26.0, bearing);
    // The names stand 26 units outside the circle. The 7 units down make up for y being the
    // baseline of the text, not its middle. Every fourth direction (N, E, S, W) also gets the
    // class "main".
    svg += TextAt(lx, ly + 7, "middle", k % 4 == 0 ? "compass main" : "compass",
                  kWindDirections[k]);  // the compass, N first
  }
  // The wedges.
  for (int k = 0; k < 16; ++k) {
    const double value = chart.values[static_cast<size_t>(k)];
    // The radius, not the area, is proportional to the value: half the largest gives 125. Testing
    // largest first avoids a division by zero, and a wedge of radius 0 is still written, so each
    // direction keeps its data-value.
    const double r = largest > 0 && value > 0 ? kRadius * value / largest : 0.0;
    const double bearing = chart.bearings[static_cast<size_t>(k)];
    // For north the edges are at -9 and 9 degrees; the negative bearing needs no wrapping, as sine
    // and cosine are periodic.
    const auto [x1, y1] = At(cx, cy, r, bearing - kHalfWedge);
    const auto [x2, y2] = At(cx, cy, r, bearing + kHalfWedge);
    const bool marked = k == chart.marked;
    // The path runs from the centre to the first edge, along the arc to the second edge and back.
    // The arc flags 0 and 1 choose the short arc, drawn clockwise, which fits edges in order of
    // rising bearing.
    svg += "<path class=\"" + chart.wedgeClass + (marked ? " most-exposed" : "") + "\" data-direction=\"" +
           chart.names[static_cast<size_t>(k)] + "\" data-value=\"" + Printf("%.9g", value) + "\" d=\"M " +
           Number(cx) + " " + Number(cy) + " L " + Number(x1) + " " + Number(y1) + " A " + Number(r) + " " +
           Number(r) + " 0 0 1 " + Number(x2) + " " + Number(y2) + " Z\"/>\n";
  }
  svg += ringLabels;
  svg += "</g>\n";
  return svg;
}

// The first sector of the largest total dose; -1 when every dose is 0.
int MostExposed(const std::array<double, 16>& doses) {
  int best = -1;
  for (int m = 0; m < 16; ++m) {
    // The strict comparison keeps the first of equal doses: 0, 3, 3 gives index 1. best < 0 is
    // tested first, so doses is never indexed with -1.
    if (doses[static_cast<size_t>(m)] > 0 &&
        (best < 0 || doses[static_cast<size_t>(m)] > doses[static_cast<size_t>(best)])) {
      best = m;
    }
  }
  return best;
}

}  // namespace

bool PictureWanted(const Run& run) {
  const ResultsState& r = run.results;
  // Needs both NoteWindRoseForResults and AddSectorDoses to have run. It also needs the results
  // file to be open still, so it has to be asked before CloseResultsFile sets the pointer to null.
  return r.file != nullptr && !r.pictureName.empty() && r.windRose && r.sectorDosesKnown;
}

std::string ResultsPictureSvg(const Run& run) {
  const ResultsState& r = run.results;
  const ProblemState& p = run.problem;
  // A privileged user is shown by company name, others by facility name; a blank choice falls back
  // to the company name.
  std::string facility = Collapsed(p.privilegedUser ? p.companyName : p.facilityName);
  if (facility.empty()) facility = Collapsed(p.companyName);
  const std::string date = Collapsed(RunDateText(p.date));

  Chart wind;
  wind.id = "wind-rose";
  wind.heading = "Wind rose";
  wind.convention = "frequency by the direction the wind blows FROM";
  wind.cx = kWindCentreX;
  wind.unit = "%";
  wind.wedgeClass = "wedge wind";
  for (int k = 0; k < 16; ++k) {
    wind.names[static_cast<size_t>(k)] = kWindDirections[k];
    wind.bearings[static_cast<size_t>(k)] = k * 22.5;
    const float f = r.frequency[static_cast<size_t>(k)];
    // Negative, infinite and NaN frequencies are drawn as 0, so one bad entry cannot upset the
    // scale of the other wedges.
    wind.values[static_cast<size_t>(k)] = std::isfinite(f) && f > 0 ? f : 0.0;
  }

  Chart dose;
  dose.id = "dose-by-sector";
  dose.heading = "Dose by sector (all stacks)";
  dose.convention = "by the receptor's direction from the stack: the sector DOWNWIND";
  dose.cx = kDoseCentreX;
  dose.unit = "mrem/yr";
  dose.wedgeClass = "wedge dose";
  for (int m = 0; m < 16; ++m) {
    dose.names[static_cast<size_t>(m)] = kSectors[m];
    // Position 0 is south, so the bearings start at 180: m = 4 gives 270, west, and m = 8 gives
    // 360, which fmod turns into 0, north.
    dose.bearings[static_cast<size_t>(m)] = std::fmod(180.0 + m * 22.5, 360.0);
    const double d = r.sectorDoses[static_cast<size_t>(m)];
    dose.values[static_cast<size_t>(m)] = std::isfinite(d) && d > 0 ? d : 0.0;
  }
  // Takes the cleaned values, so a NaN or infinite dose is never marked. The index fits kSectors
  // as well as dose.values, and the note below uses it for both.
  dose.marked = MostExposed(dose.values);

  std::string svg =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"297mm\" height=\"210mm\" "
      "viewBox=\"0 0 1188 840\">\n";
  // Built without TextAt, so the text has to be escaped here.
  svg += "<title>" + Escaped("TALVEN: " + facility + ", " + date) + "</title>\n";
  svg +=
      "<style>\n"
      "text { font-family: 'DejaVu Sans', Arial, Helvetica, sans-serif; fill: #000000; }\n"
      ".title { font-size: 30px; font-weight: bold; }\n"
      ".subtitle { font-size: 20px; }\n"
      ".heading { font-size: 24px; font-weight: bold; }\n"
      ".convention { font-size: 17px; font-style: italic; }\n"
      ".compass { font-size: 17px; }\n"
      ".main { font-weight: bold; }\n"
      ".ring { font-size: 13px; fill: #333333; paint-order: stroke; stroke: #ffffff; stroke-width: 3px; }\n"
      ".note { font-size: 15px; }\n"
      ".grid { fill: none; stroke: #999999; stroke-width: 1; }\n"
      ".spoke { stroke: #bbbbbb; stroke-width: 1; }\n"
      ".wedge { stroke: #000000; stroke-width: 1; }\n"
      ".wind { fill: #6f9fd8; }\n"
      ".dose { fill: #f0b46c; }\n"
      ".most-exposed { fill: #9e1b1b; stroke-width: 3; }\n"
      "</style>\n"
      "<rect x=\"0\" y=\"0\" width=\"1188\" height=\"840\" fill=\"#ffffff\"/>\n";
  // Passed unescaped because TextAt does that; doing it twice would show the escape codes on the
  // page.
  svg += TextAt(594, 46, "middle", "title", "TALVEN: " + facility + ", " + date);
  const std::string title = Collapsed(p.title);
  if (!title.empty()) svg += TextAt(594, 78, "middle", "subtitle", title);
  svg += DrawChart(wind);
  svg += DrawChart(dose);

  // The notes below the charts.
  double y = 762;
  // The calm share is a fraction like the frequencies: 0.05 prints as 5 %.
  svg += TextAt(60, y, "start", "note",
                Printf("Wind rose as entered, speeds in %s; calm %.3g %% of the hours (not drawn).",
                       r.speedUnits.c_str(), static_cast<double>(r.calm) * 100.0));
  y += 22;
  std::string marked = "Every dose is 0.";
  if (dose.marked >= 0) {
    marked = "Most exposed sector (marked, the largest dose): " + std::string(kSectors[dose.marked]) + ", " +
             Printf("%.3E", dose.values[static_cast<size_t>(dose.marked)]) + " mrem/yr.";
  }
  svg += TextAt(60, y, "start", "note",
                "Dose of all stacks to the nearest receptor in each sector, mrem/yr. " + marked);
  y += 22;
  std::string receptors;
  // Names at most eight stacks; with more, the text after the loop points to the report.
  for (size_t s = 0; s < r.receptorSectors.size() && s < 8; ++s) {
    const int m = r.receptorSectors[s];
    // Sectors 3 and 0 for two stacks give "stack 1 SW; stack 2 on the building". A single stack is
    // not numbered, and any value outside 1 to 16 counts as on the building, which also keeps the
    // index within kSectors.
    receptors += (s > 0 ? "; " : "") +
                 std::string(r.receptorSectors.size() > 1 ? "stack " + std::to_string(s + 1) + " " : "") +
                 (m >= 1 && m <= 16 ? std::string(kSectors[m - 1]) : std::string("on the building"));
  }
  if (r.receptorSectors.size() > 8) receptors += "; ... (the report's notes name every stack's)";
  if (!receptors.empty()) {
    svg += TextAt(60, y, "start", "note",
                  "The assessment's receptor (the largest dispersion factor): " + receptors + ".");
  }
  svg += "</svg>\n";
  return svg;
}

bool WriteResultsPicture(const Run& run) {
  const std::filesystem::path path = WorkPath(run, run.results.pictureName);
  // Fails when a file of this name exists, which is then left as it is. The removal below is
  // reached only for a file that this call created.
  std::FILE* file = std::fopen(path.c_str(), "wx");
  if (file == nullptr) return false;
  const std::string svg = ResultsPictureSvg(run);
  bool ok = std::fwrite(svg.data(), 1, svg.size(), file) == svg.size();
  // The call stands left of && so that it runs even after a failure; the other way round, a failed
  // write would skip fclose and leave the file open.
  ok = std::fflush(file) == 0 && ok;
  ok = std::fclose(file) == 0 && ok;
  if (!ok) {
    std::error_code ignored;
    // Takes out an incomplete picture. With the error code argument a failed removal does not
    // throw, and the result is false either way.
    std::filesystem::remove(path, ignored);
  }
  return ok;
}

}  // namespace talven
