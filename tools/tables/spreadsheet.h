// A table saved from a spreadsheet: comma-separated (CSV, RFC 4180) or
// tab-separated text, as the user-file commands read it. The first line
// that holds a tab makes the file tab-separated; otherwise fields are
// separated by commas. A field may stand in double quotes (a quote inside
// doubled); blanks around a field are not part of it. A byte-order mark
// before the first line, and a carriage return before a line feed, are
// dropped. Lines are numbered from 1, every line counted.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace talven {

struct SheetLine {
  int number = 0;                   // the line of the file, from 1
  std::vector<std::string> fields;  // without their quotes and surrounding blanks
  bool blank = false;               // no field holds anything
};

// Reads the lines of the text; a line with a quote that is not closed, or
// with text after a closing quote, is reported in *errors ("line N: ...")
// and left out.
std::vector<SheetLine> ReadSheet(std::string_view text, std::vector<std::string>* errors);

// A whole field as a number: an optional sign, digits with an optional
// decimal point, an optional exponent (E or D); nothing else (no "1,5", no
// "inf"). False for anything else, and for a value beyond the range of
// 8-byte reals.
bool SheetNumber(std::string_view field, double* value);

// The field in lower case, its runs of blanks as one.
std::string SheetKey(std::string_view field);

}  // namespace talven
