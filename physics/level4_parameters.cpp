/*
 * Copies the record into named fields purely by position, then converts two of them to the model's
 * day-based units.
 */
#include "physics/level4_parameters.h"

namespace talven {

Level4Parameters Level4ParametersFromRecord(const std::array<float, kLevel4ParameterCount>& values) {
  Level4Parameters p;
  // In the order of the record.
  float* const fields[kLevel4ParameterCount] = {
      &p.rmconr, &p.deptim, &p.vdepn,  &p.vdepi,  &p.vdepp,  &p.frveg,  &p.frmlk,  &p.frmea,
      &p.tweath, &p.teveg,  &p.temlk,  &p.temea,  &p.yveg,   &p.ymlk,   &p.ymea,   &p.pveg,
      &p.pmlk,   &p.pmea,   &p.qmlk,   &p.qmea,   &p.qwmlk,  &p.qwmea,  &p.ch20,   &p.ccarb,
      &p.fhveg,  &p.fhmeat, &p.fhmilk, &p.fhfeed, &p.fcveg,  &p.fcmeat, &p.fcmilk, &p.cveg1,
      &p.cmilk1, &p.cmeat1, &p.breath, &p.delveg, &p.delmlk, &p.delmea, &p.rainrt};
  for (int k = 0; k < kLevel4ParameterCount; ++k) *fields[k] = values[k];
  // Must follow the loop, which has already stored the raw values that these two lines replace:
  // 0.0365 per year becomes 0.0001 per day, and 30 years becomes 10950 days.
  p.rmconr = values[0] / kDaysPerYear;
  p.deptim = values[1] * kDaysPerYear;
  return p;
}

}  // namespace talven
