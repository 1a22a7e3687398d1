// A control site for tests: records every request-edit and changed
// notification in order, and refuses the edits it is told to refuse.
#pragma once

#include "platform/controlhost/controlsite.h"

#include <QGuiApplication>

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zelt::test {

class RecordingSite : public ControlSite {
public:
    bool RequestEdit(std::string_view property) override
    {
        log.push_back("request " + std::string(property));
        return !refuseAll && refused.count(std::string(property)) == 0;
    }

    void OnChanged(std::string_view property) override
    {
        log.push_back("changed " + std::string(property));
        changed.emplace_back(property);
    }

    QFont AmbientFont() const override { return ambientFont.value_or(QGuiApplication::font()); }

    std::vector<std::string> log;     // "request X" and "changed X", in order
    std::vector<std::string> changed; // the changed notifications alone
    std::set<std::string> refused;
    bool refuseAll = false;
    std::optional<QFont> ambientFont; // the application's font unless set
};

} // namespace zelt::test
