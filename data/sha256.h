// SHA-256 of a byte string, for the identity of a table set and the
// checksums of the figures a table set is imported from.
#pragma once

#include <string>
#include <string_view>

namespace talven {

// The digest as 64 lower-case hex digits.
std::string Sha256Hex(std::string_view bytes);

}  // namespace talven
