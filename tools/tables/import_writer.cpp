#include "tools/tables/import_writer.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <set>

#include "tools/tables/source_layout.h"
#include "tools/tables/source_text.h"

namespace talven {

namespace {

std::string Real(float value) { return FormatReal(std::bit_cast<uint32_t>(value)); }

std::string Figure(double value) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.6g", value);
  return buf;
}

std::string Pad(std::string text, size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

std::string RightAligned(const std::string& text, size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

const char kImportedLine[] =
    "# Imported from the public reference figures by `talven-tables import`; see PROVENANCE.md.\n"
    "# Do not edit by hand: change the importer or the figures and import again.\n";

std::string Header(Table table) {
  return "# " + std::string(TableDescription(table)) + "\n" + kImportedLine;
}

std::string Number(int record, int width) { return RightAligned(std::to_string(record), width); }

std::string Status(const ImportedNuclide& n) {
  if (n.complete) return "complete";
  std::vector<std::string> missing;
  if (!n.hasInhalation) missing.push_back("inhalation");
  if (!n.hasIngestion) missing.push_back("ingestion");
  if (!n.hasImmersion) missing.push_back("immersion");
  if (!n.hasGround) missing.push_back("ground");
  std::string text = "partial data, no ";
  for (size_t i = 0; i < missing.size(); ++i) text += (i ? ", " : "") + missing[i];
  return text;
}

// How a name that is not listed for its own sake comes onto the list.
std::string Role(const ImportedNuclide& n) {
  if (n.initial) return "";
  return n.chainMember ? "; chain member" : "; decay product (of a branch no chain follows)";
}

}  // namespace

bool IsNobleElement(const std::string& element) {
  static const std::set<std::string> kNoble = {"HE", "NE", "AR", "KR", "XE", "RN"};
  return kNoble.count(element) != 0;
}

std::string WriteDatasetSource(const ImportedDataset& dataset, Table table) {
  std::string out = Header(table);
  const std::vector<ImportedNuclide>& nuclides = dataset.nuclides;
  const int w = 4;
  auto factorTable = [&](auto value, auto comment) {
    for (size_t i = 0; i < nuclides.size(); ++i) {
      const ImportedNuclide& n = nuclides[i];
      out += Number(static_cast<int>(i + 1), w) + " " + Pad(n.name, 8) + " " +
             Pad(Real(value(n)), 13) + " # " + comment(n) + "\n";
    }
  };
  switch (table) {
    case Table::kNucs: {
      for (size_t i = 0; i < nuclides.size(); ++i) {
        const ImportedNuclide& n = nuclides[i];
        out += Number(static_cast<int>(i + 1), w) + " " + Pad(n.name, 8) + " # " + Status(n) + Role(n) + "\n";
      }
      out += Number(static_cast<int>(nuclides.size() + 1), w) + " END\n";
      break;
    }
    case Table::kIndx: {
      out += "# index numbers: 1 available, 2 general use, 3 TABLE2, 4 TABLE3, 5 unused,\n"
             "#   6 lower levels (0 = Level 4 only), 7 TABLE7, 8 TABLEB2, 9 TABLE21 header,\n"
             "#   10 TABLE22, 11 TABLEC5, 12 TABLEC6, 13 TREE header, 14 XMPTCON, 15 XMPTPOS,\n"
             "#   16 HALFLIFE\n";
      for (size_t i = 0; i < nuclides.size(); ++i) {
        const ImportedNuclide& n = nuclides[i];
        out += Number(static_cast<int>(i + 1), w) + " " + Pad(n.name, 8);
        for (int k = 0; k < 16; ++k) {
          out += " " + RightAligned(std::to_string(n.index[static_cast<size_t>(k)]),
                                    k < 2 || k == 4 || k == 5 ? 1 : 4);
        }
        out += " # " + Status(n) + Role(n) + "\n";
      }
      break;
    }
    case Table::kTable2:
    case Table::kTable3:
    case Table::kTable7: {
      out += "# Values written by `talven-tables derive` from the other tables (0 until then).\n";
      int record = 0;
      for (const ImportedNuclide& n : nuclides) {
        if (n.index[kIdxTable2] == 0) continue;
        out += Number(++record, w) + " " + Pad(n.name, 8) +
               (table == Table::kTable7 ? " 0 0\n" : " 0\n");
      }
      break;
    }
    case Table::kTable21: {
      // In record order: the names of a previous layout keep their records.
      std::vector<const ImportedNuclide*> byRecord;
      for (const ImportedNuclide& n : nuclides) byRecord.push_back(&n);
      std::stable_sort(byRecord.begin(), byRecord.end(),
                       [](const ImportedNuclide* a, const ImportedNuclide* b) {
                         return a->index[kIdxFormHeader] < b->index[kIdxFormHeader];
                       });
      int record = 0;
      for (const ImportedNuclide* forms : byRecord) {
        const ImportedNuclide& n = *forms;
        out += Number(++record, w) + " forms " + Pad(n.name, 8) + " " +
               std::to_string(n.forms.size()) + "\n";
        for (const ImportedForm& f : n.forms) {
          out += Number(++record, w) + " form " + Pad(Real(f.factor), 13) + " " +
                 std::string(1, f.absorptionClass) + " " + (f.isDefault ? "*" : "\"\"") +
                 (f.isDefault ? " " : "") + " # " + f.comment + "\n";
        }
      }
      break;
    }
    case Table::kTable22:
      factorTable([](const ImportedNuclide& n) { return n.ingestion; },
                  [](const ImportedNuclide& n) { return n.ingestionComment; });
      break;
    case Table::kTableC5:
      factorTable([](const ImportedNuclide& n) { return n.immersion; },
                  [](const ImportedNuclide& n) { return n.immersionComment; });
      break;
    case Table::kTableC6:
      factorTable([](const ImportedNuclide& n) { return n.ground; },
                  [](const ImportedNuclide& n) { return n.groundComment; });
      break;
    case Table::kHalfLife:
      factorTable([](const ImportedNuclide& n) { return n.halfLifeYears; },
                  [](const ImportedNuclide& n) { return n.halfLifeComment; });
      break;
    case Table::kTableB2: {
      out += "# vegetables: fresh weight; forage: fresh forage; milk [d/L = d/kg]; meat [d/kg]\n";
      int record = 0;
      for (const ImportedTransfer& t : dataset.elements) {
        out += Number(++record, w) + " " + Pad(t.symbol, 2) + " " + Pad(Real(t.vegetable), 14) +
               " " + Pad(Real(t.forage), 14) + " " + Pad(Real(t.milk), 14) + " " +
               Pad(Real(t.meat), 14) + " # " + t.comment + "\n";
      }
      break;
    }
    case Table::kTree: {
      int record = 0;
      for (const ImportedNuclide& n : nuclides) {
        std::string folds;
        for (const FoldRecord& f : n.folds)
          folds += (folds.empty() ? "" : ", ") + f.member + " x " + Figure(f.weight);
        out += Number(++record, w) + " chain " + std::to_string(n.chain.members.size()) + " # " + n.name +
               ": " + n.chain.end +
               (n.chain.shortenedBecause.empty() ? "" : "; " + n.chain.shortenedBecause) +
               (folds.empty() ? "" : "; folded into " + n.name + ": " + folds) + "\n";
        for (const std::string& m : n.chain.members) {
          out += Number(++record, w) + " member " + m + "\n";
        }
      }
      break;
    }
    case Table::kXmptCon: {
      int record = 0;
      for (const ImportedNuclide& n : nuclides) {
        if (!n.concentrationLimit) continue;
        out += Number(++record, w) + " " + Pad(n.name, 8) + " " +
               Pad(Real(*n.concentrationLimit), 10) + " # " + n.concentrationComment + "\n";
      }
      break;
    }
    case Table::kXmptPos: {
      int record = 0;
      for (const ImportedNuclide& n : nuclides) {
        if (!n.possessionLimit) continue;
        const std::array<float, 3>& p = *n.possessionLimit;
        out += Number(++record, w) + " " + Pad(n.name, 8) + " " + Pad(Real(p[0]), 10) + " " +
               Pad(Real(p[1]), 10) + " " + Pad(Real(p[2]), 10) + " # " + n.possessionComment + "\n";
      }
      break;
    }
    case Table::kTableL4: {
      out += "# param NAME current delivered\n";
      for (const ImportedParameter& p : dataset.parameters) {
        out += "param " + Pad(p.name, 6) + " " + Pad(Real(p.value), 8) + " " +
               Pad(Real(p.value), 8) + " # " + p.comment + "\n";
      }
      out += "modified 0\nnote \"\"\n";
      break;
    }
  }
  return out;
}

std::string WriteImportNotes(const ImportedDataset& dataset, const std::string& branchingNotes) {
  std::string out =
      "# Import notes\n\n"
      "Written by `talven-tables import` together with the table sources; do not edit.\n"
      "The choices behind these lists are explained in PROVENANCE.md.\n\n";
  out += "## Files read\n\n| file | rows | sha256 |\n| --- | --- | --- |\n";
  for (const RefDataFile& f : dataset.files) {
    out += "| `" + f.relativePath + "` | " + std::to_string(f.rows) + " | `" + f.sha256 + "` |\n";
  }
  out += "\nDecay data: ";
  out += dataset.decaySource == DecaySource::kEndf
             ? "`decay-endf/`, the ENDF/B-VIII.1 decay sublibrary (no use restriction).\n"
             : "`decay/`, ICRP Publication 107, **for comparison only**: its licence allows "
               "educational, research and not-for-profit use only, so a set built from it is not "
               "the shipped set.\n";
  int complete = 0, initial = 0, members = 0, products = 0, level1 = 0, lower = 0;
  for (const ImportedNuclide& n : dataset.nuclides) {
    complete += n.complete;
    initial += n.initial;
    members += !n.initial && n.chainMember;
    products += !n.initial && !n.chainMember;
    level1 += n.concentrationLimit.has_value();
    lower += n.index[kIdxLowerLevels] != 0;
  }
  out += "\n## Counts\n\n";
  out += "- Names: " + std::to_string(dataset.nuclides.size()) + " (followed by END)\n";
  out += "- With data for every pathway (index numbers 1 and 2 = 1): " + std::to_string(complete) +
         "\n";
  out += "- Listed for their own sake: " + std::to_string(initial) +
         "; added as chain members: " + std::to_string(members) +
         "; added as decay products of a branch no chain follows: " + std::to_string(products) + "\n";
  out += "- With Level 1 limits: " + std::to_string(level1) +
         "; with every lower-level entry (index number 6 = 1): " + std::to_string(lower) + "\n";
  out += "- Elements in TABLEB2: " + std::to_string(dataset.elements.size()) + "\n";

  out += "\n## Names with part of their data (index number 2 = 0)\n\n"
         "Their missing coefficients are 0 in the tables.\n\n";
  for (const ImportedNuclide& n : dataset.nuclides) {
    if (!n.complete) {
      out += "- " + n.name + ": " + Status(n) +
             (n.initial       ? ""
              : n.chainMember ? " (chain member)"
                              : " (decay product)") +
             "\n";
    }
  }
  out += "\n## Nuclides not listed: SolveChain cannot evaluate them even alone\n\n"
         "They would have data for every pathway (or are N-13 or O-15), but their\n"
         "decay constant is too small for the soil buildup formula; chains end\n"
         "before them.\n\n";
  if (dataset.notListed.empty()) out += "None.\n";
  for (const std::string& n : dataset.notListed) out += "- " + n + "\n";
  out +=
      "\n## Names with dose coefficients but no decay data (not listed)\n\n"
      "The model needs a half-life for every name; chains that reach such a name\n"
      "take it as stable.\n\n";
  if (dataset.noDecayData.empty()) out += "None.\n";
  for (const std::string& n : dataset.noDecayData) out += "- " + n + "\n";
  out += "\n## Noble gases (complete by immersion and ground; inhalation and ingestion 0)\n\n";
  std::string noble;
  for (const ImportedNuclide& n : dataset.nuclides) {
    if (n.noble) noble += (noble.empty() ? "" : ", ") + n.name;
  }
  out += noble + "\n";

  out += "\n## Branches below 0.5 that chains follow\n\n"
         "The chain counts the branch as 100 % of the parent's decays.\n\n";
  std::set<std::string> followed;
  for (const ImportedNuclide& n : dataset.nuclides) {
    for (size_t m = 0; m < n.chain.fractions.size(); ++m) {
      if (n.chain.fractions[m] < 0.5) {
        followed.insert(n.chain.members[m] + " -> " + n.chain.members[m + 1] + " (" +
                        Figure(n.chain.fractions[m]) + ")");
      }
    }
  }
  for (const std::string& f : followed) out += "- " + f + "\n";
  out +=
      "\n## Branchings: the branch each chain follows\n\n"
      "For every name with more than one radioactive branch: the daughter its chain\n"
      "follows (or none), the members folded into it, and its total Level 4 dose\n"
      "against the full branched decay (the lowest and highest ratio over the\n"
      "geometries of the last section). The rule is in PROVENANCE.md.\n\n";
  for (const ImportedNuclide& n : dataset.nuclides) {
    int radioactive = 0;
    for (const BranchRecord& b : dataset.branches.branches) radioactive += b.parent == n.name;
    if (radioactive < 2) continue;
    std::string folds;
    for (const FoldRecord& f : n.folds)
      folds += (folds.empty() ? "" : ", ") + f.member + " x " + Figure(f.weight);
    char ratios[64];
    std::snprintf(ratios, sizeof ratios, "%.4f to %.4f", n.chain.lowestTotal, n.chain.highestTotal);
    out += "- " + n.name + ": " +
           (n.chain.followed.empty() ? "no branch followed" : "follows " + n.chain.followed) +
           (n.chain.followed.empty() ? "" : " (" + Figure(n.chain.fractions.front()) + ")") +
           (folds.empty() ? "" : "; folded: " + folds) + "; total " + ratios + "\n";
  }
  out +=
      "\n## Members folded into their feeder\n\n"
      "The feeder's dose factors in TABLEC5, TABLE21 (every form), TABLEC6 and TABLE22\n"
      "are its own plus the weight times the member's (BRANCHES.tbl lists the same):\n\n";
  if (dataset.branches.folds.empty()) out += "None.\n";
  for (const FoldRecord& f : dataset.branches.folds) {
    out += "- " + f.feeder + ": " + f.member + " x " + Figure(f.weight) + " (" + f.comment + ")\n";
  }
  out +=
      "\n## Short-lived isomers folded into their parent\n\n"
      "The isomer's daughters attach to the parent and its coefficients are not\n"
      "added (the rule is in PROVENANCE.md). Chains that pass a fold:\n\n";
  bool any = false;
  for (const ImportedNuclide& n : dataset.nuclides) {
    if (n.chain.folded.empty()) continue;
    std::string folds;
    for (const std::string& f : n.chain.folded) folds += (folds.empty() ? "" : "; ") + f;
    out += "- " + n.name + ": " + folds + "\n";
    any = true;
  }
  if (!any) out += "None.\n";
  out += "\n## Chains ended before an equal decay constant, or at 19 members\n\n";
  any = false;
  for (const ImportedNuclide& n : dataset.nuclides) {
    if (n.chain.end.find("before ") != std::string::npos ||
        n.chain.members.size() == static_cast<size_t>(kMaxChainMembers)) {
      out += "- " + n.name + ": " +
             (n.chain.members.size() == static_cast<size_t>(kMaxChainMembers) ? "19 members, " + n.chain.end
                                                                              : n.chain.end) +
             "\n";
      any = true;
    }
  }
  if (!any) out += "None.\n";
  out += "\n## Chains shortened for numerical soundness\n\n";
  any = false;
  for (const ImportedNuclide& n : dataset.nuclides) {
    if (!n.chain.shortenedBecause.empty()) {
      out += "- " + n.name + ": " + std::to_string(n.chain.builtMembers) + " -> " +
             std::to_string(n.chain.members.size()) + " members; " + n.chain.shortenedBecause +
             "\n";
      any = true;
    }
  }
  if (!any) out += "None.\n";

  out += "\n## Transfer factors not the element's own\n\n";
  for (const ImportedTransfer& t : dataset.elements) {
    for (const std::string& f : t.fallbacks) out += "- " + t.symbol + " " + f + "\n";
    if (t.symbol == "H" || t.symbol == "C" || IsNobleElement(t.symbol)) {
      out += "- " + t.symbol + ": " + t.comment + "\n";
    }
  }

  out += "\n## Level 4 parameters with a value marked \"recalled, not verified\"\n\n";
  for (const ImportedParameter& p : dataset.parameters) {
    if (!p.recalledInvolved) continue;
    out += "- " + p.name + " = " + Real(p.value) +
           (p.recalledUsed ? " (open: the value kept is a recalled one)"
                           : " (the value kept is verified or derived)") +
           ": " + p.comment + "\n";
  }

  out += "\n## Names in the Level 1 tables without data for every pathway\n\n";
  for (const ImportedNuclide& n : dataset.nuclides) {
    if (!n.complete && (n.concentrationLimit || n.possessionLimit)) {
      out += "- " + n.name + " (" + Status(n) + "): Level 4 only\n";
    }
  }
  out += "\n" + branchingNotes;
  out += "\n" + std::string(kFloorSectionHeading) +
         "\n\nNot derived yet: `talven-tables derive` writes this section.\n";
  return out;
}

}  // namespace talven
