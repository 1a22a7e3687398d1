// The library's four entry points and the classes behind them.
#include "valtrix/propertyvaltrix.h"
#include "valtrix/valtrix.h"
#include "valtrix/valtrixserver.h"

namespace zelt {

LibraryServer& ValtrixLibrary()
{
    static LibraryServer* server = [] {
        auto* s = new LibraryServer; // lives as long as the library's code
        s->Serve({kValtrixClassId, kValtrixProgId, "Valtrix numeric text box", {}, true, {kPropertyValtrixClassId}},
                 [](QWidget* parent) -> QWidget* { return new Valtrix(parent); });
        s->Serve({kPropertyValtrixClassId, kPropertyValtrixProgId, "Valtrix property page", {}, false, {}},
                 [](QWidget* parent) -> QWidget* { return new propertyValtrix(parent); });
        return s;
    }();
    return *server;
}

ServerLifetime& ValtrixServer()
{
    return ValtrixLibrary().Lifetime();
}

namespace {

// An address inside this library, to find its file by.
void LibraryAnchor() {}

} // namespace

} // namespace zelt

using zelt::ValtrixLibrary;

extern "C" {

VALTRIX_EXPORT int32_t DllRegisterServer(void)
{
    return ValtrixLibrary().RegisterServer(reinterpret_cast<const void*>(&zelt::LibraryAnchor));
}

VALTRIX_EXPORT int32_t DllUnregisterServer(void)
{
    return ValtrixLibrary().UnregisterServer();
}

// The class object (a zelt::ClassFactory) of a class this library serves.
VALTRIX_EXPORT int32_t DllGetClassObject(const char* classId, void** classObject)
{
    return ValtrixLibrary().GetClassObject(classId, classObject);
}

VALTRIX_EXPORT int32_t DllCanUnloadNow(void)
{
    return ValtrixLibrary().CanUnloadNow();
}

} // extern "C"
