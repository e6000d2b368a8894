/*
 * Damages the fixture tables in memory and checks that CheckTableSet names the problems that
 * follow. Each damage case loads the fixture anew, so no edit reaches the next, and changes record
 * bytes, mostly through helpers that find a record by nuclide name and index number. The expected
 * messages hold record numbers, names and file sizes of the fixture, so they must change along
 * with it. The last tests take a damaged source through BuildTables and try the lookups for
 * chains, half-lives and listed names.
 */
#include "tools/tables/table_check.h"

#include <functional>

#include <gtest/gtest.h>

#include "tests/tools/tables_test_util.h"
#include "tools/tables/compile.h"

namespace talven {
namespace {

std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& l : lines) all += l + "\n";
  return all;
}

// Appends a name to NUCS.DAT and an INDX.DAT record for it whose index
// numbers are all 0 (allowed, index number 1 being 0).
void AppendUnavailableName(TableSet* set, const std::string& name) {
  // Name n of the list belongs to INDX.DAT record n, so both files must hold equally many records
  // before this call.
  EncodeNameRecord({name}, &BytesOf(set, Table::kNucs));
  EncodeIndexRecord({name, {}}, &BytesOf(set, Table::kIndx));
}

// Replaces the NUCS.DAT list by the fixture's names, then `fillers`
// unavailable names, then END when `withEnd`.
void MakeLongNameList(TableSet* set, int fillers, bool withEnd) {
  // Read first: the names come from the bytes that the next line clears.
  const NameList list = ReadNameList(*set);
  BytesOf(set, Table::kNucs).clear();
  // An index record has 72 bytes, 8 for the name and 16 numbers of 4. One record per listed name
  // is kept, so the fillers' records line up with their names.
  BytesOf(set, Table::kIndx).resize(list.names.size() * 72);
  for (const std::string& name : list.names) EncodeNameRecord({name}, &BytesOf(set, Table::kNucs));
  for (int i = 0; i < fillers; ++i) AppendUnavailableName(set, "X-" + std::to_string(i));
  if (withEnd) EncodeNameRecord({"END"}, &BytesOf(set, Table::kNucs));
}

TEST(TablesCheck, FixtureSetsPass) {
  for (const char* dir : {TALVEN_FIXTURE_TABLES, TALVEN_FIXTURE_TABLES_MODIFIED}) {
    TableSet set;
    std::string err;
    ASSERT_TRUE(LoadTableSet(dir, &set, &err)) << err;
    std::vector<std::string> problems;
    EXPECT_TRUE(CheckTableSet(set, &problems)) << dir << "\n" << Joined(problems);
  }
}

TEST(TablesCheck, NineHundredNinetyNineNamesAndEndPass) {
  TableSet set = LoadFixtureTables();
  // With the fixture's 24 names this adds 1000 - 1 - 24 = 975 fillers: 999 names, and END in
  // record 1000, the last place where it is accepted.
  MakeLongNameList(&set, kMaxNames - 1 - static_cast<int>(ReadNameList(set).names.size()), true);
  ASSERT_EQ(RecordCount(set, Table::kNucs), kMaxNames);
  std::vector<std::string> problems;
  EXPECT_TRUE(CheckTableSet(set, &problems)) << Joined(problems);
}

TEST(TablesCheck, RejectsEachKindOfDamage) {
  struct Case {
    const char* what;
    std::function<void(TableSet*)> damage;
    std::vector<std::string> problems;  // exactly these, in this order
  };
  // In the two long-list cases 24 names and 1000 - 24 = 976 fillers take up the first 1000
  // records, so an END after them is record 1001 and counts as absent.
  const Case cases[] = {
      {"index number beyond its file",
       [](TableSet* s) { SetIndexNumber(s, "CS-137", 13, 999); },
       {"INDX.DAT record 17 (CS-137): index number 13 = 999 is outside TREE.DAT (records 1 to 59)"}},
      {"negative index number",
       [](TableSet* s) { SetIndexNumber(s, "CO-60", 3, -2); },
       {"INDX.DAT record 5 (CO-60): index number 3 = -2 is outside TABLE2.DAT (records 1 to 15)"}},
      {"index number 0 where a record is needed",
       [](TableSet* s) { SetIndexNumber(s, "CS-137", 16, 0); },
       {"INDX.DAT record 17 (CS-137): index number 16 is 0, but it must name a record of "
        "HALFLIFE.DAT (only 3, 4, 7, 14 and 15 may be 0 unless index number 1 is 0)"}},
      {"no INDX record for a listed name",
       [](TableSet* s) { BytesOf(s, Table::kIndx).resize(23 * 72); },
       {"INDX.DAT: no record 24 for PU-239 (name 24 of the list; the file has 23 records)"}},
      {"chain member not on the name list",
       [](TableSet* s) {
         // A chain is a header record followed by its members, each 8 bytes. The header of I-131
         // is record 28, so member 2 is record 30 and starts at byte (28 + 1) * 8 = 232.
         PutText(&BytesOf(s, Table::kTree), (IndexNumberOf(*s, "I-131", 13) + 1) * 8, 8, "XE-999");
       },
       {"TREE.DAT record 30 (member 2 of the chain of I-131): 'XE-999' is not on the name list"}},
      {"chain member 1 is not the nuclide",
       [](TableSet* s) {
         // Overwrites member 1, the record right after header 37. BA-137M is then both members, so
         // one edit breaks two rules, and the equal half-lives are reported before the wrong first
         // member.
         PutText(&BytesOf(s, Table::kTree), IndexNumberOf(*s, "CS-137", 13) * 8, 8, "BA-137M");
       },
       {"TREE.DAT record 37 (chain of CS-137): members 1 (BA-137M) and 2 (BA-137M) have the "
        "same half-life, 4.855e-06 years, so equal decay constants",
        "TREE.DAT record 38 (member 1 of the chain of CS-137): 'BA-137M' is not the nuclide "
        "itself"}},
      {"chain of 20 members",
       [](TableSet* s) {
         std::vector<uint8_t>& tree = BytesOf(s, Table::kTree);
         // Taken before anything is appended: 59 records give the new header the number 60.
         const int32_t header = static_cast<int32_t>(tree.size() / 8 + 1);
         EncodeChainHeaderRecord({20}, &tree);
         // Writes the 20 members in full, so the chain does not also run past the end of the file.
         // The repeated H-3 is expected to draw no message of its own, only the count does.
         for (int k = 0; k < 20; ++k) EncodeChainMemberRecord({k == 0 ? "CO-60" : "H-3"}, &tree);
         SetIndexNumber(s, "CO-60", 13, header);
       },
       {"TREE.DAT record 60 (chain of CO-60): 20 members (1 to 19 allowed)"}},
      {"chain of 0 members",
       [](TableSet* s) { PutRecordInt(s, Table::kTree, IndexNumberOf(*s, "CO-60", 13), 0, 0); },
       {"TREE.DAT record 9 (chain of CO-60): 0 members (1 to 19 allowed)"}},
      {"chain running past the end of the file",
       [](TableSet* s) { PutRecordInt(s, Table::kTree, IndexNumberOf(*s, "PU-239", 13), 0, 2); },
       {"TREE.DAT record 58 (chain of PU-239): its 2 members (records 59 to 60) run past the end "
        "of the file (59 records)"}},
      {"two equal decay constants in a chain",
       [](TableSet* s) {
         // Gives XE-131M the half-life of I-131, the chain's first member; the real sits at byte 8
         // of the record.
         PutRecordReal(s, Table::kHalfLife, IndexNumberOf(*s, "XE-131M", 16), 8, 2.196e-2f);
       },
       {"TREE.DAT record 28 (chain of I-131): members 1 (I-131) and 2 (XE-131M) have the same "
        "half-life, 0.02196 years, so equal decay constants"}},
      {"form header with 0 forms",
       [](TableSet* s) { PutRecordInt(s, Table::kTable21, IndexNumberOf(*s, "CO-60", 9), 8, 0); },
       {"TABLE21.DAT record 9 (form header of CO-60): 0 forms (at least 1 needed)"}},
      {"forms running past the end of the file",
       [](TableSet* s) { PutRecordInt(s, Table::kTable21, IndexNumberOf(*s, "PU-239", 9), 8, 3); },
       {"TABLE21.DAT record 50 (form header of PU-239): its 3 forms (records 51 to 53) run past "
        "the end of the file (51 records)"}},
      {"two default forms",
       [](TableSet* s) {
         // The form header of CO-60 is record 9, so its second form is record 11 and starts at
         // byte (9 + 2 - 1) * 12 = 120; the flag is at byte 5. Record 10 already has the *.
         BytesOf(s, Table::kTable21)[(IndexNumberOf(*s, "CO-60", 9) + 2 - 1) * 12 + 5] = '*';
       },
       {"TABLE21.DAT record 9 (form header of CO-60): 2 default forms (flag * on records 10, "
        "11); at most one may be the default"}},
      {"1000 names without END",
       [](TableSet* s) { MakeLongNameList(s, kMaxNames - 24, false); },
       {"NUCS.DAT: no END record within the first 1000 records (the file has 1000); the list "
        "holds at most 999 names followed by END"}},
      {"END only after the first 1000 records",
       [](TableSet* s) { MakeLongNameList(s, kMaxNames - 24, true); },
       {"NUCS.DAT: no END record within the first 1000 records (the file has 1001); the list "
        "holds at most 999 names followed by END"}},
      {"TABLEL4 with 2 records",
       [](TableSet* s) { BytesOf(s, Table::kTableL4).resize(2 * 156); },
       {"TABLEL4.DAT: 2 records (exactly 3 needed: current values, flag and note, delivered "
        "values)"}},
      {"a file whose length is not a whole number of records",
       [](TableSet* s) { BytesOf(s, Table::kTable22).resize(24 * 12 + 5, ' '); },
       {"TABLE22.DAT: 293 bytes is not a whole number of 12-byte records (24 records and 5 "
        "bytes more)"}},
      {"a missing file",
       [](TableSet* s) {
         // Presence is kept apart from the bytes, so both are changed. One line is expected: the
         // index numbers that point into TREE.DAT add none while it is missing.
         BytesOf(s, Table::kTree).clear();
         s->present[static_cast<size_t>(Table::kTree)] = false;
       },
       {"TREE.DAT: missing"}},
      {"a record number off by one",
       [](TableSet* s) { SetIndexNumber(s, "CS-137", 11, IndexNumberOf(*s, "CS-137", 11) + 1); },
       {"TABLEC5.DAT record 18 (index number 11 of CS-137) holds the name 'BA-137M'"}},
      {"a transfer factor record of another element",
       [](TableSet* s) { SetIndexNumber(s, "CS-137", 8, IndexNumberOf(*s, "CO-60", 8)); },
       {"TABLEB2.DAT record 5 (index number 8 of CS-137) is for the element 'CO', not CS"}},
  };
  for (const Case& c : cases) {
    TableSet set = LoadFixtureTables();
    c.damage(&set);
    std::vector<std::string> problems;
    EXPECT_FALSE(CheckTableSet(set, &problems)) << c.what;
    // Compares the whole list, so an extra message or a different order fails as well.
    EXPECT_EQ(problems, c.problems) << c.what << "\ngot:\n" << Joined(problems);
  }
}

TEST(TablesCheck, ReportsEveryViolationNotJustTheFirst) {
  TableSet set = LoadFixtureTables();
  SetIndexNumber(&set, "CS-137", 13, 999);
  PutRecordInt(&set, Table::kTable21, IndexNumberOf(set, "CO-60", 9), 8, 0);
  BytesOf(&set, Table::kTableL4).resize(2 * 156);
  BytesOf(&set, Table::kXmptCon).clear();
  set.present[static_cast<size_t>(Table::kXmptCon)] = false;
  std::vector<std::string> problems;
  EXPECT_FALSE(CheckTableSet(set, &problems));
  EXPECT_EQ(problems.size(), 4u) << Joined(problems);
  for (std::string_view part : {"XMPTCON.DAT: missing", "index number 13 = 999",
                                "(form header of CO-60): 0 forms", "TABLEL4.DAT: 2 records"}) {
    EXPECT_NE(Joined(problems).find(part), std::string::npos) << part << "\n" << Joined(problems);
  }
}

TEST(TablesCheck, DamagedSourcesBuildButFailTheCheck) {
  // Build accepts what is well formed; the check finds what the program
  // would trip over.
  TempDir work;
  CopyFixtureSources(work.path());
  std::string tree = ReadFileText(work.path() / "TREE.tbl");
  const std::string from = "28 chain 2";
  // Without the text in the source, replace would be called with npos and throw.
  ASSERT_NE(tree.find(from), std::string::npos);
  tree.replace(tree.find(from), from.size(), "28 chain 0");
  WriteFileText(work.path() / "TREE.tbl", tree);
  std::vector<std::string> errors;
  // Only the count changes: the two member lines stay, so the record numbers still run in sequence
  // and the build has nothing to object to.
  ASSERT_TRUE(BuildTables(work.path().string(), work / "out", &errors)) << Joined(errors);
  TableSet set;
  std::string err;
  ASSERT_TRUE(LoadTableSet(work / "out", &set, &err)) << err;
  std::vector<std::string> problems;
  EXPECT_FALSE(CheckTableSet(set, &problems));
  EXPECT_EQ(problems,
            std::vector<std::string>{"TREE.DAT record 28 (chain of I-131): 0 members (1 to 19 allowed)"});
}

TEST(TablesCheck, HelpersForFurtherChecks) {
  const TableSet set = LoadFixtureTables();
  std::vector<std::string> members;
  ASSERT_TRUE(ReadChain(set, IndexNumberOf(set, "U-238", 13), &members));
  // Names come back as stored, padded with blanks to 8 bytes.
  EXPECT_EQ(members, (std::vector<std::string>{"U-238   ", "TH-234  ", "PA-234M ", "U-234   "}));
  // Records count from 1, so 0 names no record. The failed read must also empty the members left
  // by the call before.
  EXPECT_FALSE(ReadChain(set, 0, &members));
  EXPECT_TRUE(members.empty());
  EXPECT_FALSE(ReadChain(set, RecordCount(set, Table::kTree) + 1, &members));
  float years = 0;
  ASSERT_TRUE(HalfLifeOf(set, ReadNameList(set), "cs-137", &years));
  EXPECT_FLOAT_EQ(years, 30.17f);
  EXPECT_FALSE(HalfLifeOf(set, ReadNameList(set), "XX-1", &years));
  const std::vector<ListedNuclide> listed = ListedNuclides(set);
  ASSERT_EQ(listed.size(), 24u);
  EXPECT_EQ(listed[4].name, "CO-60   ");
  EXPECT_TRUE(listed[4].hasIndex);
  // This 9 is a record number in TABLE21.DAT, the header that the damage cases above report for
  // CO-60.
  EXPECT_EQ(listed[4].index[kIdxFormHeader], 9);
}

}  // namespace
}  // namespace talven
