/*
 * Holds the one file dialog service of the program and runs the dialogs through it. A dialog
 * passes its own settings to the service and takes back only what the user chose. Filter texts are
 * split here into descriptions and pattern lists.
 */
#include "platform/filedialog.h"

namespace zelt {

namespace {
FileDialogService* installedService = nullptr;
}

void SetFileDialogService(FileDialogService* service) { installedService = service; }

FileDialogService* CurrentFileDialogService() { return installedService; }

// Even parts are descriptions, odd ones pattern lists: "A|*.x; *.y|B" gives A with "*.x" and
// "*.y", and B, which has no list, with "*.*". An empty filter gives no pairs.
std::vector<FilterPair> ParseDialogFilter(std::string_view filter)
{
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (start <= filter.size() && !filter.empty()) {
        const size_t bar = filter.find('|', start);
        const size_t end = bar == std::string_view::npos ? filter.size() : bar;
        parts.push_back(filter.substr(start, end - start));
        if (bar == std::string_view::npos) break;
        start = bar + 1;
    }
    std::vector<FilterPair> pairs;
    for (size_t i = 0; i < parts.size(); i += 2) {
        FilterPair pair{std::string(parts[i]), {}};
        if (i + 1 < parts.size()) {
            std::string_view list = parts[i + 1];
            size_t from = 0;
            while (from <= list.size()) {
                const size_t semi = list.find(';', from);
                const size_t to = semi == std::string_view::npos ? list.size() : semi;
                std::string_view pattern = list.substr(from, to - from);
                while (!pattern.empty() && pattern.front() == ' ') pattern.remove_prefix(1);
                while (!pattern.empty() && pattern.back() == ' ') pattern.remove_suffix(1);
                if (!pattern.empty()) pair.patterns.emplace_back(pattern);
                if (semi == std::string_view::npos) break;
                from = semi + 1;
            }
        }
        if (pair.patterns.empty()) pair.patterns.emplace_back("*.*");
        pairs.push_back(std::move(pair));
    }
    return pairs;
}

int CommonDialog::Show(FileDialogKind kind)
{
    // A result starts out cancelled, so a missing service or one that throws ends as a cancel,
    // with FileName and FilterIndex untouched.
    FileDialogResult result;
    if (FileDialogService* service = CurrentFileDialogService()) {
        try {
            result = service->Run(kind, *this);
        } catch (...) {
            result = FileDialogResult{};
        }
    }
    if (result.cancelled) {
        error_ = kDialogCancelError;
        return error_;
    }
    FileName = result.fileName;
    if (result.filterIndex > 0) FilterIndex = result.filterIndex;
    error_ = 0;
    return 0;
}

} // namespace zelt
