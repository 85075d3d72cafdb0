#pragma once
#include <QString>

namespace brivana {

inline const QString kAppTitle = QStringLiteral("Brivanet");

// A message with an OK button only; returns when the user has closed it.
class MessageBox {
  public:
    virtual ~MessageBox() = default;
    virtual void show(const QString& text, const QString& title = kAppTitle) = 0;
};

} // namespace brivana
