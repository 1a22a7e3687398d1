// A private runtime folder ($XDG_RUNTIME_DIR) and temporary folder ($TMPDIR)
// for the life of a test, so that the link sockets of parallel test runs
// never meet.
#pragma once

#include "support/tempdir.h"

#include <QByteArray>
#include <QtGlobal>

#include <string>

namespace zelt::test {

class ScopedRuntimeFolder {
public:
    ScopedRuntimeFolder()
    {
        runtime_.Set(folder.path());
        tmp_.Set(temp.path());
    }
    ScopedRuntimeFolder(const ScopedRuntimeFolder&) = delete;
    ScopedRuntimeFolder& operator=(const ScopedRuntimeFolder&) = delete;

    TempDir folder;
    TempDir temp;

private:
    // One variable, put back as it was.
    class Variable {
    public:
        explicit Variable(const char* name) : name_(name), saved_(qgetenv(name)), had_(qEnvironmentVariableIsSet(name)) {}
        ~Variable()
        {
            if (had_)
                qputenv(name_, saved_);
            else
                qunsetenv(name_);
        }
        void Set(const std::string& value) { qputenv(name_, QByteArray::fromStdString(value)); }

    private:
        const char* name_;
        QByteArray saved_;
        bool had_;
    };
    Variable runtime_{"XDG_RUNTIME_DIR"};
    Variable tmp_{"TMPDIR"};
};

} // namespace zelt::test
