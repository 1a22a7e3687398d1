/*
 * Gives the program one access point to the clipboard: Clipboard() returns the installed service,
 * or the Qt-backed one when none is installed.
 */
#include "platform/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace zelt {

namespace {

class SystemClipboard : public ClipboardService {
public:
    void Clear() override
    {
        if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->clear();
    }
    void SetText(const std::string& text) override
    {
        if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(QString::fromStdString(text));
    }
    std::string GetText() override
    {
        QClipboard* clipboard = QGuiApplication::clipboard();
        return clipboard != nullptr ? clipboard->text().toStdString() : std::string();
    }
};

SystemClipboard systemClipboard;
// Not owned: an installed service must outlive its use here, until another or nullptr replaces it.
ClipboardService* installedService = nullptr;

} // namespace

void SetClipboardService(ClipboardService* service) { installedService = service; }

ClipboardService& Clipboard() { return installedService != nullptr ? *installedService : systemClipboard; }

} // namespace zelt
