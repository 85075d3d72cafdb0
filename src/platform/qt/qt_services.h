#pragma once
// The desktop services that Qt itself provides.
#include "platform/message_box.h"
#include "platform/url_opener.h"

class QWidget;

namespace brivana {

class QtMessageBox : public MessageBox {
  public:
    void show(const QString& text, const QString& title = kAppTitle) override;
    bool ask(const QString& text, const QString& title = kAppTitle) override;
};

class QtUrlOpener : public UrlOpener {
  public:
    void open(const QString& url) override;
};

} // namespace brivana
