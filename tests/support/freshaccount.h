// A user account as on its first day, for the fixture's lifetime: $HOME is an
// empty temporary folder (no ~/.config, no ~/.local), the XDG folder variables
// are unset and no folder override is in force. The environment is put back
// afterwards.
#pragma once

#include "core/appfolders.h"
#include "support/tempdir.h"

#include <cstdlib>
#include <optional>
#include <string>

namespace zelt::test {

class FreshAccount {
public:
    FreshAccount()
    {
        SetConfigFolder({});
        SetDataFolder({});
        for (Variable& v : saved_) {
            if (const char* value = std::getenv(v.name)) v.value = value;
            unsetenv(v.name);
        }
        setenv("HOME", home_.path().c_str(), 1);
    }
    ~FreshAccount()
    {
        for (const Variable& v : saved_) {
            if (v.value)
                setenv(v.name, v.value->c_str(), 1);
            else
                unsetenv(v.name);
        }
    }
    FreshAccount(const FreshAccount&) = delete;
    FreshAccount& operator=(const FreshAccount&) = delete;

    const std::string& home() const { return home_.path(); }
    // Neither $HOME nor any XDG folder variable.
    void WithoutHome() { unsetenv("HOME"); }

private:
    struct Variable {
        const char* name;
        std::optional<std::string> value;
    };
    TempDir home_;
    Variable saved_[3]{{"HOME", {}}, {"XDG_CONFIG_HOME", {}}, {"XDG_DATA_HOME", {}}};
};

} // namespace zelt::test
