// The container's side of a hosted control: before a control changes a
// property it asks the site for leave to edit it, and afterwards tells the
// site that it changed (so a designer marks the window's design data as
// modified). A control without a site edits freely and tells no one.
#pragma once

#include <QFont>

#include <string_view>

namespace zelt {

class ControlSite {
public:
    virtual ~ControlSite() = default;
    // False refuses the edit: the control then changes nothing and notifies nothing.
    virtual bool RequestEdit(std::string_view property) = 0;
    virtual void OnChanged(std::string_view property) = 0;
    // The font the container offers its controls.
    virtual QFont AmbientFont() const { return QFont(); }
};

// A control's link to its site, with the two questions it asks.
class SiteLink {
public:
    void SetSite(ControlSite* site) { site_ = site; }
    ControlSite* Site() const { return site_; }
    bool AskLeave(std::string_view property) const { return site_ == nullptr || site_->RequestEdit(property); }
    void Notify(std::string_view property) const
    {
        if (site_ != nullptr) site_->OnChanged(property);
    }

private:
    ControlSite* site_ = nullptr;
};

} // namespace zelt
