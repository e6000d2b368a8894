// The two records of the problem scratch files, field by field.
//
// "_NUCLIDES.TMP": 80-byte records (20 words). Record 1 holds the stack
// count N in bytes 0-3. Then, stack by stack, a stack header record (the
// stack's nuclide count in bytes 0-3) followed by one nuclide record per
// nuclide: h(1) = 2, h(s + 1) = h(s) + n(s) + 1, nuclide k of stack s is
// record h(s) + k. Header records and record 1 are written as a single
// integer; the rest of such a record is unused.
//
// Nuclide record (80 bytes, all little-endian):
//   0-7    name, 8 characters, upper case, blank-padded ("CS-137  ")
//   8-11   release rate, real: Ci/s at Levels 2-4; during Level 1 possession
//          screening the declared physical form as a character code in real
//          form (71.0 G, 76.0 L, 83.0 S)
//   12-15  second real: Level 1 stack concentration [Ci/m3] or possession
//          quantity [Ci/yr]; Levels 2-4 the air concentration at the receptor
//          [Ci/m3]
//   16-79  16 integers: the lookup's index numbers 1 to 16, except that the
//          9th holds the record number in TABLE21.DAT of the chosen
//          inhalation form (not the form header record); index number 1 is
//          rewritten by possession screening with the effective form code.
//
// "_STACKS.TMP": 148-byte records (37 words), record s for stack s; the
// fields below in this order, all 4 bytes. A negative value marks a field
// that has not been entered yet.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace talven {

inline constexpr int kNuclideRecordLength = 80;
inline constexpr int kStackRecordLength = 148;
inline constexpr int kNameLength = 8;

// The 16 index numbers of a nuclide (from INDX.DAT), numbered 1 to 16 in
// the texts; element i - 1 holds index number i.
using IndexNumbers = std::array<int32_t, 16>;

// Index number positions, by meaning (element of IndexNumbers).
inline constexpr int kIdxAvailable = 0;     // 1: 0 = no usable data
inline constexpr int kIdxGeneralUse = 1;    // 2: ordinary users need 1
inline constexpr int kIdxTable2 = 2;        // 3: TABLE2.DAT record
inline constexpr int kIdxTable3 = 3;        // 4: TABLE3.DAT record
inline constexpr int kIdxLowerLevels = 5;   // 6: 0 = Level 4 only
inline constexpr int kIdxTable7 = 6;        // 7: TABLE7.DAT record
inline constexpr int kIdxTableB2 = 7;       // 8: TABLEB2.DAT record
inline constexpr int kIdxFormHeader = 8;    // 9: TABLE21.DAT form header
inline constexpr int kIdxForm = 8;          //    in a nuclide record: chosen form
inline constexpr int kIdxTable22 = 9;       // 10: TABLE22.DAT record
inline constexpr int kIdxTableC5 = 10;      // 11: TABLEC5.DAT record
inline constexpr int kIdxTableC6 = 11;      // 12: TABLEC6.DAT record
inline constexpr int kIdxChain = 12;        // 13: TREE.DAT chain header
inline constexpr int kIdxConcentrationLimit = 13;  // 14: XMPTCON.DAT record
inline constexpr int kIdxPossessionLimit = 14;     // 15: XMPTPOS.DAT record
inline constexpr int kIdxHalfLife = 15;     // 16: HALFLIFE.DAT record

struct NuclideRecord {
  std::string name = std::string(kNameLength, ' ');  // 8 characters
  float releaseRate = 0.0f;  // [Ci/s]; Level 1 possession: form code
  float secondReal = 0.0f;   // [Ci/m3] or [Ci/yr], see above
  IndexNumbers index{};      // index numbers, 9th = chosen form record
};

struct StackRecord {
  float buildingLength = -1.0f;        // [m]
  float buildingWidth = -1.0f;         // [m]
  float stackDiameter = -1.0f;         // [m], inside diameter
  float releaseHeight = -1.0f;         // [m], 0 = ground-level release
  float buildingHeight = -1.0f;        // [m]
  int32_t milkMeatFarmHome = -1;       // Level 3 milk-and-meat farm: 1 home, 0 elsewhere
  int32_t meatFarmHome = -1;           // Level 4 meat farm: 1 home, 0 elsewhere
  int32_t milkFarmHome = -1;           // Level 4 milk farm: 1 home, 0 elsewhere
  int32_t vegetableFarmHome = -1;      // vegetable farm: 1 home, 0 elsewhere
  int32_t sameBuilding = -1;           // 1 source and receptor on one building, 0 not
  float airDensity = 0.0f;             // [g/m3]
  float stackGasDensity = 0.0f;        // [g/m3]
  float airTemperature = -1.0f;        // [deg F]
  float stackTemperature = -1.0f;      // [deg F]
  float flowRate = -1.0f;              // [m3/s], volumetric flow rate
  float smallerBuildingDimension = -1.0f;  // [m], min(width, length)
  float receptorDistance = -1.0f;      // [m], source to receptor
  float milkMeatFarmDistance = -1.0f;  // [m], Level 3 farm; 0 at home
  std::array<float, 16> directionDistance{};  // [m], receptor direction order (S first)
  float meatFarmDistance = -1.0f;      // [m]; 0 at home
  float milkFarmDistance = -1.0f;      // [m]; 0 at home
  float vegetableFarmDistance = -1.0f; // [m]; 0 at home
};

}  // namespace talven
