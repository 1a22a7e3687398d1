// Late-bound access to a hosted control's properties by name, as a container
// and a property page reach them: a value of another type is converted as a
// late-bound call would (a text "12" to a whole-number property); a missing
// property, a value that does not convert, or a refused write gives false.
#pragma once

#include "platform/controlhost/variantvalue.h"

#include <QMetaProperty>
#include <QObject>
#include <QVariant>

#include <cstdint>

namespace zelt {

inline bool GetPropertyByName(const QObject* object, const char* name, QVariant& value)
{
    if (object == nullptr) return false;
    const int index = object->metaObject()->indexOfProperty(name);
    if (index < 0) return false;
    const QMetaProperty property = object->metaObject()->property(index);
    if (!property.isReadable()) return false;
    value = property.read(object);
    return value.isValid();
}

// The value converted to the property's own type; false when it does not convert.
inline bool ConvertForProperty(const QVariant& value, int typeId, QVariant& converted)
{
    switch (typeId) {
    case QMetaType::Short: {
        int16_t v = 0;
        if (!VariantToInteger(value, v)) return false;
        converted = QVariant::fromValue<short>(v);
        return true;
    }
    case QMetaType::Int: {
        int32_t v = 0;
        if (!VariantToInteger(value, v)) return false;
        converted = QVariant::fromValue<int>(v);
        return true;
    }
    case QMetaType::UInt: {
        uint32_t v = 0;
        if (!VariantToInteger(value, v)) return false;
        converted = QVariant::fromValue<uint>(v);
        return true;
    }
    case QMetaType::Double: {
        double v = 0;
        if (!VariantToDouble(value, v)) return false;
        converted = v;
        return true;
    }
    case QMetaType::Bool: {
        bool v = false;
        if (!VariantToBool(value, v)) return false;
        converted = v;
        return true;
    }
    case QMetaType::QString: {
        QString v;
        if (!VariantToString(value, v)) return false;
        converted = v;
        return true;
    }
    default:
        if (value.typeId() != typeId) return false;
        converted = value;
        return true;
    }
}

inline bool SetPropertyByName(QObject* object, const char* name, const QVariant& value)
{
    if (object == nullptr) return false;
    const int index = object->metaObject()->indexOfProperty(name);
    if (index < 0) return false;
    const QMetaProperty property = object->metaObject()->property(index);
    QVariant converted;
    if (!property.isWritable() || !ConvertForProperty(value, property.typeId(), converted)) return false;
    return property.write(object, converted);
}

} // namespace zelt
