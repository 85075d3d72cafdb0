#pragma once
#include "platform/app_title.h"

namespace brivana {

// A message with an OK button only; returns when the user has closed it.
class MessageBox {
  public:
    virtual ~MessageBox() = default;
    virtual void show(const QString& text, const QString& title = kAppTitle) = 0;
};

} // namespace brivana
