// A private runtime folder ($XDG_RUNTIME_DIR) and temporary folder ($TMPDIR)
// for the life of a test, so that the link sockets and save locks of parallel
// test runs never meet.
#pragma once

#include "support/tempdir.h"

#include <cstdlib>
#include <optional>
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
        explicit Variable(const char* name) : name_(name)
        {
            if (const char* value = std::getenv(name)) saved_ = value;
        }
        ~Variable()
        {
            if (saved_)
                setenv(name_, saved_->c_str(), 1);
            else
                unsetenv(name_);
        }
        void Set(const std::string& value) { setenv(name_, value.c_str(), 1); }

    private:
        const char* name_;
        std::optional<std::string> saved_;
    };
    Variable runtime_{"XDG_RUNTIME_DIR"};
    Variable tmp_{"TMPDIR"};
};

} // namespace zelt::test
