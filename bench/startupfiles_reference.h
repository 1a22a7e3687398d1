// The INI lookups as they were before files were parsed once: each key read
// reads and splits the whole file again. Kept here as the reference the
// start-up file benchmark measures against.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zelt::reference {

// The value of the key, or the default; cut to 1023 characters.
std::string ReadProfileStringPerKey(std::string_view section, std::string_view key, std::string_view defaultText,
                                    const std::string& path);
bool HoldsAnySectionPerKey(const std::vector<std::string>& sections, const std::string& path);
// Every (section, key) of the file, in its order.
std::vector<std::pair<std::string, std::string>> KeysOf(const std::string& path);

} // namespace zelt::reference
