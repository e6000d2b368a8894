/*
 * Checks the two scratch files of a run byte by byte: nuclide records of 80 bytes and stack
 * records of 148. The first tests encode a record in memory; the later ones go through files in
 * the fixture's directory, where records are numbered from 1 and record r starts at byte (r - 1)
 * times the record size. In the nuclide file, record 1 counts the stacks, and each stack is a
 * header record with its own count followed by that many nuclide records. The last two tests
 * shorten a file and expect the reader to end the run with status 1 and a message in the report.
 * Writers go out of scope before a file is resized.
 */
#include "data/scratch_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "data/table_layouts.h"
#include "tests/harness/run_fixture.h"

namespace talven {
namespace {

using testing::ReadFile;

struct ScratchFixture : ::testing::Test, testing::RunFixture {
  ScratchFixture() : RunFixture({.date = {}}) {}
};

TEST_F(ScratchFixture, NuclideRecordBytes) {
  NuclideRecord n;
  n.name = PadName("CS-137");
  n.releaseRate = 1.0f;
  n.secondReal = -2.0f;
  // Distinct values let a byte offset identify its element. The name takes 8 bytes and the two
  // floats 4 each, so index[i] starts at byte 16 + 4i: index[8] = 9 is at byte 48 and index[15] =
  // 16 at byte 76, which ends the record at 80.
  for (int i = 0; i < 16; ++i) n.index[i] = i + 1;
  std::vector<uint8_t> bytes = EncodeNuclide(n);
  ASSERT_EQ(bytes.size(), 80u);
  // The name is stored at its full eight characters, padded with blanks and without a terminating
  // zero.
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 8), "CS-137  ");
  // 1.0f = 0x3f800000, little-endian
  EXPECT_EQ(bytes[8], 0x00);
  EXPECT_EQ(bytes[10], 0x80);
  EXPECT_EQ(bytes[11], 0x3f);
  EXPECT_EQ(bytes[15], 0xc0);  // -2.0f = 0xc0000000
  EXPECT_EQ(bytes[16], 1);
  EXPECT_EQ(bytes[48], 9);  // the form record number
  EXPECT_EQ(bytes[76], 16);
  NuclideRecord back = DecodeNuclide(bytes);
  EXPECT_EQ(back.name, n.name);
  EXPECT_EQ(back.index, n.index);
  EXPECT_EQ(back.secondReal, -2.0f);
}

TEST_F(ScratchFixture, StackRecordBytesAndDefaults) {
  // Only three fields are set, so the other values checked below are the record's defaults: -1 in
  // some fields, but 0 for the air density and the distances by direction.
  StackRecord s;
  s.directionDistance[15] = 150.0f;
  s.vegetableFarmDistance = 0.0f;
  s.vegetableFarmHome = 1;
  std::vector<uint8_t> bytes = EncodeStack(s);
  ASSERT_EQ(bytes.size(), 148u);
  EXPECT_EQ(GetFloat32(bytes, 0), -1.0f);     // building length
  EXPECT_EQ(GetInt32(bytes, 32), 1);          // vegetable farm home flag
  EXPECT_EQ(GetInt32(bytes, 36), -1);         // same-building flag
  EXPECT_EQ(GetFloat32(bytes, 40), 0.0f);     // air density
  // The sixteen direction distances are consecutive floats, so element 15 lies at 72 + 15 x 4 =
  // 132, and the next field starts at 136.
  EXPECT_EQ(GetFloat32(bytes, 72), 0.0f);     // first receptor distance by direction
  EXPECT_EQ(GetFloat32(bytes, 132), 150.0f);  // the sixteenth
  EXPECT_EQ(GetFloat32(bytes, 136), -1.0f);   // meat farm distance
  EXPECT_EQ(GetFloat32(bytes, 144), 0.0f);    // vegetable farm distance
  StackRecord back = DecodeStack(bytes);
  EXPECT_EQ(back.directionDistance[15], 150.0f);
  EXPECT_EQ(back.sameBuilding, -1);
}

TEST_F(ScratchFixture, RecordsOfTwoStacksByRecordNumber) {
  {
    NuclidesFile file(run);
    WriteCount(file, 1, 2);
    // Stack 1 has its header in record 2 and its nuclides in records 3 to 5, so the header of
    // stack 2 must be record 6.
    WriteCount(file, 2, 3);
    NuclideRecord n;
    for (int r = 3; r <= 5; ++r) {
      n.name = PadName("S1-" + std::to_string(r));
      WriteNuclide(file, r, n);
    }
    WriteCount(file, 6, 2);
    for (int r = 7; r <= 8; ++r) {
      n.name = PadName("S2-" + std::to_string(r));
      WriteNuclide(file, r, n);
    }
  }
  std::string bytes = ReadFile(dir.path() / kNuclidesFile);
  EXPECT_EQ(bytes.size(), 640u);
  // The length 4 is needed because the text holds zero bytes, at which a plain C string would end.
  // Record 6 starts at byte 5 x 80 = 400.
  EXPECT_EQ(bytes.substr(5 * 80, 4), std::string("\x02\0\0\0", 4));  // stack 2 header
  EXPECT_EQ(bytes.substr(7 * 80, 8), "S2-8    ");
  NuclidesFile file(run);
  // The listing has to step from header to header by the counts: 2 + 3 + 1 = 6. A wrong count in
  // one header would misplace the stacks after it.
  std::vector<StackNuclides> stacks = ListStackNuclides(file);
  ASSERT_EQ(stacks.size(), 2u);
  EXPECT_EQ(stacks[0].header, 2);
  EXPECT_EQ(stacks[0].count, 3);
  EXPECT_EQ(stacks[1].header, 6);
  EXPECT_EQ(stacks[1].count, 2);
  EXPECT_EQ(ReadNuclide(file, 8).name, "S2-8    ");
}

TEST_F(ScratchFixture, DefaultStacksAndDeletion) {
  WriteDefaultStacks(run, 3);
  // The stack file has no count record in front: three stacks give exactly three records, and
  // stack 2 is simply record 2.
  EXPECT_EQ(std::filesystem::file_size(dir.path() / kStacksFile), 3u * 148u);
  {
    StacksFile file(run);
    StackRecord s = ReadStack(file, 2);
    EXPECT_EQ(s.releaseHeight, -1.0f);
    EXPECT_EQ(s.meatFarmHome, -1);
  }
  { NuclidesFile file(run); }
  DeleteScratchFiles(run);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / kStacksFile));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / kNuclidesFile));
}

// A record that the file no longer holds in full (another run deleted the
// file, which this run then made again empty, or cut it) ends the run
// with a message naming the file and the record; it is never read as zeros,
// which used to turn a failing facility's doses into 0.
TEST(ScratchFileReads, ARecordCutShortEndsTheRun) {
  struct Case {
    const char* what;
    const char* file;
    size_t keep;  // bytes of the file left
    std::function<void(talven::Run&)> read;
    const char* message;
  } cases[] = {
      {"the stack count of an emptied file", kNuclidesFile, 0,
       [](talven::Run& run) {
         NuclidesFile file(run);
         // A count needs just the first 4 bytes of its record, so the message speaks of 4 bytes
         // and not of 80.
         ReadCount(file, 1);
       },
       "*** Scratch file _NUCLIDES.TMP is cut short: record 1 has 0 of its 4 bytes."},
      {"a header count beyond the end", kNuclidesFile, 160,
       [](talven::Run& run) {
         NuclidesFile file(run);
         // 160 bytes hold records 1 and 2 in full. Record 3 would start right at the end, so none
         // of its bytes are there.
         ReadCount(file, 3);
       },
       "*** Scratch file _NUCLIDES.TMP is cut short: record 3 has 0 of its 4 bytes."},
      {"a nuclide record cut inside", kNuclidesFile, 200,
       [](talven::Run& run) {
         NuclidesFile file(run);
         // Record 3 starts at byte 160, so a file of 200 bytes leaves it 200 - 160 = 40 bytes.
         ReadNuclide(file, 3);
       },
       "*** Scratch file _NUCLIDES.TMP is cut short: record 3 has 40 of its 80 bytes."},
      {"a nuclide record cut inside, read with its stack's block", kNuclidesFile, 200,
       [](talven::Run& run) {
         NuclidesFile file(run);
         const RecordBlock block = file.ReadBlock(3, 1);
         BlockNuclide(block, 3);
       },
       "*** Scratch file _NUCLIDES.TMP is cut short: record 3 has 40 of its 80 bytes."},
      {"a block beyond the end (a damaged count)", kNuclidesFile, 240,
       [](talven::Run& run) {
         NuclidesFile file(run);
         // At 80 bytes a record this count asks for some 172 GB. The block is expected to hold
         // what the file has, one whole record, so that record 3 decodes and record 4 is the first
         // to end the run.
         const RecordBlock block = file.ReadBlock(3, 2147483000);
         EXPECT_EQ(block.WholeRecords(), 1);
         BlockNuclide(block, 3);
         BlockNuclide(block, 4);
       },
       "*** Scratch file _NUCLIDES.TMP is cut short: record 4 has 0 of its 80 bytes."},
      {"a stack record cut inside", kStacksFile, 148 + 100,
       [](talven::Run& run) {
         StacksFile file(run);
         // Stack record 2 starts at byte 148, which leaves it 248 - 148 = 100 bytes.
         ReadStack(file, 2);
       },
       "*** Scratch file _STACKS.TMP is cut short: record 2 has 100 of its 148 bytes."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new fixture for each case keeps the ended run and its report away from the next one. The
    // report is opened because the message is looked for there.
    testing::RunFixture fixture({.report = testing::ReportStart::kOpen});
    {
      NuclidesFile file(fixture.run);
      WriteCount(file, 1, 1);
      WriteCount(file, 2, 1);
      WriteNuclide(file, 3, NuclideRecord{});
    }
    WriteDefaultStacks(fixture.run, 2);
    // The files are now 240 and 296 bytes long, so no case makes one longer; resize_file would
    // fill an extension with zeros.
    std::filesystem::resize_file(fixture.dir.path() / c.file, c.keep);
    EXPECT_EQ(testing::ExitStatusOf(fixture.run, [&] { c.read(fixture.run); }), 1);
    const std::vector<std::string> report = fixture.Report();
    EXPECT_NE(std::find(report.begin(), report.end(), c.message), report.end())
        << testing::ReadFile(fixture.dir.path() / fixture.reportName);
  }
  // Whole records read as they were written.
  testing::RunFixture fixture;
  WriteDefaultStacks(fixture.run, 1);
  StacksFile file(fixture.run);
  EXPECT_EQ(ReadStack(file, 1).releaseHeight, -1.0f);
}

// A stack's nuclide records read in one block and rewritten in one write
// are the records that reading and rewriting them one by one gives, also
// for a stack of more records than the block reads at first; when a record
// is cut short, the records before it are rewritten before the run ends.
TEST(ScratchFileReads, ABlockOfRecordsIsReadAndRewrittenAsTheRecordsOneByOne) {
  for (const int count : {1, 5, 2500}) {
    SCOPED_TRACE(std::to_string(count) + " records");
    testing::RunFixture fixture({.report = testing::ReportStart::kOpen});
    NuclidesFile file(fixture.run);
    WriteCount(file, 1, 1);
    WriteCount(file, 2, count);
    for (int r = 3; r < 3 + count; ++r) {
      NuclideRecord n;
      n.name = PadName("N-" + std::to_string(r));
      // Values derived from the record number make a record read from or written to the wrong
      // place show up.
      n.releaseRate = static_cast<float>(r);
      n.index[kIdxChain] = r;
      WriteNuclide(file, r, n);
    }
    // The block is read through the object that wrote the records, without closing it, so the
    // writes must already be visible to reads.
    const RecordBlock block = file.ReadBlock(3, count);
    EXPECT_EQ(block.WholeRecords(), count);
    // The first and last records are compared, where an error in the block's bounds would show;
    // for a count of 1 both are record 3.
    for (int r : {3, 2 + count}) {
      EXPECT_EQ(BlockNuclide(block, r).name, ReadNuclide(file, r).name);
      EXPECT_EQ(BlockNuclide(block, r).index, ReadNuclide(file, r).index);
    }
    // The callback changes the record in place and touches one field; the name is checked
    // afterwards to show that the rest is kept.
    RewriteNuclides(file, 3, count, [](NuclideRecord& n) { n.secondReal = n.releaseRate * 2.0f; });
    for (int r : {3, 2 + count}) {
      EXPECT_EQ(ReadNuclide(file, r).secondReal, 2.0f * static_cast<float>(r));
      EXPECT_EQ(ReadNuclide(file, r).name, PadName("N-" + std::to_string(r)));
    }
    // The size proves that records are replaced and not appended: 2500 records and the two counts
    // make 2502 x 80 = 200160 bytes.
    EXPECT_EQ(std::filesystem::file_size(fixture.dir.path() / kNuclidesFile), 80u * (2u + count));
  }

  testing::RunFixture fixture({.report = testing::ReportStart::kOpen});
  {
    NuclidesFile file(fixture.run);
    WriteCount(file, 1, 1);
    WriteCount(file, 2, 4);
    for (int r = 3; r <= 6; ++r) WriteNuclide(file, r, NuclideRecord{.releaseRate = 1.0f});
  }
  // 350 bytes hold records 1 to 4 in full and 30 bytes of record 5, so two of the stack's four
  // nuclides remain whole.
  std::filesystem::resize_file(fixture.dir.path() / kNuclidesFile, 4 * 80 + 30);  // record 5 cut inside
  int changed = 0;
  EXPECT_EQ(testing::ExitStatusOf(fixture.run,
                                  [&] {
                                    NuclidesFile file(fixture.run);
                                    RewriteNuclides(file, 3, 4, [&](NuclideRecord& n) {
                                      n.secondReal = 7.0f;
                                      ++changed;
                                    });
                                  }),
            1);
  // The callback must not see the incomplete record: it runs for records 3 and 4 only.
  EXPECT_EQ(changed, 2);
  const std::vector<std::string> report = fixture.Report();
  EXPECT_NE(std::find(report.begin(), report.end(),
                      "*** Scratch file _NUCLIDES.TMP is cut short: record 5 has 30 of its 80 bytes."),
            report.end());
  const std::string bytes = ReadFile(fixture.dir.path() / kNuclidesFile);
  // The failed rewrite neither pads record 5 nor drops the 30 bytes left of it.
  ASSERT_EQ(bytes.size(), 4u * 80u + 30u);
  for (int r : {3, 4}) {
    float second = 0;
    // The second float follows the name and the first float, at byte 12 of its record: 172 for
    // record 3. Copying with memcpy avoids reading a float through a char pointer.
    std::memcpy(&second, bytes.data() + (r - 1) * 80 + 12, 4);
    EXPECT_EQ(second, 7.0f) << "record " << r;
  }
}

}  // namespace
}  // namespace talven
