// The sign-in window on Qt's offscreen platform, driven through its
// controls by name, over a real database file and recording services.
#include "app/app_state.h"
#include "app/services.h"
#include "signin/credential_cache.h"
#include "signin/sign_in_window.h"
#include "signin/signin_handover.h"
#include "support/fake_service_set.h"
#include "support/test_database.h"
#include "web/qstring_print.h"
#include "web/testing/inline_web_worker.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

using namespace brivana;
using namespace brivana::test;

namespace {

// The fixture is itself the SignInHandover that the window calls after an accepted sign-in; each
// call is logged, with " (hidden)" added when the window was already hidden, and FakeServiceSet
// supplies the keyring, message and url recorders.
class SignInWindowTest : public ::testing::Test, public SignInHandover, protected FakeServiceSet {
  protected:
    // store is built from db in the initializer, which works only because db is declared before
    // store; the portable paths under appDir are where the window looks for its skin.
    SignInWindowTest() : store(db.open()) {
        state.paths = AppPaths::Portable(appDir.path());
        state.StockDatabase = store.get();
        state.siteConfig.ServiceAddress = QStringLiteral("https://svc.example");
    }
    // window is a QPointer, so this is a no-op when the window already deleted itself after a
    // hand-over or a cancel.
    ~SignInWindowTest() override { delete window; }

    void ShowBanner() override {
        handedOver << QStringLiteral("ShowBanner") + (window->isVisible() ? "" : " (hidden)");
    }
    void ShowAndHideTray() override {
        handedOver << QStringLiteral("ShowAndHideTray") + (window->isVisible() ? "" : " (hidden)");
    }

    // Each call builds a new window; tests delete the previous one first, since reassigning the
    // QPointer alone does not destroy it.
    SignInWindow* open() {
        window = new SignInWindow(state, services, *this);
        window->show();
        return window;
    }
    // Looks a control up by its object name; a missing one is recorded as a failure and comes back
    // null.
    template <class T> T* control(const char* name) {
        T* found = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    void type(const QString& name, const QString& password) {
        control<QLineEdit>("nameBox")->setText(name);
        control<QLineEdit>("passwordBox")->setText(password);
    }
    // The name as the store holds it, untrimmed, which is how the tests see what the remember step
    // wrote.
    QString storedName() { return ValueText(store->LoginSetting().value->Data1); }

    QTemporaryDir appDir;
    TestDatabase db;
    std::unique_ptr<Store> store;
    AppState state;
    FakeHttp http;
    // Runs each request inline, so a click on Connect returns only after the answer has been
    // handled.
    InlineWebWorker web{http};
    // Built from web, which is declared before it; member order is initialisation order.
    Services services = servicesWith(web);
    QStringList handedOver;
    QPointer<SignInWindow> window;
};

TEST_F(SignInWindowTest, OpensWithItsControlsCaptionsAndSize) {
    open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Sign-in Brivana "));
    EXPECT_EQ(control<QLabel>("accountCaption")->text(), QStringLiteral("Account"));
    EXPECT_EQ(control<QLabel>("passwordCaption")->text(), QStringLiteral("Password"));
    EXPECT_EQ(control<QPushButton>("newUserButton")->text(), QStringLiteral("New User?"));
    EXPECT_EQ(control<QPushButton>("connectButton")->text(), QStringLiteral("Connect"));
    EXPECT_EQ(control<QPushButton>("cancelButton")->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(control<QPushButton>("forgotPasswordButton")->text(),
              QStringLiteral("I Forgot the password !"));
    auto* remember = control<QCheckBox>("rememberPassword");
    EXPECT_EQ(remember->text(),
              QStringLiteral("I want this computer remember my name and password"));
    EXPECT_TRUE(remember->isChecked());
    EXPECT_EQ(control<QLineEdit>("passwordBox")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(control<QLineEdit>("nameBox")->accessibleName(), QStringLiteral("Account"));
    EXPECT_EQ(control<QLineEdit>("passwordBox")->accessibleName(), QStringLiteral("Password"));
    EXPECT_FALSE(control<QLabel>("logo")->pixmap().isNull());

    // Equal minimum and maximum sizes mean the window cannot be resized.
    EXPECT_EQ(window->minimumSize(), window->maximumSize()); // fixed border
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
}

TEST_F(SignInWindowTest, EveryCaptionFitsItsControl) {
    open();
    for (const char* name :
         {"accountCaption", "passwordCaption", "newUserButton", "rememberPassword", "connectButton",
          "cancelButton", "forgotPasswordButton"}) {
        const QWidget* w = control<QWidget>(name);
        // A size hint wider than the laid-out width would clip the caption.
        EXPECT_LE(w->sizeHint().width(), w->width()) << name;
    }
}

TEST_F(SignInWindowTest, SkinIsAppliedOnlyWhenTheFileIsThere) {
    open();
    // No Skins folder exists under appDir yet, so no style sheet is set.
    EXPECT_TRUE(window->styleSheet().isEmpty());
    delete window;

    QDir(appDir.path()).mkpath(QStringLiteral("Skins"));
    QFile skin(appDir.filePath(QStringLiteral("Skins/V-Avaded.skn")));
    ASSERT_TRUE(skin.open(QIODevice::WriteOnly));
    skin.write("QPushButton { color: red; }");
    skin.close();
    // The skin is read when the window is built, so a new window is needed to pick up the file.
    open();
    EXPECT_EQ(window->styleSheet(), QStringLiteral("QPushButton { color: red; }"));
}

TEST_F(SignInWindowTest, RememberedNameAndPasswordAreFilledIn) {
    CredentialCache(store.get(), keyring, messages)
        .Save(QStringLiteral(" demo "), QStringLiteral("pw"));
    open();
    // The saved name comes back exactly as saved, blanks included; trimming happens only when the
    // request is sent.
    EXPECT_EQ(control<QLineEdit>("nameBox")->text(), QStringLiteral(" demo "));
    EXPECT_EQ(control<QLineEdit>("passwordBox")->text(), QStringLiteral("pw"));
}

TEST_F(SignInWindowTest, WindowOpensAtOnceAndThePasswordFollowsTheKeyringsAnswer) {
    CredentialCache(store.get(), keyring, messages)
        .Save(QStringLiteral("demo"), QStringLiteral("pw"));
    // A locked keyring: it answers only once the user has unlocked it.
    keyring.hold = true;
    // The name comes from the store at once, while the password waits on the held keyring.
    open();
    EXPECT_EQ(control<QLineEdit>("nameBox")->text(), QStringLiteral("demo"));
    EXPECT_EQ(control<QLineEdit>("passwordBox")->text(), QString());
    // answer() delivers the held keyring reply, which fills the box that is still empty.
    keyring.answer();
    EXPECT_EQ(control<QLineEdit>("passwordBox")->text(), QStringLiteral("pw"));

    // A password the user typed meanwhile is never replaced.
    delete window;
    open();
    QTest::keyClicks(control<QLineEdit>("passwordBox"), QStringLiteral("typed"));
    // The keyring's late answer finds typed text in the box and leaves it alone; no message is
    // shown for this.
    keyring.answer();
    EXPECT_EQ(control<QLineEdit>("passwordBox")->text(), QStringLiteral("typed"));
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(SignInWindowTest, PendingSignInStartsOnceAndCancelStillCloses) {
    open();
    // Holds the request so the sign-in stays pending while the test presses again and then
    // cancels.
    web.hold = true;
    type(QStringLiteral("demo"), QStringLiteral("pw"));
    auto* connect = control<QPushButton>("connectButton");
    connect->click();
    // A second press (the button is disabled; a key press on it alike) starts nothing.
    connect->setEnabled(true);
    connect->click();
    EXPECT_EQ(http.requested.size(), 1);
    EXPECT_EQ(web.pending(), 1u);

    // Escape cancels even while a sign-in is pending.
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    // The window goes through a deferred delete, so flushing those events is what makes the
    // QPointer null.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    // The abandoned request's answer goes nowhere.
    EXPECT_EQ(web.pending(), 0u);
    // The worker still holds the answer to release, and releasing it must start no hand-over and
    // show no message.
    EXPECT_TRUE(web.release());
    EXPECT_TRUE(handedOver.isEmpty());
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(SignInWindowTest, RefusalShowsTheMessageAndKeepsTheWindow) {
    open();
    auto* connect = control<QPushButton>("connectButton");
    bool enabledDuringRequest = true;
    // during runs while the request is in flight, so it sees the button as the user would
    // mid-request.
    http.during = [&] { enabledDuringRequest = connect->isEnabled(); };
    // "YES" in capitals and an empty body are both refusals, since acceptance needs a lower-case
    // "yes".
    for (const char* body : {"YES", ""}) {
        http.body = body;
        type(QStringLiteral("demo"), QStringLiteral("wrong"));
        connect->click();
        EXPECT_FALSE(enabledDuringRequest);
        EXPECT_TRUE(connect->isEnabled());
    }
    // One refusal message per press, each under the title "Brivanet".
    EXPECT_EQ(messages.shown, (QStringList{SignInWindow::Refusal(), SignInWindow::Refusal()}));
    EXPECT_EQ(messages.titles,
              (QStringList{QStringLiteral("Brivanet"), QStringLiteral("Brivanet")}));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(control<QLineEdit>("passwordBox")->text(), QStringLiteral("wrong"));
    EXPECT_TRUE(handedOver.isEmpty());
    // A refused sign-in writes nothing to the store.
    EXPECT_EQ(storedName(), QString());
}

TEST_F(SignInWindowTest, AcceptedSignInRemembersAndHandsOver) {
    open();
    http.body = "yes";
    type(QStringLiteral("  demo@brivana.test "), QStringLiteral("demo123"));
    control<QPushButton>("connectButton")->click();

    // The name's blanks are trimmed and its "@" is percent-encoded as %40, with both fields sent
    // in the POST body.
    EXPECT_EQ(http.requested,
              QStringList{QStringLiteral("POST https://svc.example/registration/signin.php "
                                         "email=demo%40brivana.test&passwd=demo123")});
    // The banner is shown while the window is still up; the tray call comes after the window has
    // hidden.
    EXPECT_EQ(handedOver, (QStringList{QStringLiteral("ShowBanner"),
                                       QStringLiteral("ShowAndHideTray (hidden)")}));
    // The remembered name is the one typed, blanks included, and the keyring entry is keyed by
    // that same untrimmed name.
    EXPECT_EQ(storedName(), QStringLiteral("  demo@brivana.test "));
    EXPECT_EQ(
        keyring.entries.value(CredentialCache::KeyFor(QStringLiteral("  demo@brivana.test "))),
        QStringLiteral("demo123"));
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull()) << "the window is gone after the hand-over";
}

TEST_F(SignInWindowTest, ClearedRememberBoxLeavesWhatWasStored) {
    CredentialCache(store.get(), keyring, messages)
        .Save(QStringLiteral("old"), QStringLiteral("old pw"));
    open();
    http.body = "yes";
    type(QStringLiteral("new"), QStringLiteral("new pw"));
    // The box starts checked, so this click unchecks it.
    control<QCheckBox>("rememberPassword")->click();
    control<QPushButton>("connectButton")->click();
    EXPECT_EQ(handedOver.size(), 2);
    // Unchecking clears nothing: the old name and password survive an accepted sign-in with new
    // ones.
    EXPECT_EQ(storedName(), QStringLiteral("old"));
    EXPECT_EQ(keyring.entries.value(CredentialCache::KeyFor(QStringLiteral("old"))),
              QStringLiteral("old pw"));
}

TEST_F(SignInWindowTest, PasswordIsSentWholeOrCalledTooLongNeverCut) {
    open();
    http.body = "no";
    auto* password = control<QLineEdit>("passwordBox");
    auto* connect = control<QPushButton>("connectButton");
    control<QLineEdit>("nameBox")->setText(QStringLiteral("demo"));

    // Inserted as a paste is: the box keeps all of it, Connect refuses it.
    const QString pasted(40'000, QLatin1Char('p'));
    password->clear();
    // The box keeps all 40000 characters only because its limit is set above QLineEdit's default
    // of 32767.
    password->insert(pasted);
    EXPECT_EQ(password->text(), pasted);
    connect->click();
    // The length check runs before any request: a refusal message, nothing sent, and Connect stays
    // usable.
    EXPECT_EQ(messages.shown, QStringList{SignInWindow::PasswordTooLong()});
    EXPECT_TRUE(http.requested.isEmpty());
    EXPECT_TRUE(connect->isEnabled());

    // One character more than the service takes is refused too; the longest
    // it takes goes out whole.
    password->setText(QString(SignInWindow::kMaxPasswordLength + 1, QLatin1Char('q')));
    // kMaxPasswordLength + 1 characters still sends nothing.
    connect->click();
    EXPECT_TRUE(http.requested.isEmpty());
    const QString longest(SignInWindow::kMaxPasswordLength, QLatin1Char('q'));
    // The surrounding spaces are trimmed first, so exactly kMaxPasswordLength characters are
    // checked and sent.
    password->setText(QStringLiteral(" ") + longest + QStringLiteral(" "));
    connect->click();
    ASSERT_EQ(http.requested.size(), 1);
    // 'q' needs no encoding, so the body ends with the password verbatim.
    EXPECT_TRUE(http.requested[0].endsWith(QStringLiteral("&passwd=") + longest));
}

// Connect is the window's default: Enter signs in from either box and from
// the remember box; on another button, Enter presses that button.
TEST_F(SignInWindowTest, EnterSignsInWhereverTheFocusIsInTheBoxes) {
    http.body = "no";
    // The control given focus by object name, and the key pressed with its modifiers; keypad Enter
    // arrives with KeypadModifier.
    struct Case {
        const char* focus;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    for (const Case& c : {Case{"passwordBox", Qt::Key_Return, Qt::NoModifier},
                          Case{"passwordBox", Qt::Key_Enter, Qt::KeypadModifier},
                          Case{"nameBox", Qt::Key_Return, Qt::NoModifier},
                          Case{"rememberPassword", Qt::Key_Enter, Qt::KeypadModifier}}) {
        SCOPED_TRACE(c.focus);
        http.requested.clear();
        // A new window for each case, so each press meets a fresh default button.
        open();
        EXPECT_TRUE(control<QPushButton>("connectButton")->isDefault());
        type(QStringLiteral("demo"), QStringLiteral("pw"));
        QWidget* focus = control<QWidget>(c.focus);
        focus->setFocus();
        QTest::keyClick(focus, c.key, c.modifiers);
        // Exactly one request per Enter, whichever control had focus.
        EXPECT_EQ(http.requested.size(), 1);
        EXPECT_TRUE(window->isVisible()); // refused: the window stays
        delete window;
    }
    // Four refusals, one per case, since every reply body is "no".
    EXPECT_EQ(messages.shown.size(), 4);

    open();
    auto* cancel = control<QPushButton>("cancelButton");
    cancel->setFocus();
    // Return on a focused push button presses that button, so Cancel closes the window instead of
    // signing in.
    QTest::keyClick(cancel, Qt::Key_Return);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(http.requested.size(), 1); // none more
}

TEST_F(SignInWindowTest, ButtonsOpenThePagesAndCancelCloses) {
    open();
    control<QPushButton>("newUserButton")->click();
    control<QPushButton>("forgotPasswordButton")->click();
    // Both pages are built from ServiceAddress, and opening them makes no HTTP request.
    EXPECT_EQ(urls.opened,
              (QStringList{QStringLiteral("https://svc.example/registration/signup.php"),
                           QStringLiteral("https://svc.example/registration/forgot.php")}));
    EXPECT_TRUE(http.requested.isEmpty());

    control<QPushButton>("cancelButton")->click();
    EXPECT_FALSE(window->isVisible());
    // Cancel hides the window, and the window deletes itself once deferred deletions run; no
    // hand-over happens.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(handedOver.isEmpty());
}

} // namespace

int main(int argc, char** argv) {
    // QApplication must exist before any widget, so it is made before the tests run.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
