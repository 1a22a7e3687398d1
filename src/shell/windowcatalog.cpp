/*
 * Keeps one entry for each window name and creates the window's instance when Form is first asked
 * for it. Most operations by name go through Form, so even a query such as Member or IsLoaded can
 * create a window. Existing, NameOf and UnloadAll look only at instances already there. Lookups by
 * type first turn the type into a name through Provider and then take the same path.
 */
#include "shell/windowcatalog.h"

#include <QMdiSubWindow>
#include <QPointer>
#include <vector>

namespace zelt {

WindowCatalog::WindowCatalog() = default;

WindowCatalog::~WindowCatalog()
{
    // The windows go first, out of their frames, then the empty frames.
    std::vector<QPointer<QMdiSubWindow>> frames;
    for (Entry& entry : entries_) {
        if (entry.form) frames.emplace_back(entry.form->TakeFrame());
    }
    for (Entry& entry : entries_) entry.form.reset();
    // A frame that was deleted along with its window has left its QPointer null, and deleting null
    // does nothing.
    for (const QPointer<QMdiSubWindow>& frame : frames) delete frame.data();
}

void WindowCatalog::Add(std::string name, std::string section, FormFactory factory, std::vector<FormMember> members)
{
    // The first entry under a name stays; a second Add with that name is dropped, so an instance
    // already handed out is not replaced.
    if (Has(name)) return;
    entries_.push_back(Entry{std::move(name), std::move(section), std::move(factory), std::move(members), nullptr});
}

WindowCatalog::Entry* WindowCatalog::Find(std::string_view name)
{
    return const_cast<Entry*>(static_cast<const WindowCatalog*>(this)->Find(name));
}

// The pointer is good only until the next Add, which may move the entries to new storage. The
// instances themselves stay where they are.
const WindowCatalog::Entry* WindowCatalog::Find(std::string_view name) const
{
    for (const Entry& entry : entries_) {
        if (entry.name == name) return &entry;
    }
    return nullptr;
}

std::string WindowCatalog::Provider(const std::type_info& type) const
{
    const auto found = providers_.find(std::type_index(type));
    return found != providers_.end() ? found->second : std::string();
}

bool WindowCatalog::Has(std::string_view name) const { return Find(name) != nullptr; }

std::vector<std::string> WindowCatalog::Names() const
{
    std::vector<std::string> names;
    for (const Entry& entry : entries_) names.push_back(entry.name);
    return names;
}

std::string WindowCatalog::Section(std::string_view name) const
{
    const Entry* entry = Find(name);
    return entry != nullptr ? entry->section : std::string();
}

ChildForm* WindowCatalog::Form(std::string_view name)
{
    Entry* entry = Find(name);
    if (entry == nullptr) return nullptr;
    if (!entry->form && entry->factory) {
        try {
            entry->form = entry->factory();
        } catch (...) {
            // A factory that throws counts as one that gave no window: Form returns nullptr, and
            // the next call tries the factory again.
            entry->form.reset();
        }
        if (entry->form) {
            entry->form->setObjectName(QString::fromStdString(entry->name));
            for (const auto& [member, value] : entry->members) entry->form->setProperty(member, value);
        }
    }
    return entry->form.get();
}

ChildForm* WindowCatalog::Existing(std::string_view name) const
{
    const Entry* entry = Find(name);
    return entry != nullptr ? entry->form.get() : nullptr;
}

std::string WindowCatalog::NameOf(const ChildForm* form) const
{
    for (const Entry& entry : entries_) {
        // The null test matters: without it a null `form` would match the first entry whose window
        // has not been created yet.
        if (form != nullptr && entry.form.get() == form) return entry.name;
    }
    return {};
}

bool WindowCatalog::SetMember(std::string_view name, const char* member, const QVariant& value)
{
    ChildForm* form = Form(name);
    if (form == nullptr) return false;
    // A declared member takes the value when it converts to the member's type;
    // an undeclared one is kept as a member of the window's own.
    const bool declared = form->metaObject()->indexOfProperty(member) >= 0;
    // setProperty returns false for an undeclared member even though it stores the value, so
    // `!declared` turns that case into success. False is left for a declared member that did not
    // take the value.
    return form->setProperty(member, value) || !declared;
}

QVariant WindowCatalog::Member(std::string_view name, const char* member)
{
    ChildForm* form = Form(name);
    return form != nullptr ? form->property(member) : QVariant();
}

bool WindowCatalog::IsLoaded(std::string_view name)
{
    ChildForm* form = Form(name);
    return form != nullptr && form->loaded;
}

void WindowCatalog::Open(std::string_view name)
{
    ChildForm* form = Form(name);
    if (form != nullptr) form->Open();
}

bool WindowCatalog::Call(std::string_view name, const char* procedure) { return CallByName(Form(name), procedure); }

std::optional<bool> WindowCatalog::CallForAnswer(std::string_view name, const char* procedure)
{
    return CallByNameForAnswer(Form(name), procedure);
}

void WindowCatalog::RestoreAll(const std::string& settingsFile)
{
    for (Entry& entry : entries_) {
        if (entry.section.empty()) continue;
        // Form creates windows that were never opened, so their settings are in place before they
        // are first shown.
        if (ChildForm* form = Form(entry.name)) form->RestoreFormParameters(settingsFile, entry.section);
    }
}

void WindowCatalog::SaveAll(const std::string& settingsFile)
{
    for (Entry& entry : entries_) {
        if (entry.section.empty()) continue;
        if (ChildForm* form = Form(entry.name)) form->SaveFormParameters(settingsFile, entry.section);
    }
}

bool WindowCatalog::UnloadAll(UnloadMode mode)
{
    bool all = true;
    for (Entry& entry : entries_) {
        // A refusal does not end the loop: with three loaded windows and the second refusing, the
        // first and third are still unloaded and the result is false.
        if (entry.form && entry.form->IsFormLoaded() && !entry.form->Unload(mode)) all = false;
    }
    return all;
}

} // namespace zelt
