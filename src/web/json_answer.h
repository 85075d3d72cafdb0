#pragma once
// The values of a JSON answer, found by a dotted path with numeric indexes,
// and their text. Private to this folder.
#include <QJsonValue>
#include <QString>
#include <optional>

namespace brivana::json {

std::optional<QJsonValue> JsonAt(const QJsonValue& root, const QString& path);

// The text of a scalar; no value for null, objects and arrays.
std::optional<QString> JsonText(const QJsonValue& value);

} // namespace brivana::json
