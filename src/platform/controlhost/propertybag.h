// A hosted control's stored properties: an ordered list of typed entries, as
// the host's window definitions keep them. Keys compare without regard to
// case and may repeat; a read takes the first entry of its key.
#pragma once

#include "platform/controlhost/variantvalue.h"

#include <QString>
#include <QVariant>

#include <vector>

namespace zelt {

class PropertyBag {
public:
    struct Entry {
        QString Key;
        QVariant Value;
    };

    // Kept only when the value differs from the default.
    void Write(const QString& key, const QVariant& value, const QVariant& defaultValue)
    {
        if (!SameValue(value, defaultValue)) entries_.push_back({key, value});
    }

    // Kept whatever it holds (a container's own entries, stored data).
    void Append(const QString& key, const QVariant& value) { entries_.push_back({key, value}); }

    // The first entry of the key, or the default when there is none.
    QVariant Read(const QString& key, const QVariant& defaultValue) const
    {
        for (const Entry& e : entries_)
            if (e.Key.compare(key, Qt::CaseInsensitive) == 0) return e.Value;
        return defaultValue;
    }

    const std::vector<Entry>& Entries() const { return entries_; }
    void Clear() { entries_.clear(); }

private:
    std::vector<Entry> entries_;
};

} // namespace zelt
