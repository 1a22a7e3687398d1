// Plain-text report files that grow by one block per run.
#pragma once

#include <string>
#include <string_view>

namespace zelt {

// Appends the bytes to the file, creating it when it is missing; false when
// the file could not be opened or written whole.
bool AppendToFile(const std::string& path, std::string_view bytes);

} // namespace zelt
