// The identity of a reference table set: which of the fifteen files a folder
// holds, how many nuclide names its list has and a SHA-256 digest over the
// files, so that a user can say exactly which data a run used.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace talven {

struct TableSetIdentity {
  std::vector<std::string> missing;  // the table files the folder lacks ("TABLE2.DAT")
  int nameCount = 0;                 // names in NUCS.DAT before "END" (at most 1000)
  std::string sha256;                // 64 hex digits over the fifteen files; "" when any is missing
};

// Whether the folder holds any of the fifteen table files.
bool HoldsTables(const std::filesystem::path& folder);

// The table files ("TABLE2.DAT") that the folder lacks or that cannot be
// opened for reading, in the order of the identity's digest; their
// contents are not read.
std::vector<std::string> MissingTables(const std::filesystem::path& folder);

// The identity of the table set in the folder. The digest is taken over the
// bytes of the fifteen files one after the other, in the order NUCS, INDX,
// TABLE2, TABLE3, TABLE7, TABLE21, TABLE22, TABLEC5, TABLEC6, TABLEB2,
// HALFLIFE, TREE, XMPTCON, XMPTPOS, TABLEL4 (so that
// "cat NUCS.DAT INDX.DAT ... TABLEL4.DAT | sha256sum" gives the same).
TableSetIdentity IdentifyTableSet(const std::filesystem::path& folder);

}  // namespace talven
