// In-process class registration for the two control libraries, in place of
// the system's component registry. Each library offers the four entry points
// as C functions (reached per library by dlsym, as a host reaches a DLL's
// exports); they register their class records here, hand out class objects
// that create the controls and property pages, and report whether objects of
// theirs are still alive. Nothing is written to disk.
//
// Header-only: every library and the program compile it in, and the registry
// is one per process (its instance has default visibility, so the dynamic
// linker unifies the copies).
#pragma once

#include <QObject>
#include <QWidget>

#include <dlfcn.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelt {

// Results of the entry points and class objects, with the values a host of
// the original components expects.
enum HostResult : int32_t {
    kHostOk = 0,
    kHostFalse = 1,
    kHostClassNotAvailable = static_cast<int32_t>(0x80040111u),
    kHostInvalidArgument = static_cast<int32_t>(0x80070057u),
};

struct ClassRecord {
    std::string ClassId;    // "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}"
    std::string ProgId;     // "ValtrixControl.Valtrix"
    std::string Description;
    std::string Library;    // path of the library file that serves the class
    bool IsControl = false;
    std::vector<std::string> PropertyPages; // class ids of the class's property pages
};

class ClassRegistry {
public:
    __attribute__((visibility("default"))) static ClassRegistry& Instance()
    {
        static ClassRegistry registry;
        return registry;
    }

    // A record with the same class id is replaced.
    void Register(const ClassRecord& record)
    {
        Unregister(record.ClassId);
        records_.push_back(record);
    }

    bool Unregister(std::string_view classId)
    {
        const auto it = std::remove_if(records_.begin(), records_.end(),
                                       [&](const ClassRecord& r) { return SameId(r.ClassId, classId); });
        const bool found = it != records_.end();
        records_.erase(it, records_.end());
        return found;
    }

    std::optional<ClassRecord> FindByClassId(std::string_view classId) const
    {
        for (const ClassRecord& r : records_)
            if (SameId(r.ClassId, classId)) return r;
        return std::nullopt;
    }

    std::optional<ClassRecord> FindByProgId(std::string_view progId) const
    {
        for (const ClassRecord& r : records_)
            if (SameId(r.ProgId, progId)) return r;
        return std::nullopt;
    }

    const std::vector<ClassRecord>& Records() const { return records_; }

    // Identifiers compare without regard to ASCII case.
    static bool SameId(std::string_view a, std::string_view b)
    {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                   auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
                   return lower(x) == lower(y);
               });
    }

private:
    ClassRegistry() = default;
    std::vector<ClassRecord> records_;
};

// Live objects and locks of one library; it may be unloaded when both are 0.
class ServerLifetime {
public:
    void ObjectCreated() { ++objects_; }
    void ObjectDestroyed()
    {
        if (objects_ > 0) --objects_;
    }
    void Lock(bool lock)
    {
        if (lock) ++locks_;
        else if (locks_ > 0) --locks_;
    }
    int LiveObjects() const { return objects_; }
    bool CanUnload() const { return objects_ == 0 && locks_ == 0; }

private:
    int objects_ = 0;
    int locks_ = 0;
};

// A member of every object a library hands out: counts it alive for its lifetime.
class LiveObjectToken {
public:
    explicit LiveObjectToken(ServerLifetime& server) : server_(server) { server_.ObjectCreated(); }
    ~LiveObjectToken() { server_.ObjectDestroyed(); }
    LiveObjectToken(const LiveObjectToken&) = delete;
    LiveObjectToken& operator=(const LiveObjectToken&) = delete;

private:
    ServerLifetime& server_;
};

// The class object of one class: creates its instances.
class ClassFactory {
public:
    virtual ~ClassFactory() = default;
    // A new instance as a child of the parent (or a top-level widget), or nullptr.
    virtual QWidget* CreateInstance(QWidget* parent) = 0;
    virtual void LockServer(bool lock) = 0;
};

// The file of the library that holds the given code address ("" when unknown).
inline std::string LibraryPathOf(const void* address)
{
    Dl_info info{};
    if (dladdr(address, &info) == 0 || info.dli_fname == nullptr) return {};
    return info.dli_fname;
}

// What stands behind one library's four entry points: the classes it serves,
// with their class objects, and its live objects and locks.
class LibraryServer {
public:
    using Create = std::function<QWidget*(QWidget* parent)>;

    // Every object the library hands out counts itself here (LiveObjectToken).
    ServerLifetime& Lifetime() { return lifetime_; }

    void Serve(ClassRecord record, Create create)
    {
        classes_.push_back(std::make_unique<ServedClass>(lifetime_, std::move(record), std::move(create)));
    }

    // Registers every class, naming the file that holds the given code address
    // as its library (an address of the library's own, not an exported name,
    // which another library may stand for).
    int32_t RegisterServer(const void* codeAddress)
    {
        try {
            const std::string library = LibraryPathOf(codeAddress);
            for (const auto& c : classes_) {
                ClassRecord record = c->record;
                record.Library = library;
                ClassRegistry::Instance().Register(record);
            }
            return kHostOk;
        } catch (...) {
            return kHostFalse;
        }
    }

    int32_t UnregisterServer()
    {
        for (const auto& c : classes_) ClassRegistry::Instance().Unregister(c->record.ClassId);
        return kHostOk;
    }

    // The class object (a ClassFactory) of a served class.
    int32_t GetClassObject(const char* classId, void** classObject)
    {
        if (classObject == nullptr) return kHostInvalidArgument;
        *classObject = nullptr;
        if (classId == nullptr) return kHostInvalidArgument;
        for (const auto& c : classes_) {
            if (!ClassRegistry::SameId(c->record.ClassId, classId)) continue;
            *classObject = static_cast<ClassFactory*>(c.get());
            return kHostOk;
        }
        return kHostClassNotAvailable;
    }

    int32_t CanUnloadNow() const { return lifetime_.CanUnload() ? kHostOk : kHostFalse; }

private:
    struct ServedClass final : ClassFactory {
        ServedClass(ServerLifetime& lifetime, ClassRecord r, Create c)
            : lifetime_(lifetime), record(std::move(r)), create(std::move(c))
        {
        }
        QWidget* CreateInstance(QWidget* parent) override
        {
            try {
                return create(parent);
            } catch (...) {
                return nullptr;
            }
        }
        void LockServer(bool lock) override { lifetime_.Lock(lock); }

        ServerLifetime& lifetime_;
        ClassRecord record;
        Create create;
    };

    ServerLifetime lifetime_;
    std::vector<std::unique_ptr<ServedClass>> classes_;
};

} // namespace zelt
