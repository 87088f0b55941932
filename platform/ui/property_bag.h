// The container's persisted property store of the controls' design-time properties.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <type_traits>
#include <variant>

#include "platform/ui/fonts.h"
#include "platform/ui/picture.h"

using PropertyValue = std::variant<int32_t, bool, double, std::string, FontSpec, Picture>;

class PropertyBag {
public:
    // The stored value, or def when the key is missing or holds another kind of
    // value (numbers and Booleans convert into each other).
    template <class T>
    T Read(const std::string& name, const T& def) const
    {
        auto it = values_.find(name);
        if (it == values_.end())
            return def;
        return std::visit(
            [&](const auto& v) -> T {
                using V = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<V, T>)
                    return v;
                else if constexpr (std::is_arithmetic_v<V> && std::is_arithmetic_v<T>)
                    return static_cast<T>(v);
                else
                    return def;
            },
            it->second);
    }

    // Stores the value; a value equal to its default is left out.
    template <class T>
    void Write(const std::string& name, const T& value, const T& def)
    {
        if (value == def)
            values_.erase(name);
        else
            values_[name] = Stored(value);
    }

    bool Contains(const std::string& name) const { return values_.count(name) != 0; }
    size_t Size() const { return values_.size(); }

private:
    template <class T>
    static PropertyValue Stored(const T& value)
    {
        if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, std::string> || std::is_same_v<T, FontSpec> ||
                      std::is_same_v<T, Picture>)
            return value;
        else if constexpr (std::is_floating_point_v<T>)
            return static_cast<double>(value);
        else if constexpr (std::is_convertible_v<T, std::string>)
            return std::string(value);
        else
            return static_cast<int32_t>(value);
    }

    std::map<std::string, PropertyValue> values_;
};
