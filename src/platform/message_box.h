#pragma once
#include "platform/app_title.h"

namespace brivana {

// Messages for the user that wait for an answer.
class MessageBox {
  public:
    virtual ~MessageBox() = default;
    // A message with an OK button only; returns when the user has closed it.
    virtual void show(const QString& text, const QString& title = kAppTitle) = 0;
    // A question with Yes and No buttons; returns true for Yes. Closing the
    // box any other way (Escape, the window's close box) answers No. A box
    // that cannot ask shows the text and takes No.
    virtual bool ask(const QString& text, const QString& title = kAppTitle) {
        show(text, title);
        return false;
    }
};

} // namespace brivana
