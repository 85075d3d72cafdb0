#pragma once
// The sign-in window: the first window the user sees. Connect sends the name
// and password to the product's web service; a sign-in it accepts may be
// remembered and hands over to the banner and the tray.
#include "web/web_worker.h"

#include <QCoreApplication>
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace brivana {

struct AppState;
struct Services;
class SignInHandover;

class SignInWindow : public QWidget {
    Q_DECLARE_TR_FUNCTIONS(SignInWindow)

  public:
    // What Connect says when the service refuses the name and password.
    static QString Refusal();
    // The longest password the service takes (blanks at the ends removed, as
    // it is sent), and what Connect says about a longer one.
    static constexpr int kMaxPasswordLength = 256;
    static QString PasswordTooLong();
    // What the password box holds at most: far beyond the service's limit,
    // so a password is never cut to a length that would be sent.
    static constexpr int kPasswordBoxLength = 1 << 20;

    // Loads the window: the remembered name and password, then the skin.
    SignInWindow(AppState& state, Services& services, SignInHandover& handover,
                 QWidget* parent = nullptr);

    // Fills the name box from what was remembered, and the password box when
    // the keyring answers (unless the user has typed or signed in by then).
    void LoadFromCache();
    // Remembers the two boxes' texts exactly as they stand.
    void SaveToCache();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void Form_Load();
    void ApplySkin();
    void connectButton_Click();
    void SignInAnswered(bool accepted);
    void cancelButton_Click();
    void newUserButton_Click();
    void forgotPasswordButton_Click();

    AppState& state_;
    Services& services_;
    SignInHandover& handover_;

    QLabel* accountCaption;
    QLineEdit* nameBox;
    QLabel* passwordCaption;
    QLineEdit* passwordBox;
    QPushButton* newUserButton;
    QCheckBox* rememberPassword;
    QPushButton* connectButton;
    QPushButton* cancelButton;
    QPushButton* forgotPasswordButton;
    QLabel* logo;
    bool signingIn_ = false; // a sign-in request is in flight
    RequestHandle signIn_;
};

} // namespace brivana
