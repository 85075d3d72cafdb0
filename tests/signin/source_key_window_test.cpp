// The window that asks for a quote source's key, on Qt's offscreen platform,
// driven through its controls by name; the key is checked against the demo
// portal's key-checked service over the real HTTP client.
#include "app/app_state.h"
#include "app/quote_source_config.h"
#include "app/services.h"
#include "keyed_source.h"
#include "platform/http/curl_http_client.h"
#include "robustness/demo_portal_process.h"
#include "signin/source_key_window.h"
#include "support/fake_service_set.h"
#include "web/local_servers.h"
#include "web/qstring_print.h"
#include "web/testing/inline_web_worker.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace brivana;
using namespace brivana::test;

namespace {

// The key the demo portal accepts.
const QString kGoodKey = QString::fromLatin1("demo-key");

// Drives AskForSourceKey against one demo portal shared by the whole suite, with the real HTTP
// client behind an inline worker.
class SourceKeyWindowTest : public ::testing::Test, protected FakeServiceSet {
  protected:
    // One portal for the suite, started before any fixture is built; this matters because source
    // reads portal->address in its initializer.
    static void SetUpTestSuite() { portal = new DemoPortal; }
    static void TearDownTestSuite() {
        delete portal;
        portal = nullptr;
    }
    // Deleting parent here takes its child window with it while answers is still alive; members
    // are destroyed in reverse order, answers first, and destroying the window can still call back
    // into answers.
    ~SourceKeyWindowTest() override { parent.reset(); }

    // The window is built as a child of parent and found there; the callback records each answer
    // it gives.
    SourceKeyWindow* open(const QuoteSource& which) {
        AskForSourceKey(state, services, web, which, parent.get(),
                        [this](bool gotKey) { answers.push_back(gotKey); });
        window = parent->findChild<SourceKeyWindow*>();
        EXPECT_NE(window, nullptr);
        return window;
    }
    SourceKeyWindow* open() { return open(source); }
    template <class T> T* control(const char* name) {
        T* found = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QLineEdit* keyBox() { return control<QLineEdit>("keyBox"); }
    QPushButton* okButton() { return control<QPushButton>("okButton"); }
    QString status() { return control<QLabel>("statusLine")->text(); }
    // The window, once closed, is deleted with the deferred deletions.
    bool gone() {
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return window.isNull();
    }
    // Forgets what an earlier round of a table left behind.
    void reset(Keyring::Status keyringAnswers = Keyring::Status::Ok) {
        state.sourceKey.clear();
        // A fresh fake keyring drops earlier entries and calls; failure sets the status it answers
        // with.
        keyring = FakeKeyring{};
        keyring.failure = keyringAnswers;
        messages.shown.clear();
        answers.clear();
        // web.timeouts gains one entry per request sent, so clearing it lets each round count its
        // own.
        web.timeouts.clear();
    }

    static inline DemoPortal* portal = nullptr;
    AppState state;
    CurlHttpClient http;
    // Inline over the real client, so a click on OK returns after the portal has answered.
    InlineWebWorker web{http};
    Services services = servicesWith(web);
    // Read at construction, after SetUpTestSuite has started the portal.
    QuoteSource source = KeyedSource(portal->address);
    std::unique_ptr<QWidget> parent = std::make_unique<QWidget>();
    QPointer<SourceKeyWindow> window;
    std::vector<bool> answers;
};

TEST_F(SourceKeyWindowTest, OpensWithItsTextsAndOKWaitsForAKey) {
    open();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->isModal());
    // The title and the explanation are built from the source's name.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Key for Keyed (demo)"));
    EXPECT_EQ(control<QLabel>("explanation")->text(),
              QStringLiteral("Keyed (demo) needs a key of your own. A free key is had at its "
                             "sign-up page."));
    EXPECT_TRUE(control<QCheckBox>("rememberKey")->isChecked());
    EXPECT_EQ(okButton()->text(), QStringLiteral("OK"));
    EXPECT_EQ(control<QPushButton>("cancelButton")->text(), QStringLiteral("Cancel"));
    EXPECT_TRUE(status().isEmpty());
    // Every control must carry an accessible name.
    for (const char* name : {"keyBox", "showKey", "signUpLink", "rememberKey", "statusLine",
                             "okButton", "cancelButton"})
        EXPECT_FALSE(control<QWidget>(name)->accessibleName().isEmpty()) << name;
    EXPECT_EQ(control<QCheckBox>("rememberKey")->accessibleName(),
              QStringLiteral("Remember the key in the desktop keyring"));

    // Hidden as typed, unless the user asks to see it.
    EXPECT_EQ(keyBox()->echoMode(), QLineEdit::Password);
    control<QCheckBox>("showKey")->click();
    EXPECT_EQ(keyBox()->echoMode(), QLineEdit::Normal);
    control<QCheckBox>("showKey")->click();
    EXPECT_EQ(keyBox()->echoMode(), QLineEdit::Password);

    // OK only for a box that holds more than blanks; Return on a blank box
    // sends nothing.
    for (const auto& [text, enabled] : {std::pair{"", false}, std::pair{"  \t", false},
                                        std::pair{" k ", true}, std::pair{"", false}}) {
        // Spaces and a tab count as blank; the final "" checks that OK is disabled again after
        // being enabled.
        keyBox()->setText(QString::fromLatin1(text));
        EXPECT_EQ(okButton()->isEnabled(), enabled) << '"' << text << '"';
    }
    keyBox()->setText(QStringLiteral("   "));
    QTest::keyClick(keyBox(), Qt::Key_Return);
    EXPECT_TRUE(window->isVisible());
    // No request was sent and no answer was given.
    EXPECT_TRUE(web.timeouts.empty());
    EXPECT_TRUE(answers.empty());
}

TEST_F(SourceKeyWindowTest, GoodKeyIsUsedAndRememberedAsTheBoxSays) {
    const struct {
        bool remember;
        Keyring::Status keyringAnswers;
        bool written, told;
    } cases[] = {
        {true, Keyring::Status::Ok, true, false},
        {false, Keyring::Status::Ok, false, false},
        {true, Keyring::Status::Unavailable, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "remember " << c.remember << ", keyring " << int(c.keyringAnswers));
        // Each round starts from a fresh keyring that answers as the case says.
        reset(c.keyringAnswers);
        open();
        // The box starts checked, so one click turns remembering off.
        if (!c.remember)
            control<QCheckBox>("rememberKey")->click();
        // The spaces around the key are trimmed before the check and before the key is kept.
        keyBox()->setText(QStringLiteral(" ") + kGoodKey + QStringLiteral(" "));
        QTest::keyClick(keyBox(), Qt::Key_Return); // Return is OK

        EXPECT_EQ(state.sourceKey, kGoodKey);
        EXPECT_EQ(answers, std::vector<bool>{true});
        QMap<QString, QString> kept;
        if (c.written)
            kept.insert(SourceKeyName(source), kGoodKey);
        EXPECT_EQ(keyring.entries, kept);
        // The keyring is asked only when the box is checked; an Unavailable answer leaves no entry
        // and one message naming the source.
        EXPECT_EQ(keyring.calls, c.remember ? 1 : 0);
        EXPECT_EQ(messages.shown,
                  c.told ? QStringList{SourceKeyNotRemembered(source.name, c.keyringAnswers)}
                         : QStringList{});
        EXPECT_FALSE(messages.shown.join(u' ').contains(kGoodKey));
        ASSERT_FALSE(window.isNull());
        // On success the window hides and empties its key box, and only then goes with the
        // deferred deletions.
        EXPECT_FALSE(window->isVisible());
        EXPECT_TRUE(keyBox()->text().isEmpty()) << "the key leaves the box";
        EXPECT_TRUE(gone());
    }
}

TEST_F(SourceKeyWindowTest, RefusedOrUnreachableKeyKeepsTheWindowAndNothingElse) {
    // A port that nothing answers on supplies the unreachable case.
    RawPort closed(false);
    const struct {
        QString base, key, status;
        // selected: whether the key is left selected so that typing replaces it; only the refused
        // key is.
        bool selected;
    } cases[] = {
        {portal->address, QStringLiteral("wrong-key"),
         QStringLiteral("Keyed (demo) refused this key."), true},
        {QString::fromStdString(closed.url("")), kGoodKey,
         QStringLiteral("Keyed (demo) could not be reached: no answer. Try again later."), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status.toStdString());
        reset();
        open(KeyedSource(c.base));
        keyBox()->setText(c.key);
        // The portal refuses wrong-key; the closed port gives no answer.
        okButton()->click();

        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(status(), c.status);
        EXPECT_EQ(web.timeouts.size(), 1u);
        // Focus returns to the key box and every control is enabled again, ready for another try.
        EXPECT_EQ(window->focusWidget(), keyBox());
        EXPECT_EQ(keyBox()->text(), c.key);
        EXPECT_EQ(keyBox()->selectedText(), c.selected ? c.key : QString());
        for (const char* name : {"keyBox", "showKey", "rememberKey", "okButton", "cancelButton"})
            EXPECT_TRUE(control<QWidget>(name)->isEnabled()) << name;
        EXPECT_TRUE(state.sourceKey.isEmpty());
        EXPECT_EQ(keyring.calls, 0);
        EXPECT_TRUE(messages.shown.isEmpty());
        EXPECT_TRUE(answers.empty());
        // Closing ends the round; reset clears what it leaves behind.
        window->close();
        EXPECT_TRUE(gone());
    }

    // The user mends the refused key: the next OK checks again and takes it.
    reset();
    open();
    keyBox()->setText(QStringLiteral("wrong-key"));
    okButton()->click();
    // The refused key was left selected, so typing replaces it instead of appending to it.
    QTest::keyClicks(keyBox(), kGoodKey); // types over the selection
    okButton()->click();
    // Two checks went out, one per OK.
    EXPECT_EQ(web.timeouts.size(), 2u);
    EXPECT_EQ(state.sourceKey, kGoodKey);
    EXPECT_EQ(answers, std::vector<bool>{true});
}

TEST_F(SourceKeyWindowTest, CheckingLocksTheControlsAndEscapeAbandonsIt) {
    open();
    // Holds the request so the window stays in its checking state.
    web.hold = true;
    keyBox()->setText(kGoodKey);
    okButton()->click();
    EXPECT_EQ(status(), QStringLiteral("Checking the key\u2026"));
    for (const char* name : {"keyBox", "showKey", "signUpLink", "rememberKey", "okButton"})
        EXPECT_FALSE(control<QWidget>(name)->isEnabled()) << name;
    // Only Cancel stays usable while the check runs.
    EXPECT_TRUE(control<QWidget>("cancelButton")->isEnabled());
    okButton()->setEnabled(true); // a second press starts nothing
    okButton()->click();
    EXPECT_EQ(web.pending(), 1u);

    // Escape during the check closes the window, empties the box and drops the check.
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(keyBox()->text().isEmpty());
    EXPECT_EQ(web.pending(), 0u) << "the check is dropped";
    // The held answer can still be released, but it changes nothing.
    EXPECT_TRUE(web.release());
    EXPECT_TRUE(state.sourceKey.isEmpty());
    EXPECT_EQ(keyring.calls, 0);
    // A single false answer for the abandoned window.
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_TRUE(gone());
}

TEST_F(SourceKeyWindowTest, EveryWayOutWithoutAKeyAnswersFalseOnce) {
    const struct {
        const char* way;
        // One way of leaving the window without a key.
        std::function<void()> leave;
    } cases[] = {
        {"Cancel", [this] { control<QPushButton>("cancelButton")->click(); }},
        {"Escape", [this] { QTest::keyClick(keyBox(), Qt::Key_Escape); }},
        {"title bar", [this] { window->close(); }},
        {"parent closed", [this] { parent = std::make_unique<QWidget>(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.way);
        reset();
        open();
        keyBox()->setText(kGoodKey);
        // Each way answers false exactly once, starts no check and keeps nothing, even though a
        // good key was typed.
        c.leave();
        EXPECT_EQ(answers, std::vector<bool>{false});
        EXPECT_TRUE(gone());
        // Checked again after the deferred deletions, so destroying the window adds no second
        // answer.
        EXPECT_EQ(answers.size(), 1u);
        EXPECT_TRUE(web.timeouts.empty());
        EXPECT_TRUE(state.sourceKey.isEmpty());
        EXPECT_EQ(keyring.calls, 0);
    }
}

TEST_F(SourceKeyWindowTest, KeyboardAloneReachesEachControlAndTheSignUpPage) {
    open();
    // On the offscreen platform, activation has to be waited for before focus can move.
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    EXPECT_EQ(QApplication::focusWidget(), keyBox());
    // Typing "k" enables OK; a disabled button would be skipped by Tab.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("k"));

    QStringList walked;
    // Five Tabs walk the controls after the key box; Return on the link opens the sign-up page.
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        walked << QApplication::focusWidget()->objectName();
        if (walked.back() == QStringLiteral("signUpLink"))
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
    EXPECT_EQ(walked,
              (QStringList{"showKey", "signUpLink", "rememberKey", "okButton", "cancelButton"}));
    // The link opens the source's sign-up page through the url service and sends no request.
    EXPECT_EQ(urls.opened, QStringList{source.signUpPage});
    EXPECT_TRUE(window->isVisible()) << "the page opens, the window stays";
    EXPECT_TRUE(web.timeouts.empty());
}

} // namespace

int main(int argc, char** argv) {
    // QApplication must exist before any widget, so it is made before the tests run.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
