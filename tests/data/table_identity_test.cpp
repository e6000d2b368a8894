#include "data/table_identity.h"

#include <gtest/gtest.h>

#include "data/sha256.h"
#include "data/table_layouts.h"
#include "tests/harness/scripted_run.h"

namespace talven {
namespace {

// The fifteen files one after the other, hashed by the import's own SHA-256.
std::string DigestOfConcatenation(const std::filesystem::path& folder) {
  std::string all;
  for (const TableInfo& info : AllTables()) all += testing::ReadFile(folder / info.fileName);
  return Sha256Hex(all);
}

TEST(TableIdentityTest, FixtureSetHasItsNamesAndTheDigestOfItsFiles) {
  TableSetIdentity identity = IdentifyTableSet(testing::FixtureTables());
  EXPECT_TRUE(identity.missing.empty());
  EXPECT_EQ(identity.nameCount, 24);  // H-3 ... PU-239 before END (tests/fixtures/tables/README.md)
  EXPECT_EQ(identity.sha256, DigestOfConcatenation(testing::FixtureTables()));
  EXPECT_EQ(identity.sha256.size(), 64u);
  // The modified set differs in TABLEL4.DAT only, and so does its digest.
  TableSetIdentity modified = IdentifyTableSet(testing::ModifiedFixtureTables());
  EXPECT_EQ(modified.nameCount, 24);
  EXPECT_NE(modified.sha256, identity.sha256);
}

TEST(TableIdentityTest, MissingFilesAreNamedAndGiveNoDigest) {
  testing::TempDir dir;
  EXPECT_FALSE(HoldsTables(dir.path()));
  EXPECT_EQ(IdentifyTableSet(dir.path()).missing.size(), static_cast<size_t>(kTableCount));
  EXPECT_EQ(MissingTables(dir.path()).size(), static_cast<size_t>(kTableCount));
  testing::CopyTables(testing::FixtureTables(), dir.path());
  std::filesystem::remove(dir.path() / "TABLE7.DAT");
  std::filesystem::remove(dir.path() / "TABLEL4.DAT");
  EXPECT_TRUE(HoldsTables(dir.path()));
  TableSetIdentity identity = IdentifyTableSet(dir.path());
  EXPECT_EQ(identity.missing, (std::vector<std::string>{"TABLE7.DAT", "TABLEL4.DAT"}));
  EXPECT_EQ(MissingTables(dir.path()), identity.missing);
  // A folder in a table's place is no table either.
  std::filesystem::create_directory(dir.path() / "TABLE7.DAT");
  EXPECT_EQ(MissingTables(dir.path()), identity.missing);
  EXPECT_EQ(identity.sha256, "");
  EXPECT_EQ(identity.nameCount, 24);
  // One file alone is enough for a folder to count as holding tables.
  testing::TempDir single;
  std::filesystem::copy_file(testing::FixtureTables() / "TABLEL4.DAT", single.path() / "TABLEL4.DAT");
  EXPECT_TRUE(HoldsTables(single.path()));
}

TEST(TableIdentityTest, TheNameCountStopsAtEndOrAtTheFileEnd) {
  struct Case {
    std::vector<std::string> names;
    int count;
  } cases[] = {{{"H-3", "C-14", "END", "CO-60"}, 2}, {{"H-3", "C-14"}, 2}, {{"END"}, 0}, {{}, 0}};
  for (const Case& c : cases) {
    testing::TempDir dir;
    testing::CopyTables(testing::FixtureTables(), dir.path());
    std::vector<uint8_t> bytes;
    for (const std::string& name : c.names) EncodeNameRecord({PadName(name)}, &bytes);
    std::string text(bytes.begin(), bytes.end());
    text += "abc";  // a record cut short does not count
    std::FILE* file = std::fopen((dir.path() / "NUCS.DAT").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
    EXPECT_EQ(IdentifyTableSet(dir.path()).nameCount, c.count) << c.names.size() << " names";
  }
}

}  // namespace
}  // namespace talven
