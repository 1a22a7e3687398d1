// The windows other windows of ours call, as typed interfaces: a caller finds
// one with WindowCatalog::Find<Interface>() and never names the window's class
// or calls a procedure by its name.
#pragma once

#include <string>

namespace zelt {

// The radio parameter editor.
class RadioParmsEditor {
public:
    // Shows the current UserParms in the editor's copy.
    virtual void UpdateChanges() = 0;
    // Commits the editor's copy to UserParms once it passes the frequency check.
    virtual bool SaveChanges() = 0;
    // Shows the channel frequency that failed the check.
    virtual void SelectFrequencyInError(int freqIndex) = 0;

protected:
    ~RadioParmsEditor() = default;
};

// A terminal window: another window writes marker text into its receive
// display. The four terminals share their class, so a caller takes each one
// by its name from the catalog (while it is loaded) and casts to this.
class TerminalWindow {
public:
    virtual void RxSpecial(const std::string& text) = 0;

protected:
    ~TerminalWindow() = default;
};

} // namespace zelt
