/*
 * Asks for the wind data of a run, checks and reports it, and leaves it in run.problem.
 * EnterMeteorology picks one of two paths: a single mean wind speed, or a wind rose that is read
 * or typed, reviewed, saved if typed, reported and finally converted. The numeric questions share
 * the loop in AskLimitedNumber, which is driven by NumberQuestion tables of hard and soft limits.
 * A WindRose holds values in the units in which they were entered, and the conversion writes to
 * run.problem instead of changing the rose.
 */
#include "dialogs/meteorology.h"

#include "console/console.h"
#include "dialogs/wind_rose_review.h"
#include "report/report_file.h"
#include "report/results_file.h"
#include "run/text_format.h"

namespace talven {

namespace {

// EnterMeanWindSpeed compares with this value to choose the report text, and its screen and report
// lines spell out 2.0, so they have to change together.
constexpr float kDefaultWindSpeed = 2.0f;  // [m/s]

// A numeric question with hard limits (refused with the alarm and a message
// at row 23, column 0) and soft limits (a warning and a yes/no; yes asks
// again). The soft limits apply to the value times a scale (the speed
// units' factor).
struct NumberQuestion {
  int row = 0;        // prompt row (column 8)
  int clearFrom = 0;  // rows cleared after each answer
  // Hard limits; a null message means no such limit.
  float atMost = 0.0f;  // a value <= atMost is refused
  const char* atMostMessage = nullptr;
  float below = 0.0f;  // a value < below is refused
  const char* belowMessage = nullptr;
  float from = 0.0f;  // a value >= from is refused
  const char* fromMessage = nullptr;
  // Soft limits on value x scale; a null warning means none.
  float low = 0.0f;
  const char* lowWarning = nullptr;
  float high = 0.0f;
  const char* highWarning = nullptr;
  int warningRow = 0;
  bool warningAsksToChange = false;  // the warning ends with the question; yes/no two rows below
  int flag = -1;                     // UnusualInput set when a warning is shown, -1 none
};

const NumberQuestion kMeanWindSpeed = {
    .row = 11,
    .clearFrom = 12,
    .atMost = 0.1f,
    .atMostMessage = "*** The mean wind speed must be greater than 0.1",
    .low = 1.3f,
    .lowWarning = "That is a very LOW wind speed.",
    .high = 8.0f,
    .highWarning = "That is a very HIGH wind speed.",
    .warningRow = 13,
    .flag = kUnusualWindSpeed,
};

// Sets no flag, because UseWindRose flags the wind rose from the values finally accepted. An entry
// of 0.015 passes the hard limit but draws the LOW question.
const NumberQuestion kFrequency = {
    .row = 17,
    .clearFrom = 18,
    .atMost = 0.01f,
    .atMostMessage = "*** The frequency must be greater than 0.01",
    .low = 0.02f,
    .lowWarning = "That is a very LOW frequency. Do you want to CHANGE it?",
    .high = 0.2f,
    .highWarning = "That is a very HIGH frequency. Do you want to CHANGE it?",
    .warningRow = 19,
    .warningAsksToChange = true,
};

// The hard limit applies to the speed as typed, the soft limits to the speed in m/s. With a units
// factor of 0.5, a typed 1.5 is accepted by the hard limit but counts as 0.75 and draws the LOW
// question.
const NumberQuestion kSpeed = {
    .row = 17,
    .clearFrom = 18,
    .atMost = 0.1f,
    .atMostMessage = "*** The wind speed must be greater than 0.1",
    .low = 1.0f,
    .lowWarning = "That is a very LOW wind speed. Do you want to CHANGE it?",
    .high = 8.0f,
    .highWarning = "That is a very HIGH wind speed. Do you want to CHANGE it?",
    .warningRow = 19,
    .warningAsksToChange = true,
};

// The row is the caller's.
const NumberQuestion kCalm = {
    .below = 0.0f,
    .belowMessage = "*** The percentage calm must not be less than zero.",
    .from = 1.0f,
    .fromMessage = "*** The percentage calm must be less than 1.0.",
};

// True when the user wants to change a value that showed `warning`.
bool WantsChange(Run& run, const NumberQuestion& q, const char* warning, int bound) {
  // Recorded as soon as the warning is due, before the user answers, so a normal value typed
  // afterwards does not reset it here.
  if (q.flag >= 0) run.problem.unusual[q.flag][bound] = 1;
  if (!q.warningAsksToChange) return AskToChange(run, q.warningRow, warning);
  ShowText(run, q.warningRow, 8, warning);
  return AskYesNo(run, q.warningRow + 2);
}

// Repeats the question until a value passes the hard limits and the user is content with it. The
// soft limits are tested only on a value that the hard ones allow. The result is the value as
// typed, not the scaled one, so callers convert it themselves.
float AskLimitedNumber(Run& run, const NumberQuestion& q, std::string_view prompt, float scale, float start) {
  float value = start;
  for (;;) {
    // The last answer becomes the value that a lone slash keeps, so a slash after a refusal brings
    // the same value back and it is refused again.
    value = AskNumber(run, q.row, prompt, q.clearFrom, value);
    const char* refusal = nullptr;
    // A null message switches a limit off, so the zero left in an unused limit refuses nothing.
    // Where several limits fail, the last one tested supplies the message; the two limits of kCalm
    // exclude each other.
    if (q.atMostMessage != nullptr && value <= q.atMost) refusal = q.atMostMessage;
    if (q.belowMessage != nullptr && value < q.below) refusal = q.belowMessage;
    if (q.fromMessage != nullptr && value >= q.from) refusal = q.fromMessage;
    if (refusal != nullptr) {
      SoundAlarm(run);
      ShowText(run, 23, 0, refusal);
      continue;
    }
    const float scaled = value * scale;
    // Yes returns to the prompt; no lets the value through despite the warning.
    if (q.lowWarning != nullptr && scaled < q.low && WantsChange(run, q, q.lowWarning, kLow)) continue;
    if (q.highWarning != nullptr && scaled > q.high && WantsChange(run, q, q.highWarning, kHigh)) continue;
    return value;
  }
}

std::string Line(std::string_view text) { return Fit(text, 78); }

// A report line of the wind rose section: 8 blanks and the text cut after
// 70 characters.
std::string RoseLine(std::string_view text) { return Line("        " + Fit(text, 70)); }

// "F" for a file, "K" for the keyboard; true for a file.
bool AskWindRoseSource(Run& run) {
  ClearScreen(run);
  for (;;) {
    ShowText(run, 5, 8, "Do you want to input the WIND ROSE from a FILE");
    ShowText(run, 6, 8, "or from the KEYBOARD? (F=FILE, K=KEYBOARD): ");
    std::string answer = ReadAnswerLine(run, 1);
    ClearRows(run, 7);
    // An empty answer would give the null character here, which matches neither letter and so
    // leads to the alarm and a new prompt.
    if (answer[0] == 'F' || answer[0] == 'f') return true;
    if (answer[0] == 'K' || answer[0] == 'k') return false;
    SoundAlarm(run);
    ShowText(run, 23, 0, "*** Please type either an F or a K.");
  }
}

// Asks a file name until a wind rose file can be opened; reads it (a bad
// file ends the run). Returns the name as typed.
std::string ReadRoseFromFile(Run& run, WindRose* rose) {
  for (;;) {
    ShowText(run, 8, 8, "Please type in the FILE NAME, including the");
    ShowText(run, 9, 8, "DISK DRIVE if other than the default drive.");
    ShowText(run, 10, 8, "Example: METDAT.DAT or A:METDAT.DAT,");
    ShowText(run, 12, 8, "Please type in the FILE NAME: ");
    std::string name = ReadAnswerLine(run, kWindRoseFileNameLength);
    ClearRows(run, 13);
    // Only a file that cannot be opened leads to another try. The name returned is later printed
    // in the heading of the report section.
    if (ReadWindRoseFile(run, name, rose)) return name;
    ReportMissingFile(run, name);
  }
}

int AskUnits(Run& run) {
  ClearScreen(run);
  ClearRows(run, 9);
  for (;;) {
    ShowText(run, 9, 8, "What UNITS are the wind rose speeds in:");
    for (int code = kMetersPerSecond; code <= kKnots; ++code) {
      ShowText(run, 10 + code, 8, UnitsOf(code).menuLine);
    }
    ShowText(run, 15, 8, "Enter a 1, 2, or 3: ");
    std::string answer = ReadAnswerLine(run, 1);
    ClearRows(run, 16);
    // The digit typed is itself the units code, so the codes from kMetersPerSecond to kKnots, the
    // menu and this range have to agree.
    if (answer[0] >= '1' && answer[0] <= '3') return answer[0] - '0';
    SoundAlarm(run);
    ShowText(run, 23, 0, "*** Please type a 1, 2, or 3.");
  }
}

// Fills the whole rose in a fixed order. The units must be known before the directions are asked,
// because AskWindSpeed names them in its prompt and scales its limits with them.
void EnterRoseFromKeyboard(Run& run, WindRose* rose) {
  ClearScreen(run);
  ShowText(run, 5, 8, "I need some information identifying the wind rose.");
  ShowText(run, 6, 8, "You may enter up to 48 characters in response to each prompt.");
  static const char* const kPrompts[4] = {
      "Type in the source of wind rose data: ", "Type in the dates covered by the wind rose: ",
      "Type in the location of the measurments: ",
      "Type in the distance from the wind rose to your facility: "};
  for (int i = 0; i < 4; ++i) {
    // Each item takes four rows, with the answer two rows below its prompt: the last prompt is on
    // row 20 and its answer on row 22.
    ShowText(run, 8 + 4 * i, 8, kPrompts[i]);
    ShowText(run, 10 + 4 * i, 8, "");
    rose->identification[i] = ReadAnswerLine(run, kIdentificationLength);
  }
  rose->units = AskUnits(run);
  ClearScreen(run);
  // Starting from 0 lets a lone slash stand for no calm at all, which the limits accept.
  rose->calm = AskCalm(run, 7, 0.0f);
  ClearScreen(run);
  ShowText(run, 1, 8, "As I give you each direction, please type in:");
  ShowText(run, 3, 8, "   1) the FREQUENCY the wind blows FROM that direction, and");
  ShowText(run, 4, 8, "                                   ---- ");
  ShowText(run, 5, 8, "   2) its average SPEED from that direction.");
  for (int k = 0; k < kDirectionCount; ++k) {
    ClearRows(run, 15);
    ShowText(run, 15, 8, "Wind FROM: " + WindDirectionNames()[k] + "   ");
    // The start value 0 is below the hard limits of both direction questions, so a lone slash is
    // refused and each direction needs typed numbers.
    rose->frequency[k] = AskWindFrequency(run, 0.0f);
    // Both questions use row 17, so the frequency has to be cleared away before the speed is
    // asked.
    ClearRows(run, 17);
    rose->speed[k] = AskWindSpeed(run, rose->units, 0.0f);
    ClearRows(run, 17);
  }
}

// Saves a keyboard wind rose to a new file; returns its name as typed.
std::string SaveWindRose(Run& run, const WindRose& rose) {
  ClearScreen(run);
  ShowText(run, 5, 8, "I will put this wind rose in a file so that");
  ShowText(run, 6, 8, "you don't have to enter it again.");
  ShowText(run, 7, 8, "I need a file name of up to 15 characters,");
  ShowText(run, 8, 8, "including the drive ID (if you don't want");
  ShowText(run, 9, 8, "it on the default drive). ");
  ShowText(run, 11, 8, "Example (to put file on drive A): A:KEYWIND.DAT");
  for (;;) {
    ShowText(run, 13, 8, "Please type in the FILE NAME: ");
    std::string name = ReadAnswerLine(run, kWindRoseFileNameLength);
    const FileSave saved = WriteWindRoseFile(run, name, rose);
    ClearRows(run, 14);
    // The loop ends only when the file has been written; each other result shows its own message
    // and asks for a new name.
    if (saved == FileSave::kSaved) return name;
    SoundAlarm(run);
    ShowText(run, 23, 0,
             saved == FileSave::kNotWritten ? NotWrittenMessage(name)
             : saved == FileSave::kOwnFile
                 ? OwnFileMessage(name)
                 : " *** " + Fit(name, kWindRoseFileNameLength) + " already exists.  Enter a new name.");
  }
}

}  // namespace

float AskWindFrequency(Run& run, float current) {
  return AskLimitedNumber(run, kFrequency, "Please type in the FREQUENCY (ex. .125 for 12.5%): ", 1.0f,
                          current);
}

float AskWindSpeed(Run& run, int units, float current) {
  return AskLimitedNumber(run, kSpeed,
                          "Please type in the wind SPEED (" + UnitsName(units) + "): ", UnitsOf(units).factor,
                          current);
}

float AskCalm(Run& run, int row, float current) {
  // A copy is needed because kCalm is shared and constant and leaves both row numbers at 0, to be
  // set for the caller's screen.
  NumberQuestion q = kCalm;
  q.row = row;
  q.clearFrom = row + 1;
  return AskLimitedNumber(run, q, "Please type in the percentage CALM (ex. .125 for 12.5%): ", 1.0f, current);
}

void EnterMeanWindSpeed(Run& run) {
  ProblemState& p = run.problem;
  // Stored before the question, so that it stands if the user accepts it and is what a lone slash
  // keeps otherwise. It also replaces the negative value by which EnterMeteorology knows that no
  // speed has been set.
  p.meanWindSpeed = kDefaultWindSpeed;
  ClearScreen(run);
  ShowText(run, 5, 8, "The default mean WIND SPEED is 2.0 m/sec.");
  ShowText(run, 7, 8, "Do you want to use the DEFAULT value?");
  if (!AskYesNo(run, 9)) {
    p.meanWindSpeed = AskLimitedNumber(
        run, kMeanWindSpeed, "Please type in a value for the mean wind speed: ", 1.0f, p.meanWindSpeed);
  }
  WriteReportLine(run, 1, " ");
  // The value decides, not the answer given: a user who declines the default and then types 2
  // still gets the default line.
  if (p.meanWindSpeed == kDefaultWindSpeed) {
    WriteReportLine(run, 1, "        Default mean wind speed used (2.0 m/sec).");
  } else {
    WriteReportLine(run, 2, "        Default mean wind speed not used.");
    WriteReportLine(run, 1,
                    Line("        Mean wind speed is " + Printf("%5.2f", p.meanWindSpeed) + " m/sec."));
  }
}

void ReportWindRose(Run& run, const WindRose& rose, std::string_view fileName, bool modified) {
  const std::string name = Fit(fileName, kWindRoseFileNameLength);
  WriteReportLine(run, 29, " ");
  WriteReportLine(run, 1,
                  RoseLine((modified ? "WINDROSE DATA, MODIFIED FILE: " : "WINDROSE DATA, FILE: ") + name));
  WriteReportLine(run, 1, " ");
  static const char* const kLabels[4] = {"Source of wind rose data: ", "Dates of coverage:        ",
                                         "Wind rose location:       ", "Distance to facility:     "};
  for (int i = 0; i < 4; ++i) WriteReportLine(run, 1, RoseLine(kLabels[i] + rose.identification[i]));
  WriteReportLine(run, 1, " ");
  WriteReportLine(run, 1, RoseLine("Percent calm: " + Printf("%5.2f", rose.calm)));
  WriteReportLine(run, 1, " ");
  WriteReportLine(run, 1, RoseLine("Wind                    Speed   "));
  WriteReportLine(run, 1, RoseLine("FROM      Frequency   (" + UnitsName(rose.units) + ")"));
  WriteReportLine(run, 1, RoseLine("----      ---------   ----------"));
  for (int k = 0; k < kDirectionCount; ++k) {
    // Taken from the rose and not from run.problem, so the table shows the entered units and
    // frequencies that are not yet divided by 1 - calm.
    WriteReportLine(
        run, 1,
        Line(std::string(9, ' ') + WindDirectionNames()[k] + std::string(5, ' ') +
             Printf("%8.3f", rose.frequency[k]) + std::string(4, ' ') + Printf("%8.2f", rose.speed[k])));
  }
  WriteReportLine(run, 1, " ");
}

void UseWindRose(Run& run, const WindRose& rose) {
  ProblemState& p = run.problem;
  const float factor = UnitsOf(rose.units).factor;
  // Done before the flag tests below, whose speed limits are in m/s.
  for (int k = 0; k < kDirectionCount; ++k) p.windSpeed[k] = rose.speed[k] * factor;
  for (int k = 0; k < kDirectionCount; ++k) {
    // Frequencies are tested as entered, before the division by 1 - calm. The four limits repeat
    // the soft limits of kFrequency and kSpeed and must be kept in step with them; testing here
    // also covers a rose that came from a file.
    if (rose.frequency[k] < 0.02f) p.unusual[kUnusualWindRoseFrequency][kLow] = 1;
    if (rose.frequency[k] > 0.2f) p.unusual[kUnusualWindRoseFrequency][kHigh] = 1;
    if (p.windSpeed[k] < 1.0f) p.unusual[kUnusualWindRoseSpeed][kLow] = 1;
    if (p.windSpeed[k] > 8.0f) p.unusual[kUnusualWindRoseSpeed][kHigh] = 1;
  }
  // Spreads the calm share over the directions: with calm 0.2 a frequency of 0.1 becomes 0.1 / 0.8
  // = 0.125, and directions that add up to 0.8 then add up to 1. Calm must be below 1, as a value
  // of 1 would make the divisor zero.
  const float calmFree = 1.0f - rose.calm;
  for (int k = 0; k < kDirectionCount; ++k) p.windFrequency[k] = rose.frequency[k] / calmFree;
}

void EnterWindRose(Run& run) {
  WindRose rose;
  const bool fromFile = AskWindRoseSource(run);
  std::string fileName;
  if (fromFile) {
    fileName = ReadRoseFromFile(run, &rose);
  } else {
    EnterRoseFromKeyboard(run, &rose);
  }
  // Runs before the save, so a typed rose is stored with its corrections. Changes to a rose from a
  // file are not written back here; they reach the report, the results and the run.
  const bool modified = ReviewWindRose(run, &rose);
  if (!fromFile) fileName = SaveWindRose(run, rose);
  ReportWindRose(run, rose, fileName, modified);
  NoteWindRoseForResults(run, rose.calm, rose.frequency, rose.speed, UnitsName(rose.units));
  UseWindRose(run, rose);
}

void EnterMeteorology(Run& run) {
  const ProblemState& p = run.problem;
  // A wind rose takes precedence, and the mean wind speed is then not asked.
  if (p.windRoseFlag != 0) {
    EnterWindRose(run);
    return;
  }
  // Negative means not yet set, so a speed entered at one level is kept at the next and the
  // question is not repeated. Level 1 skips it.
  if (p.currentLevel > 1 && p.meanWindSpeed < 0.0f) EnterMeanWindSpeed(run);
}

}  // namespace talven
