// The Fitwell library's own server state and class identities.
#pragma once

#include "platform/controlhost/classregistry.h"

namespace zelt {

inline constexpr char kFitwellClassId[] = "{9E4B7D20-3C61-4F0A-8B5E-71D2C9A4E613}";
inline constexpr char kFitwellProgId[] = "Fitwell.controlFitwell";
inline constexpr char kPageFitwellClassId[] = "{C2A85F17-6D3E-4B9C-A047-5E18F3B6D290}";
inline constexpr char kPageFitwellProgId[] = "Fitwell.pageFitwell";

LibraryServer& FitwellLibrary();
ServerLifetime& FitwellServer();

} // namespace zelt
