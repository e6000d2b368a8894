/*
 * Checks the compiler that turns table source texts (.tbl) into binary .DAT files, from single
 * records up to whole folders. The record tests pass text through Compiled and compare the bytes
 * with hand-written values or with the output of the shared record encoders. The error tests hand
 * faulty sources to CompileSource and look for the expected messages, which carry the file name
 * and line. The folder tests work in temporary directories, and check that a failed build leaves
 * earlier output alone and that repeated builds agree to the byte.
 */
#include "tools/tables/compile.h"

#include <algorithm>
#include <bit>
#include <filesystem>

#include <gtest/gtest.h>

#include "tests/tools/tables_test_util.h"

namespace talven {
namespace {

namespace fs = std::filesystem;

// A failed compile is recorded with EXPECT, not ASSERT, since a function that returns a value
// cannot use ASSERT. The caller therefore still gets whatever bytes there are, and its own
// comparison runs as well.
std::vector<uint8_t> Compiled(Table table, std::string_view text) {
  std::vector<uint8_t> bytes;
  std::vector<std::string> errors;
  EXPECT_TRUE(CompileSource(table, text, &bytes, &errors))
      << text << "\n" << (errors.empty() ? "" : errors.front());
  return bytes;
}

// The fixture's TABLEL4 source with one line replaced (or removed when
// `with` is empty); the line is found by its beginning.
std::string ParameterSourceWith(std::string_view lineStart, std::string_view with) {
  std::string text = FixtureSource("TABLEL4");
  // The leading newline ties the match to the start of a line, so a word in the middle of a line
  // or in a comment is not taken for it. The very first line of the source cannot be found this
  // way.
  size_t at = text.find("\n" + std::string(lineStart));
  EXPECT_NE(at, std::string::npos) << lineStart;
  size_t end = text.find('\n', at + 1);
  // The line runs from at + 1 and is end - at - 1 characters long without its newline. With an
  // empty replacement the newline goes too, so every later line moves up by one: without RAINRT,
  // the modified line is reported at 42 instead of 43.
  text.replace(at + 1, end - at - 1 + (with.empty() ? 1 : 0), with);
  return text;
}

TEST(TablesCompile, EncodesEachRecordKindAsTheProgramReadsIt) {
  // The expected bytes come from the record encoders the program shares.
  std::vector<uint8_t> forms;
  // The encoders add to the same vector, so the calls must follow the order of the records in the
  // source text.
  EncodeFormHeaderRecord({"CO-60", 2}, &forms);
  EncodeFormRecord({3.7e7f, 'M', '*'}, &forms);
  EncodeFormRecord({1.9e7f, 'F', ' '}, &forms);
  EXPECT_EQ(Compiled(Table::kTable21,
                     "1 forms CO-60 2   # header\n2 form 3.7E+07 M *\n3 form 1.9E+07 F \"\"\n"),
            forms);

  std::vector<uint8_t> chain;
  EncodeChainHeaderRecord({2}, &chain);
  EncodeChainMemberRecord({"I-131"}, &chain);
  EncodeChainMemberRecord({"XE-131M"}, &chain);
  EXPECT_EQ(Compiled(Table::kTree, "1 chain 2\n2 member I-131\n3 member XE-131M\n"), chain);

  std::vector<uint8_t> limits;
  EncodePossessionRecord({"I-131", {4.0f, 4.0e3f, 4.0e6f}}, &limits);
  // The two blank lines before the record show that record numbers count records, not source
  // lines.
  EXPECT_EQ(Compiled(Table::kXmptPos, "\n\n1 I-131 4.0 4.0E+03 4.0E+06\n"), limits);

  std::vector<uint8_t> transfer;
  EncodeTransferRecord({"CS", 1.0e-2f, 8.0e-2f, 1.2e-2f, 4.0e-3f}, &transfer);
  EXPECT_EQ(Compiled(Table::kTableB2, "1 CS 1.0E-02 8.0E-02 1.2E-02 4.0E-03\n"), transfer);

  IndexRecord index{"CS-137", {1, 1, 12, 12, 0, 1, 12, 16, 35, 17, 17, 17, 37, 12, 12, 17}};
  std::vector<uint8_t> indexBytes;
  EncodeIndexRecord(index, &indexBytes);
  EXPECT_EQ(Compiled(Table::kIndx, "1 CS-137 1 1 12 12 0 1 12 16 35 17 17 17 37 12 12 17\n"),
            indexBytes);
}

TEST(TablesCompile, WritesPadRawTailAndExactBitPatterns) {
  // A chain header with unused bytes that are not blank.
  EXPECT_EQ(Compiled(Table::kTree, "1 chain 3 pad \"AB\"\n"),
            (std::vector<uint8_t>{3, 0, 0, 0, 'A', 'B', ' ', ' '}));
  // A form record with its six unused bytes given in full.
  std::vector<uint8_t> form = Compiled(Table::kTable21, "1 form 0 S * pad \"\\x00\\x01\\x02xyz\"\n");
  // The first four bytes are the factor as a 4-byte real. The eight after it are the class, the
  // flag and the six pad bytes.
  EXPECT_EQ(std::vector<uint8_t>(form.begin() + 4, form.end()),
            (std::vector<uint8_t>{'S', '*', 0, 1, 2, 'x', 'y', 'z'}));
  // raw and tail keep their trailing blanks; a name keeps escaped bytes.
  EXPECT_EQ(Compiled(Table::kNucs, "1 raw \"AB    C \"\n2 \"A\\x00\\\"\\\\\"\ntail \"xy \"\n"),
            (std::vector<uint8_t>{'A', 'B', ' ', ' ', ' ', ' ', 'C', ' ',
                                  'A', 0, '"', '\\', ' ', ' ', ' ', ' ', 'x', 'y', ' '}));
  // bits: gives the pattern itself, a NaN payload included.
  std::vector<uint8_t> half = Compiled(Table::kHalfLife, "1 X bits:7FA00001\n2 Y -0\n");
  // A record is an 8-byte name and a 4-byte real, so the two values lie at 8 and at 12 + 8 = 20.
  // They are compared as integers because a NaN equals nothing, itself included, and -0 equals 0
  // as a float.
  EXPECT_EQ(static_cast<uint32_t>(GetInt32(half, 8)), 0x7FA00001u);
  EXPECT_EQ(static_cast<uint32_t>(GetInt32(half, 20)), 0x80000000u);
  // A quoted "raw" is a name, not a raw record.
  EXPECT_EQ(Compiled(Table::kNucs, "1 \"raw\"\n"), (std::vector<uint8_t>{'r', 'a', 'w', ' ', ' ', ' ', ' ', ' '}));
  // Every unused byte without pad is a blank; the note is blank-padded.
  std::vector<uint8_t> l4 = Compiled(Table::kTableL4, FixtureSource("TABLEL4"));
  // 39 parameters of 4 bytes make a record of 156 bytes. This must hold before the next check,
  // which forms iterators into the second record.
  ASSERT_EQ(l4.size(), 3u * 156);
  // After the 4-byte flag the second record has 80 bytes of note and 72 unused bytes, 152 in all.
  EXPECT_EQ(std::string(l4.begin() + 156 + 4, l4.begin() + 2 * 156), std::string(152, ' '));
  // A source without records is an empty file, for every table.
  EXPECT_TRUE(Compiled(Table::kTableL4, "# nothing\n").empty());
  EXPECT_TRUE(Compiled(Table::kNucs, "").empty());
}

TEST(TablesCompile, ReportsSyntaxAndRangeErrorsWithFileAndLine) {
  struct Case {
    Table table;
    std::string text;
    std::string error;  // the message expected among the errors
  };
  // One character more than the 80 the note can hold.
  const std::string longNote = "note \"" + std::string(81, 'N') + "\"";
  // Many values sit just past a limit. 2147483648 is 2^31, one above the largest signed 32-bit
  // integer; 1E39 exceeds the single-precision maximum of about 3.4E38; 1E-46 is less than half
  // the smallest denormal, about 1.4E-45, and so would round to 0.
  const Case cases[] = {
      // Record numbers.
      {Table::kNucs, "1 H-3\n3 C-14\n", "NUCS.tbl:2: record number 3 out of sequence (expected 2)"},
      {Table::kNucs, "1 H-3\n\n1 C-14\n", "NUCS.tbl:3: record number 1 out of sequence (expected 2)"},
      {Table::kNucs, "0 H-3\n", "NUCS.tbl:1: record number 0 out of sequence (expected 1)"},
      {Table::kNucs, "H-3\n", "NUCS.tbl:1: a record line starts with its record number, not H-3"},
      {Table::kNucs, "1\n", "NUCS.tbl:1: record 1 has no fields"},
      // Texts.
      {Table::kNucs, "1 CS-137XYZ\n",
       "NUCS.tbl:1: text CS-137XYZ is 9 characters, longer than the 8 of the name"},
      {Table::kTableB2, "1 CSX 1 1 1 1\n",
       "TABLEB2.tbl:1: text CSX is 3 characters, longer than the 2 of the element symbol"},
      {Table::kTable21, "1 form 1 FF *\n",
       "TABLE21.tbl:1: text FF is 2 characters, longer than the 1 of the class"},
      {Table::kTableL4, ParameterSourceWith("note", longNote),
       "TABLEL4.tbl:44: text \"" + std::string(81, 'N') +
           "\" is 81 characters, longer than the 80 of the note"},
      {Table::kTree, "1 chain 1 pad ABCDE\n",
       "TREE.tbl:1: text ABCDE is 5 characters, longer than the 4 of the unused bytes"},
      {Table::kNucs, "1 \"H-3\n", "NUCS.tbl:1: quoted text not closed"},
      // Numbers.
      {Table::kTable2, "1 CS-137 1.2.3\n",
       "TABLE2.tbl:1: bad real 1.2.3 for the whole-body factor: not a number"},
      {Table::kTable2, "1 CS-137 \"1.0\"\n",
       "TABLE2.tbl:1: bad real \"1.0\" for the whole-body factor: a quoted text is not a number"},
      {Table::kXmptPos, "1 I-131 4 4 1E39\n",
       "XMPTPOS.tbl:1: bad real 1E39 for the solid limit: out of the single-precision range"},
      {Table::kXmptCon, "1 I-131 1E-46\n",
       "XMPTCON.tbl:1: bad real 1E-46 for the concentration limit: too small for single "
       "precision (it would be read as 0)"},
      {Table::kIndx, "1 H-3 1 1 1 1 0 1 1 1 1 1 1 1 1 1 1 2147483648\n",
       "INDX.tbl:1: bad integer 2147483648 for the index number 16 (decimal digits with an "
       "optional sign, 32-bit range)"},
      {Table::kTable21, "1 forms CO-60 3.0\n",
       "TABLE21.tbl:1: bad integer 3.0 for the form count (decimal digits with an optional sign, "
       "32-bit range)"},
      {Table::kTableL4, ParameterSourceWith("modified", "modified yes"),
       "TABLEL4.tbl:43: bad integer yes for the tables-modified flag (decimal digits with an "
       "optional sign, 32-bit range)"},
      // Line shapes.
      {Table::kIndx, "1 H-3 1 1 1\n", "INDX.tbl:1: too few fields: the line is 'NAME i1 ... i16'"},
      {Table::kTable2, "1 H-3 1 2\n",
       "TABLE2.tbl:1: unexpected 2 after the last field (the line is 'NAME value')"},
      {Table::kTable21, "1 chain 1\n",
       "TABLE21.tbl:1: expected forms, form or raw after the record number, not chain"},
      {Table::kTree, "1 member H-3 pad \"x\"\n",
       "TREE.tbl:1: this record has no unused bytes, so it takes no pad"},
      {Table::kNucs, "1 raw \"ABC\"\n", "NUCS.tbl:1: a raw record holds exactly 8 bytes, not 3"},
      {Table::kNucs, "tail \"ABCDEFGH\"\n",
       "NUCS.tbl:1: a tail holds 1 to 7 bytes, not 8 (a whole record is a record line)"},
      {Table::kNucs, "1 H-3\ntail \"A\"\n2 C-14\n", "NUCS.tbl:3: nothing may follow the tail line"},
      // TABLEL4.
      {Table::kTableL4, ParameterSourceWith("param VDEPN", "param VDEPI 864 864"),
       "TABLEL4.tbl:6: parameter 3 is VDEPN, not VDEPI"},
      {Table::kTableL4, ParameterSourceWith("param RAINRT", ""),
       "TABLEL4.tbl:42: modified comes after all 39 param lines (next is RAINRT)"},
      {Table::kTableL4, ParameterSourceWith("note", ""),
       "TABLEL4.tbl:43: the file ends before the note line"},
      {Table::kTableL4, ParameterSourceWith("param DEPTIM", "raw \"x\""),
       "TABLEL4.tbl:5: raw records follow the note line"},
      {Table::kTableL4, "raw \"" + std::string(156, 'r') + "\"\nparam RMCONR 1 1\n",
       "TABLEL4.tbl:2: this source holds raw records only (its first line is raw), so no param "
       "line"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes;
    std::vector<std::string> errors;
    EXPECT_FALSE(CompileSource(c.table, c.text, &bytes, &errors)) << c.error;
    // The whole message must match, but it may stand anywhere in the list, because one bad line
    // can cause further errors after it.
    EXPECT_NE(std::find(errors.begin(), errors.end(), c.error), errors.end())
        << "expected: " << c.error << "\ngot: " << (errors.empty() ? "(none)" : errors.front());
  }
}

TEST(TablesCompile, ReportsEveryBadLineOfAFile) {
  std::vector<uint8_t> bytes;
  std::vector<std::string> errors;
  EXPECT_FALSE(CompileSource(Table::kTable2, "1 A 1\n2 B x\n3 C 3\n4 D 1E99\n5 E 5\n", &bytes,
                             &errors));
  // Exactly two errors also means that a bad record still counts in the numbering: records 3 and 5
  // are not reported as out of sequence.
  ASSERT_EQ(errors.size(), 2u);
  // rfind with position 0 tests for a prefix, which leaves the rest of the message open.
  EXPECT_EQ(errors[0].rfind("TABLE2.tbl:2: bad real x", 0), 0u) << errors[0];
  EXPECT_EQ(errors[1].rfind("TABLE2.tbl:4: bad real 1E99", 0), 0u) << errors[1];
}

TEST(TablesCompile, NeedsAllFifteenSources) {
  TempDir src;
  CopyFixtureSources(src.path());
  fs::remove(src.path() / "TREE.tbl");
  TableSet set;
  std::vector<std::string> errors;
  EXPECT_FALSE(CompileSources(src.path().string(), &set, &errors));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "TREE.tbl: missing from " + src.path().string() +
                           " (all fifteen sources are needed)");
}

TEST(TablesCompile, FailedBuildLeavesNoTableSetBehind) {
  TempDir src;
  CopyFixtureSources(src.path());
  // Only this source is broken, by a gap in its record numbers; the other fourteen still compile.
  WriteFileText(src.path() / "NUCS.tbl", "1 H-3\n3 C-14\n");

  // Into a new folder: nothing is written.
  TempDir work;
  const std::string fresh = work / "fresh";
  std::vector<std::string> errors;
  EXPECT_FALSE(BuildTables(src.path().string(), fresh, &errors));
  // The folder may be absent or empty. The exists test comes first because is_empty throws for a
  // path that does not exist.
  EXPECT_FALSE(fs::exists(fresh) && !fs::is_empty(fresh));

  // Over an earlier good set: the earlier files stay as they were, and no
  // temporary file is left.
  const std::string built = work / "built";
  errors.clear();
  ASSERT_TRUE(BuildTables(TALVEN_FIXTURE_TABLE_SOURCES, built, &errors));
  // Taken after the good build, from the very table whose source is broken in the next one.
  const std::string before = ReadFileText(fs::path(built) / "NUCS.DAT");
  EXPECT_FALSE(BuildTables(src.path().string(), built, &errors));
  EXPECT_EQ(ReadFileText(fs::path(built) / "NUCS.DAT"), before);
  int files = 0;
  // The extension check catches leftover temporary files, and the count catches a table that was
  // removed.
  for (const auto& entry : fs::directory_iterator(built)) {
    EXPECT_EQ(entry.path().extension(), ".DAT") << entry.path();
    ++files;
  }
  EXPECT_EQ(files, kTableCount);
}

TEST(TablesCompile, BuildIsByteIdenticalRunToRun) {
  TempDir work;
  std::vector<std::string> errors;
  ASSERT_TRUE(BuildTables(TALVEN_FIXTURE_TABLE_SOURCES, work / "a", &errors));
  ASSERT_TRUE(BuildTables(TALVEN_FIXTURE_TABLE_SOURCES, work / "b", &errors));
  for (const TableInfo& info : AllTables()) {
    const std::string a = ReadFileText(work.path() / "a" / info.fileName);
    // Without this, two empty files would pass as identical.
    EXPECT_FALSE(a.empty()) << info.fileName;
    EXPECT_EQ(a, ReadFileText(work.path() / "b" / info.fileName)) << info.fileName;
    // The project's own build of the fixture gives the same bytes.
    EXPECT_EQ(a, ReadFileText(fs::path(TALVEN_FIXTURE_TABLES) / info.fileName)) << info.fileName;
  }
}

}  // namespace
}  // namespace talven
