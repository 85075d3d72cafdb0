#pragma once
// The window that asks for the user's own key of a quote source: the key is
// checked with one quote request, and a key the source takes is used (and,
// when the user wishes, kept in the desktop keyring).
#include "signin/source_key.h"
#include "web/quote_source.h"

#include <QCoreApplication>
#include <QDialog>
#include <functional>
#include <memory>

class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace brivana {

struct AppState;
struct Services;
class WebWorker;

class SourceKeyWindow : public QDialog {
    Q_DECLARE_TR_FUNCTIONS(SourceKeyWindow)

  public:
    SourceKeyWindow(AppState& state, Services& services, WebWorker& web, const QuoteSource& source,
                    QWidget* parent = nullptr);
    ~SourceKeyWindow() override;

    // Closes with `result`; a check under way is abandoned and the key box
    // is emptied.
    void done(int result) override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void keyBox_Change();
    void showKey_Click();
    void signUpLink_LinkActivated();
    void okButton_Click();
    void KeyChecked(const SourceKeyCheck::Result& result);
    void setBusy(bool busy);
    void setStatus(const QString& text);

    AppState& state_;
    Services& services_;
    QuoteSource source_;
    SourceKeyCheck check_;
    QString checkedKey_; // the key under check, until its answer
    bool busy_ = false;  // a check is under way

    QLabel* explanation;
    QLabel* keyCaption;
    QLineEdit* keyBox;
    QCheckBox* showKey;
    QLabel* signUpLink;
    QCheckBox* rememberKey;
    QLabel* statusLine;
    QDialogButtonBox* buttons;
    QPushButton* okButton;
    QPushButton* cancelButton;
};

// Opens the key window of `source` over `parent` (modal, without blocking:
// this returns at once) and calls `done` exactly once: true when the source
// took a key, which is then in state.sourceKey. The window deletes itself
// when it closes.
void AskForSourceKey(AppState& state, Services& services, WebWorker& web, const QuoteSource& source,
                     QWidget* parent, std::function<void(bool gotKey)> done);

} // namespace brivana
