// The library's four entry points and its class objects.
#include "valtrix/valtrix.h"
#include "valtrix/valtrixexport.h"
#include "valtrix/valtrixserver.h"

namespace zelt {

ServerLifetime& ValtrixServer()
{
    static ServerLifetime server;
    return server;
}

namespace {

ClassFactory* ValtrixFactory()
{
    static SimpleClassFactory factory(ValtrixServer(), [](QWidget* parent) -> QWidget* { return new Valtrix(parent); });
    return &factory;
}

} // namespace

} // namespace zelt

using namespace zelt;

extern "C" {

VALTRIX_EXPORT int32_t DllRegisterServer(void)
{
    try {
        ClassRecord control;
        control.ClassId = kValtrixClassId;
        control.ProgId = kValtrixProgId;
        control.Description = "Valtrix numeric text box";
        control.Library = LibraryPathOf(reinterpret_cast<const void*>(&DllRegisterServer));
        control.IsControl = true;
        ClassRegistry::Instance().Register(control);
        return kHostOk;
    } catch (...) {
        return kHostFalse;
    }
}

VALTRIX_EXPORT int32_t DllUnregisterServer(void)
{
    ClassRegistry::Instance().Unregister(kValtrixClassId);
    return kHostOk;
}

// The class object (a zelt::ClassFactory) of a class this library serves.
VALTRIX_EXPORT int32_t DllGetClassObject(const char* classId, void** classObject)
{
    if (classObject == nullptr) return kHostInvalidArgument;
    *classObject = nullptr;
    if (classId == nullptr) return kHostInvalidArgument;
    if (ClassRegistry::SameId(classId, kValtrixClassId)) {
        *classObject = ValtrixFactory();
        return kHostOk;
    }
    return kHostClassNotAvailable;
}

VALTRIX_EXPORT int32_t DllCanUnloadNow(void)
{
    return ValtrixServer().CanUnload() ? kHostOk : kHostFalse;
}

} // extern "C"
