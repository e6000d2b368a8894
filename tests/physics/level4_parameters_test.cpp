/*
 * Checks how Level4ParametersFromRecord turns a flat array of floats into the named fields of
 * Level4Parameters. The first test fills the array with distinct values and uses the names from
 * ParameterNames to find which field must hold each position. The second feeds in realistic
 * numbers and checks the two unit conversions along with two values that pass through unconverted.
 */
#include "physics/level4_parameters.h"

#include <string>

#include <gtest/gtest.h>

#include "data/table_layouts.h"

namespace talven {
namespace {

// The model reads the parameter record of the table layouts.
static_assert(kLevel4ParameterCount == kParameterCount);

TEST(Level4ParametersTest, FieldsFollowTheRecordOrder) {
  // Each field by the name the parameter table gives it; record value k is
  // 100 + k, so a field bound to the wrong position shows.
  struct Field {
    const char* name;
    // A pointer to member, so the loop below can read whichever field a name selects from the one
    // converted object.
    float Level4Parameters::*field;
  };
  // Rows are looked up by name, so their order here is free; the position under test comes from
  // the index into ParameterNames.
  const Field fields[] = {
      {"RMCONR", &Level4Parameters::rmconr}, {"DEPTIM", &Level4Parameters::deptim},
      {"VDEPN", &Level4Parameters::vdepn},   {"VDEPI", &Level4Parameters::vdepi},
      {"VDEPP", &Level4Parameters::vdepp},   {"FRVEG", &Level4Parameters::frveg},
      {"FRMLK", &Level4Parameters::frmlk},   {"FRMEA", &Level4Parameters::frmea},
      {"TWEATH", &Level4Parameters::tweath}, {"TEVEG", &Level4Parameters::teveg},
      {"TEMLK", &Level4Parameters::temlk},   {"TEMEA", &Level4Parameters::temea},
      {"YVEG", &Level4Parameters::yveg},     {"YMLK", &Level4Parameters::ymlk},
      {"YMEA", &Level4Parameters::ymea},     {"PVEG", &Level4Parameters::pveg},
      {"PMLK", &Level4Parameters::pmlk},     {"PMEA", &Level4Parameters::pmea},
      {"QMLK", &Level4Parameters::qmlk},     {"QMEA", &Level4Parameters::qmea},
      {"QWMLK", &Level4Parameters::qwmlk},   {"QWMEA", &Level4Parameters::qwmea},
      {"CH20", &Level4Parameters::ch20},     {"CCARB", &Level4Parameters::ccarb},
      {"FHVEG", &Level4Parameters::fhveg},   {"FHMEAT", &Level4Parameters::fhmeat},
      {"FHMILK", &Level4Parameters::fhmilk}, {"FHFEED", &Level4Parameters::fhfeed},
      {"FCVEG", &Level4Parameters::fcveg},   {"FCMEAT", &Level4Parameters::fcmeat},
      {"FCMILK", &Level4Parameters::fcmilk}, {"CVEG1", &Level4Parameters::cveg1},
      {"CMILK1", &Level4Parameters::cmilk1}, {"CMEAT1", &Level4Parameters::cmeat1},
      {"BREATH", &Level4Parameters::breath}, {"DELVEG", &Level4Parameters::delveg},
      {"DELMLK", &Level4Parameters::delmlk}, {"DELMEA", &Level4Parameters::delmea},
      {"RAINRT", &Level4Parameters::rainrt},
  };
  std::array<float, kLevel4ParameterCount> values{};
  // Small whole numbers are exact in a float, so the unconverted fields can be compared with
  // strict equality.
  for (int k = 0; k < kLevel4ParameterCount; ++k) values[k] = 100.0f + static_cast<float>(k);
  const Level4Parameters p = Level4ParametersFromRecord(values);

  const auto& names = ParameterNames();
  for (int k = 0; k < kLevel4ParameterCount; ++k) {
    // The table's names are 6-character slots; compare without the blanks.
    std::string name(names[k]);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    const Field* found = nullptr;
    for (const Field& f : fields) {
      if (name == f.name) found = &f;
    }
    // Must be an ASSERT: it leaves the test before the null pointer is dereferenced below.
    ASSERT_NE(nullptr, found) << "no field for " << name;
    float expected = values[k];
    if (k == 0) expected = values[0] / 365.0f;  // per year -> per day
    if (k == 1) expected = values[1] * 365.0f;  // years -> days
    EXPECT_EQ(expected, p.*(found->field)) << name << " (record value " << k + 1 << ")";
  }
}

TEST(Level4ParametersTest, ConvertsRemovalConstantAndBuildupPeriod) {
  // Zero-filled, so the positions not set below hold 0 rather than indeterminate values.
  std::array<float, kLevel4ParameterCount> values{};
  values[0] = 0.05f;  // RMCONR, 1/year
  values[1] = 15.0f;  // DEPTIM, years
  values[2] = 0.0f;   // VDEPN, m/day: unchanged
  values[8] = 14.0f;  // TWEATH, days: unchanged
  const Level4Parameters p = Level4ParametersFromRecord(values);
  // Allows a few units of rounding in the last place, since the quotient has no exact float form.
  EXPECT_FLOAT_EQ(0.05f / 365.0f, p.rmconr);
  EXPECT_FLOAT_EQ(5475.0f, p.deptim);
  EXPECT_EQ(0.0f, p.vdepn);
  EXPECT_EQ(14.0f, p.tweath);
}

}  // namespace
}  // namespace talven
