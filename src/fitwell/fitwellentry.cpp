// The library's four entry points and the classes behind them.
#include "fitwell/controlfitwell.h"
#include "fitwell/fitwellserver.h"
#include "fitwell/pagefitwell.h"

namespace zelt {

LibraryServer& FitwellLibrary()
{
    static LibraryServer* server = [] {
        auto* s = new LibraryServer; // lives as long as the library's code
        s->Serve({kFitwellClassId, kFitwellProgId, "Fitwell form sizing control", {}, true, {kPageFitwellClassId}},
                 [](QWidget* parent) -> QWidget* { return new controlFitwell(parent); });
        s->Serve({kPageFitwellClassId, kPageFitwellProgId, "Fitwell property page", {}, false, {}},
                 [](QWidget* parent) -> QWidget* { return new pageFitwell(parent); });
        return s;
    }();
    return *server;
}

ServerLifetime& FitwellServer()
{
    return FitwellLibrary().Lifetime();
}

namespace {

// An address inside this library, to find its file by.
void LibraryAnchor() {}

} // namespace

} // namespace zelt

using zelt::FitwellLibrary;

extern "C" {

FITWELL_EXPORT int32_t DllRegisterServer(void)
{
    return FitwellLibrary().RegisterServer(reinterpret_cast<const void*>(&zelt::LibraryAnchor));
}

FITWELL_EXPORT int32_t DllUnregisterServer(void)
{
    return FitwellLibrary().UnregisterServer();
}

// The class object (a zelt::ClassFactory) of a class this library serves.
FITWELL_EXPORT int32_t DllGetClassObject(const char* classId, void** classObject)
{
    return FitwellLibrary().GetClassObject(classId, classObject);
}

FITWELL_EXPORT int32_t DllCanUnloadNow(void)
{
    return FitwellLibrary().CanUnloadNow();
}

} // extern "C"
