#include "tools/tables/branching.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <set>
#include <span>

#include "data/table_layouts.h"
#include "physics/decay_chain.h"
#include "physics/deposition.h"
#include "tools/tables/compile.h"
#include "tools/tables/derive.h"
#include "tools/tables/source_text.h"
#include "tools/tables/table_check.h"

namespace talven {

namespace {

constexpr float kWeatheringLn2 = 0.693f;  // as the model's 0.693 / TWEATH
// The fractions of a parent may add up to a little more than 1 where the
// decay data round them (ENDF Pu-241: 2.45E-05 + 0.999976; ICRP 107
// Tb-151: 1.0 + 9.5E-05).
constexpr double kFractionRounding = 1e-3;
constexpr double kWaterPerHydrogen = 9.0;  // as the model's food chain

std::string Figure(double value) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.6g", value);
  return buf;
}

std::string Fraction(double value) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.9g", value);
  return buf;
}

std::string Ratio(double value) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.4f", value);
  return buf;
}

std::string Column(double value) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%10.4f", value);
  return buf;
}

std::string Part(double value) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.2g", value);
  return buf;
}

std::string Pad(std::string text, size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

// The member values of one exact solution at one time, as 8-byte reals.
std::vector<double> Solve(const std::vector<double>& lambda, const std::vector<double>& mu,
                          const std::vector<NetworkLink>& links, const std::vector<double>& a,
                          const std::vector<double>& b, double time) {
  const std::vector<std::vector<long double>> exact = ReferenceNetwork(lambda, mu, links, a, b, {time});
  return std::vector<double>(exact[0].begin(), exact[0].end());
}

std::vector<double> Plus(const std::vector<double>& lambda, float removal) {
  std::vector<double> mu(lambda.size());
  for (size_t m = 0; m < lambda.size(); ++m) mu[m] = lambda[m] + removal;
  return mu;
}

}  // namespace

bool ParseBranches(std::string_view text, BranchesSource* source, std::vector<std::string>* errors) {
  *source = BranchesSource();
  const size_t before = errors->size();
  const std::string file(kBranchesFile);
  std::map<std::string, double> sums;
  std::set<std::pair<std::string, std::string>> seen, seenFolds;
  std::set<std::string> finished;  // parents whose records have ended
  int expected = 1, lineNumber = 0;
  size_t start = 0;
  auto name = [](const Token& t) { return Trimmed(LookupForm(t.text)); };
  auto goodName = [](const Token& t) { return !t.text.empty() && t.text.size() <= kNameLength; };
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++lineNumber;
    const std::string at = file + ":" + std::to_string(lineNumber) + ": ";
    std::vector<Token> tokens;
    std::string err;
    if (!SplitLine(line, &tokens, &err)) {
      errors->push_back(at + err);
      continue;
    }
    if (tokens.empty()) continue;
    int32_t number = 0;
    const bool fold = tokens.size() == 5 && !tokens[1].quoted && tokens[1].text == "fold";
    if ((tokens.size() != 4 && !fold) || !ParseInteger(tokens[0].text, &number)) {
      errors->push_back(at + "not a 'N PARENT DAUGHTER FRACTION' or 'N fold FEEDER MEMBER WEIGHT' line");
      continue;
    }
    if (number != expected) {
      errors->push_back(at + "record " + std::to_string(number) + " where record " +
                        std::to_string(expected) + " was due");
    }
    expected = number + 1;
    const Token& first = tokens[fold ? 2 : 1];
    const Token& second = tokens[fold ? 3 : 2];
    const std::string& f = tokens[fold ? 4 : 3].text;
    char* stop = nullptr;
    const double value = std::strtod(f.c_str(), &stop);
    if (f.empty() || stop != f.c_str() + f.size() || !(value > 0.0) || !std::isfinite(value) ||
        (!fold && value > 1.0)) {
      errors->push_back(at + "the " + (fold ? "weight '" : "fraction '") + f + "' is not a number above 0" +
                        (fold ? "" : " and at most 1"));
      continue;
    }
    if (!goodName(first) || !goodName(second) || name(first) == name(second)) {
      errors->push_back(at + "two different names of 1 to 8 characters are needed");
      continue;
    }
    if (fold) {
      FoldRecord r{name(first), name(second), value, ""};
      if (!seenFolds.insert({r.feeder, r.member}).second) {
        errors->push_back(at + r.member + " is folded into " + r.feeder + " twice");
      }
      source->folds.push_back(std::move(r));
      continue;
    }
    BranchRecord b{name(first), name(second), value, ""};
    std::vector<BranchRecord>& branches = source->branches;
    if (!branches.empty() && branches.back().parent != b.parent) finished.insert(branches.back().parent);
    if (finished.count(b.parent)) errors->push_back(at + b.parent + "'s branches are not together");
    if (!seen.insert({b.parent, b.daughter}).second) {
      errors->push_back(at + b.parent + " -> " + b.daughter + " is given twice");
    }
    sums[b.parent] += b.fraction;
    if (sums[b.parent] > 1.0 + kFractionRounding) {
      errors->push_back(at + b.parent + "'s fractions add up to more than 1");
    }
    branches.push_back(std::move(b));
  }
  return errors->size() == before;
}

std::string WriteBranches(const BranchesSource& source) {
  std::string out =
      "# decay branches the chains were built from: parent, daughter, fraction of the parent's decays\n"
      "# (radioactive branches only, short-lived isomers folded); then the members folded into a\n"
      "# feeder: fold, feeder, member, weight (the feeder's dose factors in the tables are its own\n"
      "# plus weight x the member's). Read by `talven-tables branching`, not compiled into a table.\n"
      "# Imported from the public reference figures by `talven-tables import`; see PROVENANCE.md.\n"
      "# Do not edit by hand: change the importer or the figures and import again.\n";
  int record = 0;
  auto number = [&record] {
    std::string text = std::to_string(++record);
    return text.size() < 4 ? std::string(4 - text.size(), ' ') + text : text;
  };
  for (const BranchRecord& b : source.branches) {
    out += number() + " " + Pad(b.parent, 8) + " " + Pad(b.daughter, 8) + " " +
           Pad(Fraction(b.fraction), 12) + (b.comment.empty() ? "" : " # " + b.comment) + "\n";
  }
  for (const FoldRecord& f : source.folds) {
    out += number() + " fold " + Pad(f.feeder, 8) + " " + Pad(f.member, 8) + " " +
           Pad(Fraction(f.weight), 12) + (f.comment.empty() ? "" : " # " + f.comment) + "\n";
  }
  return out;
}

BranchMap BranchesByParent(const std::vector<BranchRecord>& branches) {
  BranchMap map;
  for (const BranchRecord& b : branches) map[b.parent].push_back(b);
  return map;
}

bool ReadModelMembers(const TableSet& set, ModelMembers* members,
                      std::map<std::string, std::vector<std::string>>* chains,
                      std::vector<std::string>* errors) {
  const size_t before = errors->size();
  const NameList list = ReadNameList(set);
  for (const ListedNuclide& n : ListedNuclides(set)) {
    const std::string name = Trimmed(n.name);
    ModelMember m;
    std::string err;
    if (!ReadModelMember(set, list, n.name, &m.pathway, &m.food, &err)) {
      errors->push_back(name + ": " + err);
      continue;
    }
    members->emplace(name, m);
    std::vector<std::string> chain;
    if (!n.hasIndex || !ReadChain(set, n.index[kIdxChain], &chain)) {
      errors->push_back(name + ": no chain at its index number 13");
      continue;
    }
    for (std::string& c : chain) c = Trimmed(c);
    chains->emplace(name, std::move(chain));
  }
  return errors->size() == before;
}

bool BuildNetwork(const std::string& name, const BranchMap& branches, DecayNetwork* network,
                  std::string* err) {
  // Depth-first; a member is placed after all its parents by taking the
  // reverse of the order in which members are finished.
  std::vector<std::string> finished;
  std::map<std::string, int> state;  // 1 on the path, 2 finished
  bool circle = false;
  auto visit = [&](auto&& self, const std::string& at) -> void {
    state[at] = 1;
    if (const auto found = branches.find(at); found != branches.end()) {
      for (const BranchRecord& b : found->second) {
        const int s = state[b.daughter];
        if (s == 1) circle = true;
        if (s == 0) self(self, b.daughter);
      }
    }
    state[at] = 2;
    finished.push_back(at);
  };
  visit(visit, name);
  if (circle) {
    *err = name + ": its branches run in a circle";
    return false;
  }
  network->names.assign(finished.rbegin(), finished.rend());
  std::map<std::string, int> index;
  for (size_t i = 0; i < network->names.size(); ++i) index[network->names[i]] = static_cast<int>(i);
  network->links.clear();
  for (const std::string& parent : network->names) {
    const auto found = branches.find(parent);
    if (found == branches.end()) continue;
    for (const BranchRecord& b : found->second) {
      network->links.push_back({index.at(parent), index.at(b.daughter), b.fraction});
    }
  }
  return true;
}

std::string_view BranchingPathwayName(int pathway) {
  static constexpr std::string_view kNames[kBranchingPathways] = {"immersion", "inhalation", "ground",
                                                                  "ingestion", "total"};
  return pathway >= 0 && pathway < kBranchingPathways ? kNames[pathway] : "?";
}

namespace {

PathwayDoses ChainDosesAt(std::span<const PathwayMember> pathway, std::span<const FoodMember> food,
                          const Level4Parameters& p, BranchingTimes times) {
  ReceptorInput receptor = kUnitConcentrationReceptor;
  receptor.travelTime = times.receptorDays;
  const ReceptorDoses r = ReceptorPathwayDoses(pathway, pathway[0].inhalationFactor, receptor, p);
  FarmInputs farms = kUnitConcentrationFarms;
  farms.vegetables.travelTime = farms.milk.travelTime = farms.meat.travelTime = times.farmDays;
  const IngestionDoses f = IngestionDoseByFood(food, 0.0f, farms, p);
  PathwayDoses d{};
  d[kImmersionPath] = r.immersion;
  d[kInhalationPath] = r.inhalation;
  d[kGroundPath] = r.ground;
  d[kIngestionPath] = f.vegetables + f.milk + f.meat;
  d[kTotalPath] = d[kImmersionPath] + d[kInhalationPath] + d[kGroundPath] + d[kIngestionPath];
  return d;
}

}  // namespace

PathwayDoses ChainPathwayDoses(const std::vector<std::string>& chain, const ModelMembers& members,
                               const Level4Parameters& p, BranchingTimes times) {
  std::vector<PathwayMember> pathway;
  std::vector<FoodMember> food;
  for (const std::string& name : chain) {
    pathway.push_back(members.at(name).pathway);
    food.push_back(members.at(name).food);
  }
  return ChainDosesAt(pathway, food, p, times);
}

PathwayDoses NetworkPathwayDoses(const DecayNetwork& network, const ModelMembers& members,
                                 const Level4Parameters& p, BranchingTimes times) {
  const size_t n = network.names.size();
  std::vector<const ModelMember*> m;
  std::vector<double> lambda, unit(n, 0.0), none(n, 0.0), velocity(n);
  for (const std::string& name : network.names) {
    m.push_back(&members.at(name));
    lambda.push_back(DecayConstant(m.back()->pathway.halfLife));
  }
  for (size_t k = 0; k < n; ++k) velocity[k] = DepositionVelocity(m[k]->pathway.name, 0.0f, p);
  unit[0] = 1.0;
  const std::vector<NetworkLink>& links = network.links;
  const std::vector<double> soil = Plus(lambda, p.rmconr);
  const std::vector<double> plants = Plus(lambda, kWeatheringLn2 / p.tweath);

  PathwayDoses d{};
  // At the receptor: the air, and the ground built up from it.
  const std::vector<double> air = Solve(lambda, lambda, links, unit, none, times.receptorDays);
  const std::vector<double> ground = Solve(lambda, soil, links, none, air, p.deptim);
  double inhaled = 0.0;
  for (size_t k = 0; k < n; ++k) {
    d[kImmersionPath] += m[k]->pathway.immersionFactor * air[k];
    inhaled += m[k]->pathway.inhalationFactor * air[k];
    d[kGroundPath] += m[k]->pathway.groundFactor * velocity[k] * ground[k];
  }
  d[kInhalationPath] = p.breath * inhaled;

  // At the farms (all three at the same travel time).
  const std::vector<double> atFarm = Solve(lambda, lambda, links, unit, none, times.farmDays);
  std::vector<double> deposition(n);
  for (size_t k = 0; k < n; ++k) deposition[k] = atFarm[k] * velocity[k];
  const std::vector<double> inSoil = Solve(lambda, soil, links, none, deposition, p.deptim);
  const float exposure[3] = {p.teveg, p.temlk, p.temea};
  const float delay[3] = {p.delveg, p.delmlk, p.delmea};
  const float eaten[3] = {p.cveg1, p.cmilk1, p.cmeat1};
  const double nine = kWaterPerHydrogen;
  for (int food = 0; food < 3; ++food) {
    const std::vector<double> onPlants = Solve(lambda, plants, links, none, deposition, exposure[food]);
    std::vector<double> concentration(n);
    for (size_t k = 0; k < n; ++k) {
      const FoodMember& f = m[k]->food;
      double c = 0.0;
      if (IsTritium(f.name)) {
        c = food == 0   ? p.fhveg * nine / p.ch20
            : food == 1 ? static_cast<double>(p.fhmilk) * p.qmlk * (nine * p.fhfeed / p.ch20) /
                              (p.qwmlk / nine + static_cast<double>(p.qmlk) * p.fhfeed)
                        : static_cast<double>(p.fhmeat) * p.qmea * (nine * p.fhfeed / p.ch20) /
                              (p.qwmea / nine + static_cast<double>(p.fhfeed) * p.qmea);
      } else if (IsCarbon(f.name)) {
        c = (food == 0 ? p.fcveg : food == 1 ? p.fcmilk : p.fcmeat) / p.ccarb;
      } else if (food == 0) {
        c = static_cast<double>(p.frveg) / p.yveg * onPlants[k] +
            static_cast<double>(f.bv) / p.pveg * inSoil[k];
      } else if (food == 1) {
        c = p.qmlk * f.bmilk *
            (static_cast<double>(p.frmlk) / p.ymlk * onPlants[k] +
             static_cast<double>(f.bf) / p.pmlk * inSoil[k]);
      } else {
        c = p.qmea * f.bmeat *
            (static_cast<double>(p.frmea) / p.ymea * onPlants[k] +
             static_cast<double>(f.bf) / p.pmea * inSoil[k]);
      }
      concentration[k] = c;
    }
    const std::vector<double> consumed = Solve(lambda, lambda, links, concentration, none, delay[food]);
    for (size_t k = 0; k < n; ++k)
      d[kIngestionPath] += eaten[food] * consumed[k] * m[k]->food.ingestionFactor;
  }
  d[kTotalPath] = d[kImmersionPath] + d[kInhalationPath] + d[kGroundPath] + d[kIngestionPath];
  return d;
}

const std::vector<BranchingGeometry>& BranchingGeometries() {
  static const std::vector<BranchingGeometry> geometries = {
      {"receptor 3 m, farms at home, 8 m/s", 3.0f, 0.0f, 8.0f},
      {"receptor 3 m, farms 5000 m, 1.3 m/s", 3.0f, 5000.0f, 1.3f},
      {"receptor 100 m, farms at home, 2 m/s", 100.0f, 0.0f, 2.0f},
      {"receptor 500 m, farms at home, 1.3 m/s", 500.0f, 0.0f, 1.3f},
      {"receptor 500 m, farms 5000 m, 1.3 m/s", 500.0f, 5000.0f, 1.3f},
  };
  return geometries;
}

BranchingTimes TimesOf(const BranchingGeometry& g) {
  const float farm = g.farmDistance == 0.0f ? g.receptorDistance : g.farmDistance;
  return {g.receptorDistance / g.windSpeed / 86400.0f, farm / g.windSpeed / 86400.0f};
}

std::vector<PathwayDoses> ChainDosesAtGeometries(std::span<const PathwayMember> pathway,
                                                 std::span<const FoodMember> food,
                                                 const Level4Parameters& p) {
  std::vector<PathwayDoses> doses;
  for (const BranchingGeometry& g : BranchingGeometries())
    doses.push_back(ChainDosesAt(pathway, food, p, TimesOf(g)));
  return doses;
}

std::vector<PathwayDoses> ChainDosesAtGeometries(const std::vector<std::string>& chain,
                                                 const ModelMembers& members, const Level4Parameters& p) {
  std::vector<PathwayMember> pathway;
  std::vector<FoodMember> food;
  for (const std::string& name : chain) {
    pathway.push_back(members.at(name).pathway);
    food.push_back(members.at(name).food);
  }
  return ChainDosesAtGeometries(pathway, food, p);
}

std::vector<PathwayDoses> NetworkDosesAtGeometries(const DecayNetwork& network, const ModelMembers& members,
                                                   const Level4Parameters& p) {
  std::vector<PathwayDoses> doses;
  for (const BranchingGeometry& g : BranchingGeometries()) {
    doses.push_back(NetworkPathwayDoses(network, members, p, TimesOf(g)));
  }
  return doses;
}

std::vector<PathwayDoses> NetworkDosesAtGeometries(const DecayNetwork& network, const BranchMap& branches,
                                                   const ModelMembers& members, const Level4Parameters& p,
                                                   NetworkDoseCache* cache) {
  for (const std::string& name : network.names) {
    if (IsTritium(name) || IsCarbon(name)) return NetworkDosesAtGeometries(network, members, p);
  }
  const size_t n = network.names.size();
  std::vector<const PathwayDoses*> unit(n);
  for (size_t k = 0; k < n; ++k) {
    auto found = cache->unit.find(network.names[k]);
    if (found == cache->unit.end()) {
      DecayNetwork own;
      std::string err;
      BuildNetwork(network.names[k], branches, &own, &err);  // a part of a network that was built
      found = cache->unit.emplace(network.names[k], NetworkPathwayDoses(own, members, p, {})).first;
    }
    unit[k] = &found->second;
  }
  std::vector<double> lambda, first(n, 0.0), none(n, 0.0);
  for (const std::string& name : network.names)
    lambda.push_back(DecayConstant(members.at(name).pathway.halfLife));
  first[0] = 1.0;
  std::vector<PathwayDoses> doses;
  for (const BranchingGeometry& g : BranchingGeometries()) {
    const BranchingTimes t = TimesOf(g);
    const std::vector<double> air = Solve(lambda, lambda, network.links, first, none, t.receptorDays);
    const std::vector<double> farm = Solve(lambda, lambda, network.links, first, none, t.farmDays);
    PathwayDoses d{};
    for (size_t k = 0; k < n; ++k) {
      for (int path : {kImmersionPath, kInhalationPath, kGroundPath}) {
        d[static_cast<size_t>(path)] += air[k] * (*unit[k])[static_cast<size_t>(path)];
      }
      d[kIngestionPath] += farm[k] * (*unit[k])[kIngestionPath];
    }
    d[kTotalPath] = d[kImmersionPath] + d[kInhalationPath] + d[kGroundPath] + d[kIngestionPath];
    doses.push_back(d);
  }
  return doses;
}

double BranchingResult::Lowest(int pathway) const {
  double low = 1.0;
  bool found = false;
  for (const PathwayDoses& r : ratio) {
    const double value = r[static_cast<size_t>(pathway)];
    if (std::isnan(value)) continue;
    low = found ? std::min(low, value) : value;
    found = true;
  }
  return low;
}

double BranchingResult::Highest(int pathway) const {
  double high = 1.0;
  bool found = false;
  for (const PathwayDoses& r : ratio) {
    const double value = r[static_cast<size_t>(pathway)];
    if (std::isnan(value)) continue;
    high = found ? std::max(high, value) : value;
    found = true;
  }
  return high;
}

int BranchingResult::LowestAt(int pathway) const {
  int at = -1;
  for (size_t g = 0; g < ratio.size(); ++g) {
    const double value = ratio[g][static_cast<size_t>(pathway)];
    if (std::isnan(value)) continue;
    if (at < 0 || value < ratio[static_cast<size_t>(at)][static_cast<size_t>(pathway)])
      at = static_cast<int>(g);
  }
  return std::max(at, 0);
}

BranchingResult CompareDoses(const std::string& name, std::vector<PathwayDoses> chain,
                             std::vector<PathwayDoses> full) {
  BranchingResult r;
  r.name = name;
  double scale = 0.0;
  for (const PathwayDoses& f : full) scale = std::max(scale, f[kTotalPath]);
  for (size_t g = 0; g < full.size(); ++g) {
    PathwayDoses ratio{};
    for (size_t k = 0; k < ratio.size(); ++k) {
      const double c = chain[g][k], f = full[g][k];
      if (f == 0.0 && c == 0.0) {
        ratio[k] = std::numeric_limits<double>::quiet_NaN();
      } else if (f < kNegligibleDose * scale) {
        ratio[k] = std::numeric_limits<double>::quiet_NaN();
      } else {
        ratio[k] = c / f;
      }
    }
    r.ratio.push_back(ratio);
  }
  r.chain = std::move(chain);
  r.full = std::move(full);
  return r;
}

ModelMembers WithoutFolds(const ModelMembers& stored, const std::vector<FoldRecord>& folds) {
  ModelMembers own = stored;
  for (const FoldRecord& f : folds) {
    ModelMember& feeder = own.at(f.feeder);
    const ModelMember& member = stored.at(f.member);
    auto take = [&f](float* value, float part) {
      *value = static_cast<float>(static_cast<double>(*value) - f.weight * part);
    };
    take(&feeder.pathway.immersionFactor, member.pathway.immersionFactor);
    take(&feeder.pathway.inhalationFactor, member.pathway.inhalationFactor);
    take(&feeder.pathway.groundFactor, member.pathway.groundFactor);
    take(&feeder.food.ingestionFactor, member.food.ingestionFactor);
  }
  return own;
}

bool MeasureTableSetBranching(const TableSet& set, const BranchesSource& branches,
                              std::vector<BranchingResult>* results, std::vector<std::string>* errors) {
  const std::span<const uint8_t> record1 = RecordAt(set, Table::kTableL4, 1);
  if (record1.empty()) {
    errors->push_back("TABLEL4.DAT has no record 1 (the Level 4 parameters)");
    return false;
  }
  const Level4Parameters p = Level4ParametersFromRecord(DecodeParameterRecord(record1).value);
  ModelMembers stored;
  std::map<std::string, std::vector<std::string>> chains;
  if (!ReadModelMembers(set, &stored, &chains, errors)) return false;
  const size_t before = errors->size();
  auto listed = [&](const std::string& name, const std::string& what) {
    if (stored.count(name)) return;
    errors->push_back(std::string(kBranchesFile) + ": " + name + " (" + what + ") is not a listed name");
  };
  for (const BranchRecord& b : branches.branches) {
    listed(b.parent, b.parent + " -> " + b.daughter);
    listed(b.daughter, b.parent + " -> " + b.daughter);
  }
  for (const FoldRecord& f : branches.folds) {
    listed(f.feeder, "fold " + f.feeder + " " + f.member);
    listed(f.member, "fold " + f.feeder + " " + f.member);
  }
  if (errors->size() != before) return false;
  const ModelMembers own = WithoutFolds(stored, branches.folds);
  const BranchMap map = BranchesByParent(branches.branches);
  NetworkDoseCache cache;
  for (const ListedNuclide& n : ListedNuclides(set)) {
    const std::string name = Trimmed(n.name);
    DecayNetwork network;
    std::string err;
    if (!BuildNetwork(name, map, &network, &err)) {
      errors->push_back(err);
      continue;
    }
    results->push_back(CompareDoses(name, ChainDosesAtGeometries(chains.at(name), stored, p),
                                    NetworkDosesAtGeometries(network, map, own, p, &cache)));
  }
  return errors->size() == before;
}

std::string BranchingNotes(const std::vector<BranchingResult>& results) {
  const std::vector<BranchingGeometry>& geometries = BranchingGeometries();
  std::string out = std::string(kBranchingSectionHeading) +
                    "\n\n"
                    "The Level 4 dose of each name's chain against the full branched decay of\n"
                    "BRANCHES.tbl (every branch with its fraction, solved exactly), per unit air\n"
                    "concentration without washout, at the travel times of:\n\n";
  for (size_t g = 0; g < geometries.size(); ++g) {
    out += "- G" + std::to_string(g + 1) + ": " + std::string(geometries[g].what) + "\n";
  }
  const BranchingResult* over = nullptr;
  const BranchingResult* low = nullptr;
  int below = 0;
  for (const BranchingResult& r : results) {
    if (!over || r.Highest(kTotalPath) > over->Highest(kTotalPath)) over = &r;
    if (!low || r.Lowest(kTotalPath) < low->Lowest(kTotalPath)) low = &r;
    below += r.Lowest(kTotalPath) < kBranchingBound;
  }
  out += "\n- Names: " + std::to_string(results.size()) + "\n";
  out += "- Total below " + Figure(kBranchingBound) + " at any geometry: " + std::to_string(below) + "\n";
  if (low) {
    out += "- Lowest total ratio: " + Ratio(low->Lowest(kTotalPath)) + " (" + low->name + ", G" +
           std::to_string(low->LowestAt(kTotalPath) + 1) + ")\n";
  }
  if (over) {
    out += "- Largest total ratio (overstatement): " + Ratio(over->Highest(kTotalPath)) + " (" + over->name +
           ")\n";
  }
  out += "\nPathways below " + Figure(kBranchingBound) +
         " (the lowest ratio over the geometries, where it is found,\n"
         "and the pathway's part of the full decay's total dose there):\n\n"
         "| name | pathway | ratio | at | part of the total |\n"
         "| --- | --- | --- | --- | --- |\n";
  int listed = 0;
  for (const BranchingResult& r : results) {
    for (int k = 0; k < kBranchingPathways; ++k) {
      if (r.Lowest(k) >= kBranchingBound) continue;
      const int g = r.LowestAt(k);
      const PathwayDoses& full = r.full[static_cast<size_t>(g)];
      const double part = full[kTotalPath] > 0 ? full[static_cast<size_t>(k)] / full[kTotalPath] : 0.0;
      out += "| " + r.name + " | " + std::string(BranchingPathwayName(k)) + " | " + Ratio(r.Lowest(k)) +
             " | G" + std::to_string(g + 1) + " | " + Part(part) + " |\n";
      ++listed;
    }
  }
  if (listed == 0) out += "| none | | | | |\n";
  return out;
}

bool BranchingReport(const std::string& srcDir, std::string* report, std::vector<std::string>* errors) {
  TableSet set;
  if (!CompileSources(srcDir, &set, errors)) return false;
  const std::filesystem::path path = std::filesystem::path(srcDir) / kBranchesFile;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    errors->push_back(path.string() + ": cannot be read");
    return false;
  }
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  BranchesSource branches;
  if (!ParseBranches(text, &branches, errors)) return false;
  std::vector<BranchingResult> results;
  if (!MeasureTableSetBranching(set, branches, &results, errors)) return false;

  std::string& out = *report;
  out =
      "Level 4 dose of the chain / the full branched decay, per unit air concentration, no washout;\n"
      "the lowest ratio over the geometries per pathway and in total, and the highest total:\n";
  const std::vector<BranchingGeometry>& geometries = BranchingGeometries();
  for (size_t g = 0; g < geometries.size(); ++g) {
    out += "  G" + std::to_string(g + 1) + " " + std::string(geometries[g].what) + "\n";
  }
  out += "name       immersion inhalation     ground  ingestion      total  (at)    highest\n";
  std::string below;
  for (const BranchingResult& r : results) {
    out += Pad(r.name, 9);
    for (int k = 0; k < kBranchingPathways; ++k) out += " " + Column(r.Lowest(k));
    const std::string at = "G" + std::to_string(r.LowestAt(kTotalPath) + 1);
    out += "  (" + at + ") " + Column(r.Highest(kTotalPath)) +
           (r.Lowest(kTotalPath) < kBranchingBound ? "  below " + Figure(kBranchingBound) : "") + "\n";
    if (r.Lowest(kTotalPath) < kBranchingBound) {
      below += (below.empty() ? "" : ", ") + r.name + " " + Ratio(r.Lowest(kTotalPath)) + " (" + at + ")";
    }
  }
  out += "\nTotal below " + Figure(kBranchingBound) + ": " + (below.empty() ? "none" : below) + "\n\n" +
         BranchingNotes(results);
  return true;
}

}  // namespace talven
