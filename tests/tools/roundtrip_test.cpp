// Round trips: a binary table set written as sources and built again gives
// back the same bytes, whatever the set holds.
#include <filesystem>
#include <random>

#include <gtest/gtest.h>

#include "tests/tools/tables_test_util.h"
#include "tools/tables/compile.h"
#include "tools/tables/dump.h"

namespace talven {
namespace {

namespace fs = std::filesystem;

// Writes the set as sources and compiles them again; expects no error and
// the same bytes in every file.
void ExpectSourcesGiveBackTheSet(const TableSet& set, const std::string& what) {
  for (const TableInfo& info : AllTables()) {
    const std::string text = WriteSource(set, info.table);
    std::vector<uint8_t> bytes;
    std::vector<std::string> errors;
    EXPECT_TRUE(CompileSource(info.table, text, &bytes, &errors))
        << what << ": " << info.fileName << ": " << (errors.empty() ? "" : errors.front())
        << "\n" << text;
    EXPECT_EQ(bytes, BytesOf(set, info.table)) << what << ": " << info.fileName << "\n" << text;
  }
}

void AppendText(TableSet* set, Table table, std::string_view text) {
  BytesOf(set, table).insert(BytesOf(set, table).end(), text.begin(), text.end());
}

void PutRecordText(TableSet* set, Table table, int64_t n, size_t offset, std::string_view text) {
  std::vector<uint8_t>& bytes = BytesOf(set, table);
  std::copy(text.begin(), text.end(), bytes.begin() + (n - 1) * InfoOf(table).recordLength + offset);
}

TEST(TablesRoundTrip, FixtureBuildDumpBuildIsByteForByte) {
  TempDir work;
  std::string err;
  ASSERT_TRUE(DumpTables(TALVEN_FIXTURE_TABLES, work / "src", &err)) << err;
  std::vector<std::string> errors;
  ASSERT_TRUE(BuildTables(work / "src", work / "out", &errors)) << errors.front();
  for (const TableInfo& info : AllTables()) {
    EXPECT_EQ(ReadFileText(work.path() / "out" / info.fileName),
              ReadFileText(fs::path(TALVEN_FIXTURE_TABLES) / info.fileName))
        << info.fileName;
  }
  // The fixture is all reachable, with blank unused bytes: no raw, pad or tail.
  for (const TableInfo& info : AllTables()) {
    const std::string text = ReadFileText(work.path() / "src" / (std::string(info.stem) + ".tbl"));
    EXPECT_EQ(text.find(" raw "), std::string::npos) << info.stem;
    EXPECT_EQ(text.find(" pad "), std::string::npos) << info.stem;
    EXPECT_EQ(text.find("tail "), std::string::npos) << info.stem;
    EXPECT_EQ(text.rfind("# " + std::string(info.fileName) + ": ", 0), 0u) << info.stem;
  }
  // Each chain header names its first member.
  const std::string tree = ReadFileText(work.path() / "src" / "TREE.tbl");
  EXPECT_NE(tree.find("28 chain 2  # I-131\n29 member I-131\n30 member XE-131M\n"),
            std::string::npos)
      << tree;
}

TEST(TablesRoundTrip, KeepsUnusedBytesPartialRecordsAndUnreachableRecords) {
  TableSet set = LoadFixtureTables();
  // Bytes after the last whole record.
  AppendText(&set, Table::kNucs, "ZZZ");
  AppendText(&set, Table::kTableB2, std::string(17, 'b'));
  // Unused bytes that are not blank: a form record, a chain header, the
  // TABLEL4 flag record; a note with bytes outside ASCII.
  PutRecordText(&set, Table::kTable21, 10, 6, std::string("\x01junk!", 6));
  PutRecordText(&set, Table::kTree, 37, 4, "ABCD");
  PutRecordText(&set, Table::kTableL4, 2, 84, "left over");
  PutRecordText(&set, Table::kTableL4, 2, 4, std::string("NOTE\0\xFF", 6));
  AppendText(&set, Table::kTableL4, std::string(156, 'x') + "tail ");
  // Records that no index number reaches, at the end of TABLE21 and TREE.
  AppendText(&set, Table::kTable21, std::string("\x00\x01\x02\x03", 4) + " unreached record\x7F  ");
  AppendText(&set, Table::kTree, std::string("ORPHAN  \x05\x00\x00\x00    ", 16));
  // A form header whose count runs past the end of the file: contradictory.
  PutRecordInt(&set, Table::kTable21, IndexNumberOf(set, "IN-111", 9), 8, 1000);
  // A chain header pointing into another chain's members: TH-234's own
  // chain is then reached by nobody.
  SetIndexNumber(&set, "TH-234", 13, IndexNumberOf(set, "U-238", 13) + 1);
  // Numbers that only their bit pattern describes, and awkward names.
  PutRecordInt(&set, Table::kXmptPos, 1, 8, 0x7FA00001);
  PutRecordInt(&set, Table::kXmptPos, 1, 12, static_cast<int32_t>(0x80000000u));
  PutRecordInt(&set, Table::kXmptPos, 1, 16, 1);
  PutRecordText(&set, Table::kTable2, 1, 0, "raw     ");
  PutRecordText(&set, Table::kTable2, 2, 0, "a \"b\"\\\xFF ");

  ExpectSourcesGiveBackTheSet(set, "odd set");

  // The same through the files and the two commands' functions.
  TempDir work;
  std::string err;
  ASSERT_TRUE(SaveTableSet(set, work / "odd", &err)) << err;
  ASSERT_TRUE(DumpTables(work / "odd", work / "src", &err)) << err;
  std::vector<std::string> errors;
  ASSERT_TRUE(BuildTables(work / "src", work / "out", &errors)) << errors.front();
  for (const TableInfo& info : AllTables()) {
    EXPECT_EQ(ReadFileText(work.path() / "out" / info.fileName),
              ReadFileText(work.path() / "odd" / info.fileName))
        << info.fileName;
  }

  // The dump says where it had to fall back on raw, pad and tail.
  auto source = [&](std::string_view stem) {
    return ReadFileText(work.path() / "src" / (std::string(stem) + ".tbl"));
  };
  EXPECT_NE(source("NUCS").find("tail \"ZZZ\""), std::string::npos);
  EXPECT_NE(source("TABLE21").find("pad \"\\x01junk!\""), std::string::npos);
  EXPECT_NE(source("TABLE21").find("25 raw "), std::string::npos);
  EXPECT_NE(source("TABLE21").find("# header of IN-111, but its count of 1000 does not fit"),
            std::string::npos);
  EXPECT_NE(source("TABLE21").find("52 raw "), std::string::npos);
  EXPECT_NE(source("TABLE21").find("# not reached from INDX"), std::string::npos);
  EXPECT_NE(source("TREE").find("37 chain 2 pad \"ABCD\""), std::string::npos);
  EXPECT_NE(source("TREE").find("49 raw "), std::string::npos);
  EXPECT_NE(source("TREE").find("60 raw \"ORPHAN  \""), std::string::npos);
  EXPECT_NE(source("TREE").find("61 raw \"\\x05\\x00\\x00\\x00    \""), std::string::npos);
  EXPECT_NE(source("TABLEL4").find("pad \"left over\""), std::string::npos);
  EXPECT_NE(source("TABLEL4").find("# record 4"), std::string::npos);
  EXPECT_NE(source("TABLEL4").find("tail \"tail \""), std::string::npos);
  EXPECT_NE(source("TABLE2").find("1 \"raw\""), std::string::npos);
  EXPECT_NE(source("XMPTPOS").find("bits:7FA00001"), std::string::npos);
}

TEST(TablesRoundTrip, ShortAndEmptyFiles) {
  const std::vector<uint8_t> l4 = BytesOf(LoadFixtureTables(), Table::kTableL4);
  // A TABLEL4 of fewer than three records has to be written raw.
  for (size_t length : {size_t{0}, size_t{5}, size_t{156}, size_t{2 * 156}, size_t{2 * 156 + 7},
                        size_t{3 * 156}, size_t{3 * 156 + 155}}) {
    TableSet set = LoadFixtureTables();
    std::vector<uint8_t> bytes(l4.begin(), l4.begin() + std::min(length, l4.size()));
    bytes.resize(length, 'q');
    BytesOf(&set, Table::kTableL4) = bytes;
    ExpectSourcesGiveBackTheSet(set, "TABLEL4 of " + std::to_string(length) + " bytes");
  }
  TableSet empty;
  for (bool& present : empty.present) present = true;
  ExpectSourcesGiveBackTheSet(empty, "empty files");
}

// Sets of random bytes, with the counts and index numbers steered so that
// headers, forms and chains are found, overlap and run off the end.
TEST(TablesRoundTrip, RandomTableSets) {
  for (unsigned seed = 1; seed <= 60; ++seed) {
    std::mt19937 rng(seed);
    auto below = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    TableSet set;
    for (const TableInfo& info : AllTables()) {
      const int length = info.recordLength;
      std::vector<uint8_t>& bytes = BytesOf(&set, info.table);
      const int records = below(14);
      bytes.resize(records * length + (below(3) == 0 ? below(length) : 0));
      for (uint8_t& b : bytes) {
        const int kind = below(4);
        b = kind == 0 ? ' ' : kind == 1 ? static_cast<uint8_t>('A' + below(26))
                                        : static_cast<uint8_t>(rng());
      }
      set.present[static_cast<size_t>(info.table)] = true;
    }
    // Names, an END, and index numbers 9 and 13 that land on records.
    const int64_t names = RecordCount(set, Table::kNucs);
    for (int64_t j = 1; j <= names; ++j) {
      const char* choices[] = {"END     ", "CS-137  ", "I-131   ", "cs-137  "};
      if (below(2) == 0) PutRecordText(&set, Table::kNucs, j, 0, choices[below(4)]);
    }
    for (int64_t j = 1; j <= RecordCount(set, Table::kIndx); ++j) {
      PutRecordInt(&set, Table::kIndx, j, 8 + 4 * 8, below(16) - 1);
      PutRecordInt(&set, Table::kIndx, j, 8 + 4 * 12, below(16) - 1);
    }
    for (int64_t r = 1; r <= RecordCount(set, Table::kTable21); ++r) {
      if (below(2) == 0) PutRecordInt(&set, Table::kTable21, r, 8, below(6) - 1);
    }
    for (int64_t r = 1; r <= RecordCount(set, Table::kTree); ++r) {
      if (below(2) == 0) PutRecordInt(&set, Table::kTree, r, 0, below(6) - 1);
    }
    ExpectSourcesGiveBackTheSet(set, "seed " + std::to_string(seed));
    if (HasFailure()) return;
  }
}

TEST(TablesRoundTrip, DumpNeedsAllFifteenFiles) {
  TempDir work;
  std::string err;
  ASSERT_TRUE(SaveTableSet(LoadFixtureTables(), work / "set", &err)) << err;
  fs::remove(work.path() / "set" / "HALFLIFE.DAT");
  EXPECT_FALSE(DumpTables(work / "set", work / "src", &err));
  EXPECT_EQ(err, (work / "set") + ": HALFLIFE.DAT is missing (dump needs all fifteen files)");
  EXPECT_FALSE(fs::exists(work.path() / "src"));
}

}  // namespace
}  // namespace talven
