// The 39 environmental parameters of the Level 4 deposition and food-chain
// model, as the model uses them. They come from record 1 of TABLEL4.DAT
// (39 reals in the order of the fields below); on reading, the removal
// constant is turned from per year into per day and the buildup period from
// years into days, and every other parameter keeps the file's unit.
#pragma once

#include <array>

namespace talven {

inline constexpr float kDaysPerYear = 365.0f;
inline constexpr int kLevel4ParameterCount = 39;  // reals of a TABLEL4.DAT parameter record

struct Level4Parameters {
  float rmconr = 0;  // removal constant from soil [1/day] (file: 1/year)
  float deptim = 0;  // period of long-term buildup in soil [days] (file: years)
  float vdepn = 0;   // deposition velocity, noble gases [m/day]
  float vdepi = 0;   // deposition velocity, iodine [m/day]
  float vdepp = 0;   // deposition velocity, particles [m/day]
  float frveg = 0;   // interception fraction, vegetables
  float frmlk = 0;   // interception fraction, dairy cow forage
  float frmea = 0;   // interception fraction, beef cattle forage
  float tweath = 0;  // weathering half-life [days]
  float teveg = 0;   // period of above-ground exposure, vegetables [days]
  float temlk = 0;   // period of above-ground exposure, milk forage [days]
  float temea = 0;   // period of above-ground exposure, meat forage [days]
  float yveg = 0;    // edible portion of crop, vegetables [kg/m2]
  float ymlk = 0;    // edible portion of forage, milk [kg/m2]
  float ymea = 0;    // edible portion of forage, meat [kg/m2]
  float pveg = 0;    // areal density of the root zone, vegetables [kg/m2]
  float pmlk = 0;    // areal density of the root zone, milk [kg/m2]
  float pmea = 0;    // areal density of the root zone, meat [kg/m2]
  float qmlk = 0;    // feed or forage consumption, dairy cows [kg/day]
  float qmea = 0;    // feed or forage consumption, beef cattle [kg/day]
  float qwmlk = 0;   // water consumption, dairy cows [kg/day]
  float qwmea = 0;   // water consumption, beef cattle [kg/day]
  float ch20 = 0;    // concentration of hydrogen (water vapour) in air [kg/m3]
  float ccarb = 0;   // concentration of carbon in air [kg/m3]
  float fhveg = 0;   // fraction of hydrogen in vegetables
  float fhmeat = 0;  // fraction of hydrogen in meat
  float fhmilk = 0;  // fraction of hydrogen in milk
  float fhfeed = 0;  // fraction of hydrogen in animal feed or forage
  float fcveg = 0;   // fraction of carbon in vegetables
  float fcmeat = 0;  // fraction of carbon in meat
  float fcmilk = 0;  // fraction of carbon in milk
  float cveg1 = 0;   // vegetable consumption by humans [kg/year]
  float cmilk1 = 0;  // milk consumption by humans [kg/year]
  float cmeat1 = 0;  // meat consumption by humans [kg/year]
  float breath = 0;  // breathing rate [m3/year]
  float delveg = 0;  // delay, harvest to consumption [days]
  float delmlk = 0;  // delay, milking to consumption [days]
  float delmea = 0;  // delay, slaughter to consumption [days]
  float rainrt = 0;  // rainfall rate [m/year]
};

// The model's parameters from the 39 reals of TABLEL4.DAT record 1:
// RMCONR / 365 (per day), DEPTIM x 365 (days), the others as they are.
Level4Parameters Level4ParametersFromRecord(const std::array<float, kLevel4ParameterCount>& values);

}  // namespace talven
