/*
 * Collects the 16 receptor distances of one stack, lets the user correct them, and passes them on
 * to the report and the run's flags for unusual input. The values come from questions at the
 * keyboard or from a stack distance file taken apart by a small free-format reader, and both ways
 * fill the same array and meet again in the review. A keyboard set is saved after that review, so
 * the new file holds the corrected values. The array is indexed by element, south first, while
 * screens and report count positions clockwise from north; ElementAtPosition links the two.
 */
#include "dialogs/receptor_distances.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

#include "console/console.h"
#include "report/report_file.h"
#include "dialogs/user_files.h"
#include "run/text_format.h"

namespace talven {

namespace {

constexpr std::string_view kDirectionNames[16] = {"S  ", "SSW", "SW ", "WSW", "W  ", "WNW", "NW ", "NNW",
                                                  "N  ", "NNE", "NE ", "ENE", "E  ", "ESE", "SE ", "SSE"};

// Both limits are exclusive: 3.0 and 500.0 themselves bring no question at the keyboard and set no
// flag.
constexpr float kCloseReceptor = 3.0f;          // [m]: nearer than this is unusually close
constexpr float kFarReceptor = 500.0f;          // [m]: farther than this is unusually far
constexpr float kSmallestFileDistance = 0.01f;  // [m]: a file distance must be above this

// "ENTER DATA FOR STACK " + the stack number as %2d + "." at row 1, only
// with several stacks.
void ShowHeading(Run& run, int stackNumber) {
  if (run.problem.stackCount > 1)
    ShowText(run, 1, 8, "ENTER DATA FOR STACK " + Printf("%2d", stackNumber) + ".");
}

// True for the file, false for the keyboard.
bool AsksForFile(Run& run, int stackNumber) {
  ClearScreen(run);
  ShowHeading(run, stackNumber);
  for (;;) {
    ShowText(run, 5, 8, "Do you want to input the STACK DISTANCES from a FILE");
    ShowText(run, 6, 8, "or from the KEYBOARD? (F=FILE, K=KEYBOARD): ");
    const std::string answer = ReadAnswerLine(run, 1);
    ClearRows(run, 7);
    if (answer[0] == 'F' || answer[0] == 'f') return true;
    if (answer[0] == 'K' || answer[0] == 'k') return false;
    SoundAlarm(run);
    ShowText(run, 23, 8, "*** Please type either an F or a K.");
  }
}

// One distance [m] at rows 15 and 16, with its limits and warnings.
float AskDirectionDistance(Run& run, std::string_view name, float start) {
  // Rows above 15 stay, since the caller's instructions or the review table (rows 6 to 13) stand
  // there.
  ClearRows(run, 15);
  float value = start;
  for (;;) {
    ShowText(run, 15, 8, "Please type in the distance (m) between ");
    value = AskNumber(run, 16, "the source and the receptor in the " + std::string(name) + ": ", 17, value);
    if (value <= 0.0f) {
      SoundAlarm(run);
      ShowText(run, 23, 8, "*** The distance must be greater than 0.");
      continue;
    }
    if (value < kCloseReceptor) {
      ShowText(run, 18, 8, "That is a very SMALL distance. Do you want to CHANGE it?");
      if (AskYesNo(run, 20)) continue;
    }
    if (value > kFarReceptor) {
      ShowText(run, 18, 8, "That is a very LARGE distance. Do you want to CHANGE it?");
      if (AskYesNo(run, 20)) continue;
    }
    return value;
  }
}

// Goes round the compass clockwise from north but stores by element: position 1 is N, element 9,
// index 8. What the array holds on entry serves as the start value of each question.
void AskAtKeyboard(Run& run, int stackNumber, std::array<float, 16>* distances) {
  ClearScreen(run);
  ShowHeading(run, stackNumber);
  ShowText(run, 3, 8, "As I give you each direction, please type in the DISTANCE (m) between");
  ShowText(run, 4, 8, "the source and the nearest receptor in the indicated direction.");
  for (int p = 1; p <= 16; ++p) {
    const int k = ElementAtPosition(p);
    (*distances)[k - 1] = AskDirectionDistance(run, ReceptorDirectionName(k), (*distances)[k - 1]);
  }
}

[[noreturn]] void StopForWrongLine(Run& run, std::string_view fileName, const DistanceFileRead& read) {
  ClearScreen(run);
  ShowText(run, 1, 8, "There is something wrong with DATA line " + Printf("%2d", read.badLine));
  ShowText(run, 2, 8, "Check file " + Fit(fileName, 40));
  ShowText(run, 4, 8, "Points to check:");
  ShowText(run, 5, 8, "   1. Directions NOT enclosed in '; i.e., NE instead of 'NE'.");
  ShowText(run, 6, 8, "   2. Distance < or = 0.01.");
  ShowText(run, 8, 8, "   3. Improper separation; i.e., 1.02.0 or 1.0,,2.0");
  ShowText(run, 9, 8, "                                   --         --   ");
  ShowText(run, 10, 8, "   4. Improper number; i.e. a Y for a 6.");
  ShowText(run, 12, 8, "   5. Missing title.");
  ShowText(run, 14, 8, "   6. Was stack dist. file created by an earlier version of TALVEN ?");
  ShowText(run, 15, 8, "      If so, please re-enter it from the keyboard.");
  ShowText(run, 17, 8, "Here is what you put in:");
  ShowText(run, 19, 8, Fit(read.lineText, 78));
  AbortRun(run, "Problem stopped due to error in STACK DISTANCE FILE.");
}

// Asks for a stack distance file until one can be opened and reads it;
// returns its name. A wrong line ends the run.
std::string ReadFromFile(Run& run, int stackNumber, std::array<float, 16>* distances) {
  for (;;) {
    ShowHeading(run, stackNumber);
    ShowText(run, 8, 8, "Please type in the FILE NAME, including the");
    ShowText(run, 9, 8, "DISK DRIVE if other than the default drive.");
    ShowText(run, 10, 8, "Example: STACK1.DAT or A:STACK1.DAT,");
    ShowText(run, 12, 8, "Please type in the FILE NAME: ");
    const std::string name = ReadAnswerLine(run, 40);
    ClearRows(run, 13);
    std::string text;
    if (!ReadUserFile(run, name, &text)) {
      ReportMissingFile(run, name);
      continue;
    }
    // Reading goes into a copy because ReadDistanceFile stores values as it goes and may stop
    // halfway; the caller's array changes just when the 16 records were good.
    std::array<float, 16> read = *distances;
    const DistanceFileRead outcome = ReadDistanceFile(text, &read);
    if (!outcome.ok) StopForWrongLine(run, name, outcome);
    *distances = read;
    return name;
  }
}

// Draws positions 1 to 8 (N to SSE) on the left and 9 to 16 (S to NNW) on the right, so the first
// row pairs element 9 with element 1.
void ShowDistanceLines(Run& run, const std::array<float, 16>& distances) {
  for (int p = 1; p <= 8; ++p) {
    const int left = ElementAtPosition(p);
    const int right = ElementAtPosition(p + 8);
    std::string line = std::string(11, ' ') + Printf("%2d", p) + "  " +
                       std::string(ReceptorDirectionName(left)) + " " +
                       Printf("%8.1f", static_cast<double>(distances[left - 1])) + "   |  " +
                       Printf("%2d", p + 8) + "  " + std::string(ReceptorDirectionName(right)) + " " +
                       Printf("%8.1f", static_cast<double>(distances[right - 1]));
    ShowText(run, 5 + p, 0, Fit(line, 78));
  }
}

// The review with its corrections; returns the modified flag (true once
// the user has answered that the values are not OK).
bool ReviewDistances(Run& run, int stackNumber, std::array<float, 16>* distances) {
  bool modified = false;
  ClearScreen(run);
  ShowHeading(run, stackNumber);
  ShowText(run, 3, 12, "#  DIR  DIST (m)     #  DIR  DIST (m)");
  ShowText(run, 4, 12, "-- ---  --------     -- ---  --------");
  bool draw = true;
  for (;;) {
    if (draw) ShowDistanceLines(run, *distances);
    ClearRows(run, 15);
    ShowText(run, 15, 8, "Are the above values OK?");
    if (AskYesNo(run, 17)) return modified;
    modified = true;
    ShowText(run, 17, 8, std::string(28, ' '));
    int position = 0;
    bool failed = false;
    for (;;) {
      ShowText(run, 15, 8, "Type in the NUMBER of the one you want to change: ");
      float value = 0.0f;
      const bool read = ReadNumber(run, &value);
      ClearRows(run, 16);
      if (!read) {
        ShowNumberHelp(run);
        // An unreadable number leads back to the question whether the values are OK, without
        // redrawing the table, as nothing has changed. A number out of range is asked for again in
        // this inner loop.
        failed = true;
        break;
      }
      position = Truncate(value);
      if (position >= 1 && position <= 16) break;
      SoundAlarm(run);
      ShowText(run, 23, 8, "*** NUMBER must be between 1 and 16.");
    }
    draw = !failed;
    if (failed) continue;
    // The number typed is a position in the table, so it must be turned into an element first: 3
    // is NE, element 11, index 10.
    const int k = ElementAtPosition(position);
    (*distances)[k - 1] = AskDirectionDistance(run, ReceptorDirectionName(k), (*distances)[k - 1]);
  }
}

// Saves a keyboard set in a new file; returns its name.
std::string SaveDistances(Run& run, int stackNumber, const std::array<float, 16>& distances) {
  ClearScreen(run);
  ShowHeading(run, stackNumber);
  ShowText(run, 5, 8, "I will put these distances in a file so that");
  ShowText(run, 6, 8, "you don't have to enter it again.");
  ShowText(run, 7, 8, "I need a file name of up to 15 characters,");
  ShowText(run, 8, 8, "including the drive ID (if you don't want");
  ShowText(run, 9, 8, "it on the default drive). ");
  ShowText(run, 11, 8, "Example (to put file on drive A): A:STACK1.DAT");
  for (;;) {
    ShowText(run, 13, 8, "Please type in the FILE NAME: ");
    const std::string name = ReadAnswerLine(run, 40);
    const FileSave saved = SaveNewFile(run, name, DistanceFileText(distances));
    ClearRows(run, 14);
    if (saved == FileSave::kSaved) return name;
    SoundAlarm(run);
    ShowText(run, 23, 8,
             saved == FileSave::kNotWritten ? NotWrittenMessage(name)
             : saved == FileSave::kOwnFile  ? OwnFileMessage(name)
                                            : " *** " + Fit(name, 40) + " already exists.");
  }
}

void ReportDistances(Run& run, std::string_view fileName, bool modified,
                     const std::array<float, 16>& distances) {
  const int c = run.problem.stackCount > 1 ? 8 : 5;
  const std::string title =
      std::string(modified ? "STACK DISTANCES, MODIFIED FILE: " : "STACK DISTANCES, FILE: ") +
      Fit(fileName, 40);
  WriteReportLine(run, 22, " ");
  WriteReportLine(run, 1, Fit(std::string(c + 3, ' ') + title, 78));
  WriteReportLine(run, 1, " ");
  WriteReportLine(run, 1, Fit(std::string(c + 8, ' ') + "       Distance ", 78));
  WriteReportLine(run, 1, Fit(std::string(c + 8, ' ') + "DIR    (meters)", 78));
  WriteReportLine(run, 1, Fit(std::string(c + 8, ' ') + "---    ---------", 78));
  for (int p = 1; p <= 16; ++p) {
    const int k = ElementAtPosition(p);
    WriteReportLine(run, 1,
                    Fit(std::string(c - 1 + 9, ' ') + std::string(ReceptorDirectionName(k)) + "    " +
                            Printf("%8.1f", static_cast<double>(distances[k - 1])),
                        78));
  }
  WriteReportLine(run, 1, " ");
}

// A distance value: the whole token must be a number.
bool ParseDistance(std::string_view token, float* value) {
  bool empty = false;
  return ParseNumber(token, value, &empty) == NumberRead::kValue;
}

// Free-format reading of the values of one record, which may go on over
// the following lines when the record has too few values.
class FreeFormatReader {
 public:
  // Keeps a reference, so the vector must outlive the reader.
  explicit FreeFormatReader(const std::vector<std::string>& lines) : lines_(lines) {}

  // Starts a new record at the next line; false at the end of the file.
  bool StartRecord() {
    // Whatever is left of the line before is dropped, so extra values after the distance are
    // ignored. If a record ran on to further lines, next_ already stands past them.
    if (next_ >= lines_.size()) return false;
    current_ = next_++;
    column_ = 0;
    first_ = true;
    afterComma_ = false;
    return true;
  }

  // The next value as text (apostrophes removed from a quoted one). False
  // for a null value, a slash, a malformed quoted value or the end of the
  // file.
  bool NextValue(std::string* value) {
    // Finds the next character that isn't blank, going on to following lines when needed, so a
    // blank data line is passed over. first_ and afterComma_ keep their state across the line
    // change. StartRecord must have succeeded before, since Line() indexes without a check.
    for (;;) {
      SkipBlanks();
      if (column_ < Line().size()) break;
      if (next_ >= lines_.size()) return false;  // the file ends within the record
      current_ = next_++;
      column_ = 0;
    }
    const char c = Line()[column_];
    // A comma before the first value, or a second one after a value, means a value was left out:
    // in 'NE',,2.0 the first comma is consumed with the name and the second is met here.
    if (c == ',' && (first_ || afterComma_)) return false;  // a null value
    if (c == ',') {
      // The comma that follows the blank separator of the previous value.
      ++column_;
      // This happens when a value ends its line and the next line opens with the comma. With
      // afterComma_ set, a further comma is a null value, so the call nests one level at most.
      afterComma_ = true;
      return NextValue(value);
    }
    if (c == '/') return false;
    first_ = false;
    value->clear();
    if (c == '\'' || c == '"') {
      ++column_;
      for (;;) {
        if (column_ >= Line().size()) return false;  // no closing apostrophe
        const char d = Line()[column_++];
        // A doubled quote mark stands for one such character in the value: 'A''B' gives A'B.
        if (d == c) {
          if (column_ < Line().size() && Line()[column_] == c) {
            *value += c;
            ++column_;
            continue;
          }
          break;
        }
        *value += d;
      }
      // Text right behind the closing mark, as in 'NE'150, makes the value malformed.
      if (column_ < Line().size() && !IsSeparator(Line()[column_])) return false;
    } else {
      while (column_ < Line().size() && !IsSeparator(Line()[column_])) *value += Line()[column_++];
    }
    ConsumeSeparator();
    return true;
  }

  // The text of the last line read.
  std::string LastLine() const { return current_ < lines_.size() ? lines_[current_] : std::string(); }

 private:
  static bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == ',' || c == '/'; }
  const std::string& Line() const { return lines_[current_]; }
  void SkipBlanks() {
    while (column_ < Line().size() && (Line()[column_] == ' ' || Line()[column_] == '\t')) ++column_;
  }
  // The separator after a value: blanks, and at most one comma.
  void ConsumeSeparator() {
    SkipBlanks();
    afterComma_ = false;
    if (column_ < Line().size() && Line()[column_] == ',') {
      ++column_;
      afterComma_ = true;
    }
  }

  const std::vector<std::string>& lines_;
  size_t next_ = 0;     // the next line to start a record at
  size_t current_ = 0;  // the line being read
  size_t column_ = 0;
  bool first_ = true;        // no value read yet in this record
  bool afterComma_ = false;  // the last separator was a comma
};

}  // namespace

std::string_view ReceptorDirectionName(int element) { return kDirectionNames[(element - 1) & 15]; }

// Position 1 gives 8 % 16 + 1 = 9 (N), and position 9 gives 16 % 16 + 1 = 1 (S).
int ElementAtPosition(int position) { return (position + 7) % 16 + 1; }

DistanceFileRead ReadDistanceFile(std::string_view text, std::array<float, 16>* distances) {
  const std::vector<std::string> lines = TextLines(text);
  FreeFormatReader reader(lines);
  DistanceFileRead result;
  bool titles = reader.StartRecord() && reader.StartRecord();
  for (int k = 1; k <= 16; ++k) {
    std::string name;
    std::string number;
    float distance = 0.0f;
    const bool started = titles && reader.StartRecord();
    // The order matters: NextValue may run only once a record has started, and the number is
    // parsed only when it was read. The name must be the one due for k, which fixes the order of
    // the lines. The limit is exclusive, so 0.01 itself is refused.
    const bool ok = started && reader.NextValue(&name) && reader.NextValue(&number) &&
                    ParseDistance(number, &distance) && Fit(name, 3) == ReceptorDirectionName(k) &&
                    distance > kSmallestFileDistance;
    if (!ok) {
      result.badLine = k;
      result.lineText = started ? reader.LastLine() : std::string();
      return result;
    }
    (*distances)[k - 1] = distance;
  }
  result.ok = true;
  return result;
}

std::string DistanceFileText(const std::array<float, 16>& distances) {
  std::string text = " STACK DISTANCES FILE CREATED FROM KEYBOARD.\n DIR  DISTANCE\n";
  // Written in element order, as ReadDistanceFile expects. A positive distance such as 150 fills 8
  // of the 9 columns, and the blank left in front separates it from the closing apostrophe. Three
  // digits are kept, so 1234 is stored as 1.23E+03.
  for (int k = 1; k <= 16; ++k) {
    text += "'" + std::string(ReceptorDirectionName(k)) + "'" +
            Printf("%9.2E", static_cast<double>(distances[k - 1])) + "\n";
  }
  return text;
}

void EnterReceptorDistances(Run& run, int stackNumber, std::array<float, 16>* distances) {
  const bool fromFile = AsksForFile(run, stackNumber);
  std::string fileName;
  if (fromFile) {
    fileName = ReadFromFile(run, stackNumber, distances);
  } else {
    AskAtKeyboard(run, stackNumber, distances);
  }
  // The review comes before saving and reporting, so both get the corrected values. Corrections to
  // a set read from a file go into the array and the report, but the file itself is not rewritten.
  const bool modified = ReviewDistances(run, stackNumber, distances);
  if (!fromFile) fileName = SaveDistances(run, stackNumber, *distances);
  ReportDistances(run, fileName, modified, *distances);
  // Values read from a file did not pass the keyboard's questions, so the limits are tested here
  // for both ways. Flags are set and not cleared, so a mark from an earlier stack stays.
  for (float distance : *distances) {
    if (distance < kCloseReceptor) run.problem.unusual[kUnusualStackFileDistance][kLow] = 1;
    if (distance > kFarReceptor) run.problem.unusual[kUnusualStackFileDistance][kHigh] = 1;
  }
}

}  // namespace talven
