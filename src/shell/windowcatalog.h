// The program's windows by name: each with its single instance, created on
// first use, and its settings section. The shell reaches every window through
// here, by name: it opens them, sets their public members before showing
// them, calls their public procedures and restores and saves their settings.
#pragma once

#include "shell/childform.h"
#include "shell/programshell.h"

#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zelt {

// Creates a window's instance.
using FormFactory = std::function<std::unique_ptr<ChildForm>()>;

template <typename Form>
FormFactory Make()
{
    return [] { return std::unique_ptr<ChildForm>(std::make_unique<Form>()); };
}

// A public member set right after the instance is created (the terminal
// instances' `thisFormType`).
using FormMember = std::pair<const char*, QVariant>;

class WindowCatalog {
public:
    WindowCatalog();
    ~WindowCatalog();
    WindowCatalog(const WindowCatalog&) = delete;
    WindowCatalog& operator=(const WindowCatalog&) = delete;

    // Adds a window. Windows with a section are restored and saved in the
    // order they were added; an empty section keeps no settings.
    void Add(std::string name, std::string section, FormFactory factory, std::vector<FormMember> members = {});

    bool Has(std::string_view name) const;
    std::vector<std::string> Names() const;
    // The window's section ("" for an unknown window or one without settings).
    std::string Section(std::string_view name) const;

    // The window's instance, created on first use (nullptr for an unknown name).
    ChildForm* Form(std::string_view name);
    // The instance only if it exists already.
    ChildForm* Existing(std::string_view name) const;
    // The name of an instance ("" for another object).
    std::string NameOf(const ChildForm* form) const;

    // Public members by name, as the window declares them (a window that
    // declares no such member keeps the value as a member of its own).
    bool SetMember(std::string_view name, const char* member, const QVariant& value);
    QVariant Member(std::string_view name, const char* member);
    // The window's public `loaded`.
    bool IsLoaded(std::string_view name);

    // Opens a window as the menus do: to the front when its `loaded` is True,
    // shown modeless otherwise.
    void Open(std::string_view name);
    // Calls a public procedure without arguments by name; false when the
    // window has none.
    bool Call(std::string_view name, const char* procedure);
    // Calls a public procedure without arguments that answers a Boolean; no
    // answer when the window has none.
    std::optional<bool> CallForAnswer(std::string_view name, const char* procedure);

    // Names the window that serves an interface (or is of a class), so that
    // other windows reach it by its type instead of its name.
    template <typename Interface>
    void Provide(std::string name)
    {
        providers_[std::type_index(typeid(Interface))] = std::move(name);
    }
    // The window that serves the interface, created on first use; nullptr
    // when no window serves it.
    template <typename Interface>
    Interface* Find()
    {
        return dynamic_cast<Interface*>(Form(Provider(typeid(Interface))));
    }
    // The same, only while the window's `loaded` is True.
    template <typename Interface>
    Interface* FindLoaded()
    {
        ChildForm* form = Form(Provider(typeid(Interface)));
        return form != nullptr && form->loaded ? dynamic_cast<Interface*>(form) : nullptr;
    }
    // Opens the window that serves the interface as Open does, and gives it.
    template <typename Interface>
    Interface* OpenFor()
    {
        const std::string name = Provider(typeid(Interface));
        Open(name);
        return dynamic_cast<Interface*>(Existing(name));
    }

    // Every window with a section, in order: RestoreFormParameters with the
    // settings file and its section, and SaveFormParameters.
    void RestoreAll(const std::string& settingsFile);
    void SaveAll(const std::string& settingsFile);

    // Unloads every loaded window; false when one of them refused.
    bool UnloadAll(UnloadMode mode);

private:
    struct Entry {
        std::string name;
        std::string section;
        FormFactory factory;
        std::vector<FormMember> members;
        std::unique_ptr<ChildForm> form;
    };

    Entry* Find(std::string_view name);
    const Entry* Find(std::string_view name) const;
    std::string Provider(const std::type_info& type) const;

    std::vector<Entry> entries_;
    std::unordered_map<std::type_index, std::string> providers_;
};

// The window of the main window's catalog that serves the interface, created
// on first use; nullptr without a main window or without such a window.
template <typename Interface>
Interface* FindProgramWindow()
{
    ProgramShell* shell = Shell();
    return shell != nullptr ? shell->Catalog().Find<Interface>() : nullptr;
}

} // namespace zelt
