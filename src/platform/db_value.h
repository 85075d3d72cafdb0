#pragma once
#include <QString>
#include <variant>

namespace brivana {

// A column value as the database engine hands it over: null, integer, real or text.
using DbValue = std::variant<std::monostate, qint64, double, QString>;

inline bool IsNull(const DbValue& v) {
    return std::holds_alternative<std::monostate>(v);
}

} // namespace brivana
