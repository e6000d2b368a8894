/*
 * Turns text sources into the binary records of the tables and gathers error messages instead of
 * stopping at the first one. A source is split into lines of tokens; then either the
 * numbered-record path or the parameter path fills blank buffers field by field and appends them
 * to the output. The field helpers return false with a reason, and the two table loops add the
 * line number through a Messages object, whose ok flag becomes the result. After an error the
 * bytes may be incomplete, so callers must go by the returned bool.
 */
#include "tools/tables/compile.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "tools/tables/source_layout.h"
#include "tools/tables/source_text.h"

namespace talven {

namespace fs = std::filesystem;

namespace {

// One source line that holds tokens.
struct Line {
  int number;                 // from 1
  std::vector<Token> tokens;  // at least one
};

// Where the messages of one source file go.
struct Messages {
  std::string fileName;  // "TREE.tbl"
  // Not owned; the same list collects the messages of several sources.
  std::vector<std::string>* errors;
  // Kept per source, because the shared error list may already hold messages of an earlier source
  // and so cannot tell whether this one failed.
  bool ok = true;
};

void Report(Messages* m, int line, const std::string& what) {
  m->errors->push_back(m->fileName + ":" + std::to_string(line) + ": " + what);
  m->ok = false;
}

// The token as it would be written, for messages.
std::string Shown(const Token& t) {
  std::string text = FormatText(t.text, false);
  if (!t.quoted) return t.text;
  return text.front() == '"' ? text : "\"" + text + "\"";
}

// A quoted token never counts as a keyword, so a text field can hold a word such as pad or tail if
// it is written in quotes.
bool IsWord(const Token& t, std::string_view word) { return !t.quoted && t.text == word; }

std::vector<Line> Tokenize(std::string_view text, Messages* m, int* lineCount) {
  std::vector<Line> lines;
  int number = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    ++number;
    Line line{number, {}};
    std::string err;
    if (!SplitLine(text.substr(start, end - start), &line.tokens, &err)) {
      // A line that cannot be split is reported and dropped. The table loops never see it, so in a
      // numbered table the next record line is also reported, as out of sequence.
      Report(m, number, err);
    } else if (!line.tokens.empty()) {
      lines.push_back(std::move(line));
    }
    start = end + 1;
  }
  *lineCount = number;
  return lines;
}

// Checks a text token against a field width; the text is blank-padded by
// the caller.
bool CheckTextWidth(const Token& t, size_t width, std::string_view label, std::string* err) {
  // The size is counted in bytes, and a text that fills the field exactly is accepted.
  if (t.text.size() <= width) return true;
  *err = "text " + Shown(t) + " is " + std::to_string(t.text.size()) +
         " characters, longer than the " + std::to_string(width) + " of the " +
         std::string(label);
  return false;
}

bool ParseIntegerField(const Token& t, std::string_view label, int32_t* value, std::string* err) {
  if (t.quoted || !ParseInteger(t.text, value)) {
    *err = "bad integer " + Shown(t) + " for the " + std::string(label) +
           " (decimal digits with an optional sign, 32-bit range)";
    return false;
  }
  return true;
}

bool ParseRealField(const Token& t, std::string_view label, uint32_t* bits, std::string* err) {
  // Preset for the quoted case, in which the condition below stops before ParseReal could supply a
  // reason of its own.
  std::string why = "a quoted text is not a number";
  if (t.quoted || !ParseReal(t.text, bits, &why)) {
    *err = "bad real " + Shown(t) + " for the " + std::string(label) + ": " + why;
    return false;
  }
  return true;
}

// Writes one field of a record from its token.
bool PutField(const SourceField& f, const Token& t, std::vector<uint8_t>* rec, std::string* err) {
  switch (f.type) {
    case FieldType::kText:
      if (!CheckTextWidth(t, f.width, f.label, err)) return false;
      PutText(rec, f.offset, f.width, t.text);
      return true;
    case FieldType::kInteger: {
      int32_t v = 0;
      if (!ParseIntegerField(t, f.label, &v, err)) return false;
      PutInt32(rec, f.offset, v);
      return true;
    }
    case FieldType::kReal: {
      uint32_t bits = 0;
      if (!ParseRealField(t, f.label, &bits, err)) return false;
      // ParseReal delivers the value as a 32-bit pattern, and the cast keeps those bits, so the
      // real is stored without any numeric conversion.
      PutInt32(rec, f.offset, static_cast<int32_t>(bits));
      return true;
    }
  }
  return false;
}

// Reads the tokens from `first` on as the fields of `kind`, followed by an
// optional pad "BYTES" when the kind has unused bytes.
bool PutFields(const RecordKind& kind, const std::vector<Token>& tokens, size_t first,
               std::vector<uint8_t>* rec, std::string* err) {
  // Needs first <= tokens.size(), or the unsigned subtraction would wrap to a huge count and
  // defeat the check below. The callers pass 1 or 2 only when that many tokens are present.
  const size_t given = tokens.size() - first;
  if (given < kind.fields.size()) {
    *err = "too few fields: the line is '" + std::string(kind.description) + "'";
    return false;
  }
  for (size_t i = 0; i < kind.fields.size(); ++i) {
    if (!PutField(kind.fields[i], tokens[first + i], rec, err)) return false;
  }
  // Index of the first token after the last field: with first = 2 and 5 fields it is 7, and a line
  // of exactly 7 tokens is complete.
  size_t rest = first + kind.fields.size();
  if (rest == tokens.size()) return true;
  if (IsWord(tokens[rest], "pad")) {
    // A negative padOffset marks a record kind without unused bytes; this test must come before
    // the width is computed from it.
    if (kind.padOffset < 0) {
      *err = "this record has no unused bytes, so it takes no pad";
      return false;
    }
    if (rest + 2 != tokens.size()) {
      *err = "pad must be followed by one quoted text and end the line";
      return false;
    }
    // The unused bytes run from padOffset to the end of the record. Without a pad they keep the
    // blanks the caller filled the record with.
    const size_t width = rec->size() - kind.padOffset;
    if (!CheckTextWidth(tokens[rest + 1], width, "unused bytes", err)) return false;
    PutText(rec, kind.padOffset, width, tokens[rest + 1].text);
    return true;
  }
  *err = "unexpected " + Shown(tokens[rest]) + " after the last field (the line is '" +
         std::string(kind.description) + "')";
  return false;
}

// Reads raw "BYTES" or tail "BYTES": tokens[at] is the text.
bool GetExactBytes(const std::vector<Token>& tokens, size_t at, std::string_view what,
                   std::string* bytes, std::string* err) {
  // This also catches a missing text, where at equals the token count, so the index below stays in
  // range.
  if (at + 1 != tokens.size()) {
    *err = std::string(what) + " must be followed by one quoted text and end the line";
    return false;
  }
  *bytes = tokens[at].text;
  return true;
}

bool PutTail(const std::vector<Token>& tokens, size_t recordLength, std::vector<uint8_t>* bytes,
             std::string* err) {
  std::string tail;
  if (!GetExactBytes(tokens, 1, "tail", &tail, err)) return false;
  // A tail is shorter than a record by definition, which leaves one way to write a whole record.
  // With a record length of 100, 1 to 99 bytes pass.
  if (tail.empty() || tail.size() >= recordLength) {
    *err = "a tail holds 1 to " + std::to_string(recordLength - 1) + " bytes, not " +
           std::to_string(tail.size()) + " (a whole record is a record line)";
    return false;
  }
  bytes->insert(bytes->end(), tail.begin(), tail.end());
  return true;
}

bool PutRaw(const std::vector<Token>& tokens, size_t at, std::vector<uint8_t>* rec,
            std::string* err) {
  std::string raw;
  if (!GetExactBytes(tokens, at, "raw", &raw, err)) return false;
  // The caller sizes rec to the record length, and that size is the rule here. Raw bytes are not
  // padded, since a short text would otherwise gain blanks nobody wrote.
  if (raw.size() != rec->size()) {
    *err = "a raw record holds exactly " + std::to_string(rec->size()) + " bytes, not " +
           std::to_string(raw.size());
    return false;
  }
  rec->assign(raw.begin(), raw.end());
  return true;
}

// Every table but TABLEL4: numbered record lines and an optional tail.
void CompileNumbered(Table table, const std::vector<Line>& lines, Messages* m,
                     std::vector<uint8_t>* bytes) {
  const size_t length = InfoOf(table).recordLength;
  const std::vector<RecordKind>& kinds = RecordKindsOf(table);
  // Tables with several record kinds name the kind after the record number; an empty first keyword
  // means a single kind with no such word. The message further down reads kinds[1], so a keyed
  // table needs at least two kinds.
  const bool keyed = !kinds.front().keyword.empty();
  int expected = 1;
  bool tailSeen = false;
  for (const Line& line : lines) {
    const std::vector<Token>& t = line.tokens;
    std::string err;
    if (tailSeen) {
      Report(m, line.number, "nothing may follow the tail line");
      continue;
    }
    if (IsWord(t[0], "tail")) {
      if (!PutTail(t, length, bytes, &err)) Report(m, line.number, err);
      // Set even when the tail itself was faulty, so that lines after it are still reported as
      // misplaced.
      tailSeen = true;
      continue;
    }
    int32_t number = 0;
    if (t[0].quoted || !ParseInteger(t[0].text, &number)) {
      Report(m, line.number,
             "a record line starts with its record number, not " + Shown(t[0]));
      continue;
    }
    // A wrong number is reported but the line is still compiled, so its fields are checked in the
    // same run.
    if (number != expected) {
      Report(m, line.number, "record number " + std::to_string(number) +
                                 " out of sequence (expected " + std::to_string(expected) + ")");
    }
    // Counting resumes from the number found, so one gap gives one message: for 1, 2, 4, 5 only 4
    // is reported.
    expected = number + 1;
    if (t.size() == 1) {
      Report(m, line.number, "record " + std::to_string(number) + " has no fields");
      continue;
    }
    // Starting from blanks gives a defined value to bytes that no field or pad covers.
    std::vector<uint8_t> rec(length, ' ');
    bool ok = false;
    // Tested before the kinds, so raw works in keyed and unkeyed tables alike. In an unkeyed table
    // a first field whose text is raw must therefore be quoted.
    if (IsWord(t[1], "raw")) {
      ok = PutRaw(t, 2, &rec, &err);
    } else if (keyed) {
      const RecordKind* kind = t[1].quoted ? nullptr : FindRecordKind(table, t[1].text);
      if (kind == nullptr) {
        err = "expected " + std::string(kinds[0].keyword) + ", " + std::string(kinds[1].keyword) +
              " or raw after the record number, not " + Shown(t[1]);
      } else {
        ok = PutFields(*kind, t, 2, &rec, &err);
      }
    } else {
      // Without a keyword the fields start right after the record number, at token 1 instead of 2.
      ok = PutFields(kinds.front(), t, 1, &rec, &err);
    }
    if (!ok) {
      Report(m, line.number, err);
      continue;
    }
    bytes->insert(bytes->end(), rec.begin(), rec.end());
  }
}

// TABLEL4: 39 param lines, modified, note, then raw records and a tail; or,
// when the first line is raw or tail, raw records only.
void CompileParameters(const std::vector<Line>& lines, int lineCount, Messages* m,
                       std::vector<uint8_t>* bytes) {
  const size_t length = InfoOf(Table::kTableL4).recordLength;
  // The three fixed records: current values, then the modified flag with the note, then delivered
  // values. They are filled in parallel because one param line supplies a value to both the first
  // and the third.
  std::vector<uint8_t> current(length, ' '), modified(length, ' '), delivered(length, ' ');
  std::vector<uint8_t> extra;
  // An empty source counts as raw only and compiles to zero bytes without an error, rather than
  // being told that its param lines are missing.
  const bool rawOnly =
      lines.empty() || IsWord(lines[0].tokens[0], "raw") || IsWord(lines[0].tokens[0], "tail");
  // The stages only move forward, in this order. A line that belongs to another stage is reported
  // and leaves the stage as it is.
  enum Stage { kParams, kModified, kNote, kExtra } stage = kParams;
  int k = 0;  // next parameter
  bool tailSeen = false;
  // The note shares its record with the flag: the flag takes bytes 0 to 3, the note starts at byte
  // 4, and the unused bytes start at 84.
  const RecordKind noteKind{"note", {{FieldType::kText, 4, kTableNoteLength, "note"}}, 84,
                            "note \"TEXT\""};
  for (const Line& line : lines) {
    const std::vector<Token>& t = line.tokens;
    std::string err;
    if (tailSeen) {
      Report(m, line.number, "nothing may follow the tail line");
      continue;
    }
    // A quoted first token becomes an empty word, matches no keyword and ends in one of the
    // reports below.
    const std::string word = t[0].quoted ? std::string() : t[0].text;
    if (word == "tail") {
      tailSeen = true;
      if (!rawOnly && stage != kExtra) {
        Report(m, line.number, "the tail follows the note line");
      } else if (!PutTail(t, length, &extra, &err)) {
        Report(m, line.number, err);
      }
      continue;
    }
    if (word == "raw") {
      std::vector<uint8_t> rec(length, ' ');
      if (!rawOnly && stage != kExtra) {
        Report(m, line.number, "raw records follow the note line");
      } else if (!PutRaw(t, 1, &rec, &err)) {
        Report(m, line.number, err);
      } else {
        extra.insert(extra.end(), rec.begin(), rec.end());
      }
      continue;
    }
    if (rawOnly) {
      Report(m, line.number, "this source holds raw records only (its first line is " +
                                 lines[0].tokens[0].text + "), so no " + Shown(t[0]) + " line");
      continue;
    }
    if (word == "param") {
      if (stage != kParams) {
        Report(m, line.number, "all 39 param lines come before the modified line");
        continue;
      }
      // k is in range here because the stage leaves kParams as soon as k reaches kParameterCount.
      const std::string_view name = ParameterNames()[k];
      uint32_t cur = 0, del = 0;
      if (t.size() != 4) {
        err = "a param line is 'param NAME current delivered'";
      } else if (t[1].quoted || t[1].text != name) {
        err = "parameter " + std::to_string(k + 1) + " is " + std::string(name) + ", not " +
              Shown(t[1]);
      } else if (ParseRealField(t[2], "current value", &cur, &err) &&
                 ParseRealField(t[3], "delivered value", &del, &err)) {
        // Stored only when both values parse, so the two records never receive half a line.
        // Parameter k, counted from 0, sits at byte 4k of both: the third one (k = 2) takes bytes
        // 8 to 11.
        PutInt32(&current, 4 * k, static_cast<int32_t>(cur));
        PutInt32(&delivered, 4 * k, static_cast<int32_t>(del));
      }
      if (!err.empty()) Report(m, line.number, err);
      // Advances even after a faulty line, so the next line is compared with its own name and one
      // misspelt name gives one message. A line left out altogether does shift the names that
      // follow.
      if (++k == kParameterCount) stage = kModified;
      continue;
    }
    if (word == "modified") {
      if (stage != kModified) {
        Report(m, line.number, stage == kParams
                                   ? "modified comes after all 39 param lines (next is " +
                                         std::string(ParameterNames()[k]) + ")"
                                   : std::string("a second modified line"));
        continue;
      }
      // Moves on before the flag is checked, so a bad flag does not also make the note line look
      // misplaced. The note branch does the same.
      stage = kNote;
      int32_t flag = 0;
      if (t.size() != 2) {
        Report(m, line.number, "a modified line is 'modified FLAG' (0 false, -1 true)");
      } else if (!ParseIntegerField(t[1], "tables-modified flag", &flag, &err)) {
        Report(m, line.number, err);
      } else {
        PutInt32(&modified, 0, flag);
      }
      continue;
    }
    if (word == "note") {
      if (stage != kNote) {
        Report(m, line.number, stage == kExtra ? std::string("a second note line")
                                               : std::string("the note follows the modified line"));
        continue;
      }
      stage = kExtra;
      // Token 0 is the word note, so the fields start at 1. The text goes into the record that
      // already holds the flag, and an optional pad is accepted as in other records.
      if (!PutFields(noteKind, t, 1, &modified, &err)) Report(m, line.number, err);
      continue;
    }
    Report(m, line.number,
           "expected param, modified, note, raw or tail, not " + Shown(t[0]));
  }
  // Raw records stand for the whole file here, so the three fixed records are left out instead of
  // being written as blanks.
  if (rawOnly) {
    *bytes = std::move(extra);
    return;
  }
  if (stage != kExtra) {
    std::string missing = stage == kParams  ? "param " + std::string(ParameterNames()[k])
                          : stage == kModified ? std::string("the modified line")
                                               : std::string("the note line");
    // Only the first missing part is named, at the last line of the source, since no line of its
    // own exists to point to.
    Report(m, lineCount, "the file ends before " + missing);
  }
  bytes->clear();
  // This order is the file layout: records 1 to 3 are fixed, and the raw records and tail follow
  // from record 4.
  for (const auto* rec : {&current, &modified, &delivered, &extra}) {
    bytes->insert(bytes->end(), rec->begin(), rec->end());
  }
}

}  // namespace

// Clears the output but only appends to the error list, so one list can serve many calls.
bool CompileSource(Table table, std::string_view text, std::vector<uint8_t>* bytes,
                   std::vector<std::string>* errors) {
  Messages m{std::string(InfoOf(table).stem) + ".tbl", errors};
  int lineCount = 0;
  std::vector<Line> lines = Tokenize(text, &m, &lineCount);
  bytes->clear();
  if (table == Table::kTableL4) {
    CompileParameters(lines, lineCount, &m, bytes);
  } else {
    CompileNumbered(table, lines, &m, bytes);
  }
  return m.ok;
}

bool CompileSources(const std::string& srcDir, TableSet* set, std::vector<std::string>* errors) {
  std::error_code ec;
  // The error_code overload reports a file system failure as false instead of throwing. On this
  // path the caller's set is left unchanged.
  if (!fs::is_directory(srcDir, ec)) {
    errors->push_back(srcDir + ": not a directory");
    return false;
  }
  *set = TableSet();
  bool ok = true;
  for (const TableInfo& info : AllTables()) {
    const std::string fileName = std::string(info.stem) + ".tbl";
    const fs::path path = fs::path(srcDir) / fileName;
    // Binary mode keeps the bytes as they are on disk, with no newline translation by the
    // platform.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      errors->push_back(fileName + ": missing from " + srcDir +
                        " (all fifteen sources are needed)");
      // The loop goes on after a missing or faulty source, so one run reports the problems of the
      // remaining sources too.
      ok = false;
      continue;
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
      errors->push_back(fileName + ": read error");
      ok = false;
      continue;
    }
    // The set is indexed by the table's enum value, not by its position in the loop.
    const size_t i = static_cast<size_t>(info.table);
    if (CompileSource(info.table, text, &set->bytes[i], errors)) {
      // Marked present only after a compile without errors; a failed table may still leave some
      // bytes in its slot.
      set->present[i] = true;
    } else {
      ok = false;
    }
  }
  return ok;
}

bool BuildTables(const std::string& srcDir, const std::string& outDir,
                 std::vector<std::string>* errors) {
  TableSet set;
  // Compiling into a local set first means that a fault in one source leaves the output directory
  // without a mix of new and old tables.
  if (!CompileSources(srcDir, &set, errors)) return false;
  std::string err;
  if (!SaveTableSet(set, outDir, &err)) {
    errors->push_back(err);
    return false;
  }
  return true;
}

}  // namespace talven
