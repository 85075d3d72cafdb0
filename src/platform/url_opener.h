#pragma once
#include <QString>

namespace brivana {

// Opens a web address in the user's browser; the outcome is not examined.
class UrlOpener {
  public:
    virtual ~UrlOpener() = default;
    virtual void open(const QString& url) = 0;
};

} // namespace brivana
