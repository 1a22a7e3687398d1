// A private runtime folder ($XDG_RUNTIME_DIR) for the life of a test, so
// that the link sockets of parallel test runs never meet.
#pragma once

#include "support/tempdir.h"

#include <QByteArray>
#include <QtGlobal>

namespace zelt::test {

class ScopedRuntimeFolder {
public:
    ScopedRuntimeFolder() : saved_(qgetenv("XDG_RUNTIME_DIR")), had_(qEnvironmentVariableIsSet("XDG_RUNTIME_DIR"))
    {
        qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(folder.path()));
    }
    ~ScopedRuntimeFolder()
    {
        if (had_)
            qputenv("XDG_RUNTIME_DIR", saved_);
        else
            qunsetenv("XDG_RUNTIME_DIR");
    }
    ScopedRuntimeFolder(const ScopedRuntimeFolder&) = delete;
    ScopedRuntimeFolder& operator=(const ScopedRuntimeFolder&) = delete;

    TempDir folder;

private:
    QByteArray saved_;
    bool had_;
};

} // namespace zelt::test
