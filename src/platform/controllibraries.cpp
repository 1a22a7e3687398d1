/*
 * Loads a library and lets it register its own classes.
 */
#include "platform/controllibraries.h"

#include "platform/controlhost/classregistry.h"

#include <QLibrary>
#include <QString>

namespace zelt {

bool RegisterControlLibrary(const std::string& path)
{
    // QLibrary does not unload in its destructor, so this local object may go.
    QLibrary library(QString::fromStdString(path));
    if (!library.load()) return false;
    using RegisterServerProc = int32_t (*)();
    const auto registerServer = reinterpret_cast<RegisterServerProc>(library.resolve("DllRegisterServer"));
    return registerServer != nullptr && registerServer() == kHostOk;
}

} // namespace zelt
