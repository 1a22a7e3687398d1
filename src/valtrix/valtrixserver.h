// The Valtrix library's own server state: its live objects and locks, and
// the identities of its classes.
#pragma once

#include "platform/controlhost/classregistry.h"

namespace zelt {

inline constexpr char kValtrixClassId[] = "{5B0F3C1E-7A24-4C8E-9D31-2E6A1F0B7C42}";
inline constexpr char kValtrixProgId[] = "ValtrixControl.Valtrix";
inline constexpr char kPropertyValtrixClassId[] = "{8D1E6A53-0F27-4B8D-96C4-3A5B7E2F1D08}";
inline constexpr char kPropertyValtrixProgId[] = "ValtrixControl.propertyValtrix";

LibraryServer& ValtrixLibrary();
ServerLifetime& ValtrixServer();

} // namespace zelt
