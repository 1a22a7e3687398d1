// The clipboard in its plain-text format. The program uses the system
// clipboard; tests install a double.
#pragma once

#include <string>

namespace zelt {

class ClipboardService {
public:
    virtual ~ClipboardService() = default;
    virtual void Clear() = 0;
    // Texts are UTF-8.
    virtual void SetText(const std::string& text) = 0;
    // The empty text when the clipboard holds no text.
    virtual std::string GetText() = 0;
};

// Installs the service (nullptr: the system clipboard).
void SetClipboardService(ClipboardService* service);
ClipboardService& Clipboard();

} // namespace zelt
