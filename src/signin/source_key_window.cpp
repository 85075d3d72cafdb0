/*
 * Runs the modal dialog that asks for a quote source's key, checks it and, when the source takes
 * it, puts it in the app state and, if the box is ticked, in the keyring. Each edit of the box
 * re-evaluates OK; OK trims the key, locks the controls through setBusy and starts the
 * SourceKeyCheck, whose answer comes back through KeyChecked to accept the dialog or to show a
 * status and return the focus to the box. done, which every way of closing passes through,
 * abandons a pending check and empties the box. AskForSourceKey creates the window on the heap and
 * relays its closing to a callback called once.
 */
#include "signin/source_key_window.h"

#include "app/app_state.h"
#include "app/services.h"
#include "platform/url_opener.h"

#include <QAccessible>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <initializer_list>
#include <utility>

namespace brivana {

SourceKeyWindow::SourceKeyWindow(AppState& state, Services& services, WebWorker& web,
                                 const QuoteSource& source, QWidget* parent)
    : QDialog(parent), state_(state), services_(services), source_(source), check_(web, source) {
    setObjectName(QStringLiteral("sourceKey"));
    setWindowTitle(tr("Key for %1").arg(source_.name));
    setModal(true);
    // Without a sign-up page the explanation leaves out the free-key sentence and the link label
    // is hidden.
    const bool hasSignUpPage = !source_.signUpPage.isEmpty();

    explanation = new QLabel(hasSignUpPage ? tr("%1 needs a key of your own. A free key is had at "
                                                "its sign-up page.")
                                                 .arg(source_.name)
                                           : tr("%1 needs a key of your own.").arg(source_.name),
                             this);
    explanation->setObjectName(QStringLiteral("explanation"));
    explanation->setWordWrap(true);
    // Room for the sentence on a line or two, in the desktop's font.
    explanation->setMinimumWidth(fontMetrics().averageCharWidth() * 50);

    keyCaption = new QLabel(tr("&Key:"), this);
    keyCaption->setObjectName(QStringLiteral("keyCaption"));
    keyBox = new QLineEdit(this);
    keyBox->setObjectName(QStringLiteral("keyBox"));
    keyBox->setAccessibleName(tr("Key"));
    keyBox->setEchoMode(QLineEdit::Password);
    keyCaption->setBuddy(keyBox);
    showKey = new QCheckBox(tr("&Show"), this);
    showKey->setObjectName(QStringLiteral("showKey"));
    showKey->setAccessibleName(tr("Show the key"));

    signUpLink = new QLabel(this);
    signUpLink->setObjectName(QStringLiteral("signUpLink"));
    signUpLink->setAccessibleName(tr("Sign-up page"));
    // The address and the caption are escaped because the label is rich text: an ampersand or
    // angle bracket in either shows as written instead of breaking the link.
    signUpLink->setText(QStringLiteral("<a href=\"%1\">%2</a>")
                            .arg(source_.signUpPage.toHtmlEscaped(),
                                 tr("Sign-up page of %1").arg(source_.name).toHtmlEscaped()));
    signUpLink->setToolTip(source_.signUpPage);
    signUpLink->setAccessibleDescription(tr("Opens %1 in the browser").arg(source_.signUpPage));
    signUpLink->setTextFormat(Qt::RichText);
    // The page opens through the program's own opener. The mouse follows the
    // link; the keyboard stops once on the label, which shows its focus, and
    // Return or Space opens the page (see eventFilter).
    signUpLink->setOpenExternalLinks(false);
    // Only the mouse can follow the link here; the keyboard reaches the page through eventFilter.
    signUpLink->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    signUpLink->setFocusPolicy(Qt::StrongFocus);
    signUpLink->setStyleSheet(QStringLiteral("QLabel { border: 1px solid transparent; }"
                                             "QLabel:focus { border: 1px dotted palette(text); }"));
    signUpLink->installEventFilter(this);
    signUpLink->setVisible(hasSignUpPage);

    rememberKey = new QCheckBox(tr("&Remember the key in the desktop keyring"), this);
    rememberKey->setObjectName(QStringLiteral("rememberKey"));
    rememberKey->setAccessibleName(tr("Remember the key in the desktop keyring"));
    rememberKey->setChecked(true);

    statusLine = new QLabel(this);
    statusLine->setObjectName(QStringLiteral("statusLine"));
    statusLine->setAccessibleName(tr("Status"));
    statusLine->setWordWrap(true);

    buttons = new QDialogButtonBox(this);
    buttons->setObjectName(QStringLiteral("buttons"));
    // The button box's accepted and rejected signals are not connected, so OK only starts a check;
    // the dialog closes through accept in KeyChecked.
    okButton = buttons->addButton(tr("OK"), QDialogButtonBox::AcceptRole);
    okButton->setObjectName(QStringLiteral("okButton"));
    okButton->setAccessibleName(tr("OK"));
    okButton->setDefault(true);
    cancelButton = buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    cancelButton->setAccessibleName(tr("Cancel"));

    auto* keyRow = new QGridLayout;
    keyRow->addWidget(keyCaption, 0, 0);
    keyRow->addWidget(keyBox, 0, 1);
    keyRow->addWidget(showKey, 0, 2);
    keyRow->setColumnStretch(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(explanation);
    layout->addLayout(keyRow);
    layout->addWidget(signUpLink);
    layout->addWidget(rememberKey);
    layout->addWidget(statusLine);
    layout->addStretch(1);
    layout->addWidget(buttons);

    // The keyboard walks the controls in the order they stand.
    setTabOrder(keyBox, showKey);
    setTabOrder(showKey, signUpLink);
    setTabOrder(signUpLink, rememberKey);
    setTabOrder(rememberKey, okButton);
    setTabOrder(okButton, cancelButton);
    keyBox->setFocus();

    connect(keyBox, &QLineEdit::textChanged, this, [this] { keyBox_Change(); });
    connect(showKey, &QCheckBox::toggled, this, [this] { showKey_Click(); });
    connect(signUpLink, &QLabel::linkActivated, this, [this] { signUpLink_LinkActivated(); });
    connect(okButton, &QPushButton::clicked, this, [this] { okButton_Click(); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { reject(); });

    // The box starts empty, so this leaves OK disabled until something other than blanks is typed.
    keyBox_Change();
}

SourceKeyWindow::~SourceKeyWindow() = default;

void SourceKeyWindow::keyBox_Change() {
    // A key of blanks only, such as "   ", keeps OK disabled, matching the trim in okButton_Click.
    okButton->setEnabled(!busy_ && !keyBox->text().trimmed().isEmpty());
}

void SourceKeyWindow::showKey_Click() {
    keyBox->setEchoMode(showKey->isChecked() ? QLineEdit::Normal : QLineEdit::Password);
}

void SourceKeyWindow::signUpLink_LinkActivated() {
    services_.urls.open(source_.signUpPage);
}

void SourceKeyWindow::okButton_Click() {
    const QString key = keyBox->text().trimmed();
    // The guard also covers a second click, or Enter on the default button, while a check is under
    // way.
    if (key.isEmpty() || busy_)
        return;
    // Kept for KeyChecked, since the check's result carries only the outcome and not the key.
    checkedKey_ = key;
    setBusy(true);
    // The answer may come inside start; setBusy(true) runs first so that KeyChecked's
    // setBusy(false) is the last word either way.
    check_.start(key, [this](const SourceKeyCheck::Result& result) { KeyChecked(result); });
}

void SourceKeyWindow::KeyChecked(const SourceKeyCheck::Result& result) {
    // The stored key is taken out and cleared in one step, so it does not outlast its answer.
    const QString key = std::exchange(checkedKey_, QString());
    setBusy(false);
    switch (result.outcome) {
    case SourceKeyCheck::Outcome::Accepted:
        state_.sourceKey = key;
        if (rememberKey->isChecked())
            RememberSourceKey(services_.keyring, services_.messages, source_, key);
        accept();
        return;
    case SourceKeyCheck::Outcome::Refused:
        setStatus(tr("%1 refused this key.").arg(source_.name));
        keyBox->setFocus();
        // Selecting the refused key lets the next typing replace it whole.
        keyBox->selectAll();
        break;
    case SourceKeyCheck::Outcome::Unreachable:
        setStatus(
            tr("%1 could not be reached: %2. Try again later.").arg(source_.name, result.reason));
        keyBox->setFocus();
        break;
    }
}

void SourceKeyWindow::setBusy(bool busy) {
    busy_ = busy;
    // OK is handled through keyBox_Change and Cancel stays enabled, so the user can close during a
    // check and done drops it.
    for (QWidget* control :
         std::initializer_list<QWidget*>{keyBox, showKey, signUpLink, rememberKey})
        control->setEnabled(!busy);
    keyBox_Change();
    // The busy text is cleared when the check ends; KeyChecked then sets the outcome's text, or
    // accepts.
    setStatus(busy ? tr("Checking the key\u2026") : QString());
    if (busy)
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
}

void SourceKeyWindow::setStatus(const QString& text) {
    statusLine->setText(text);
    // A screen reader finds the line as "Status" and reads what it says.
    statusLine->setAccessibleDescription(text);
    // The change is announced so a screen reader reads the new status without the user moving to
    // it.
    QAccessibleEvent changed(statusLine, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&changed);
}

bool SourceKeyWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == signUpLink && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            signUpLink_LinkActivated();
            // Consumed here, so Return on the focused link opens the page and does not reach the
            // dialog's default OK button.
            return true; // not the dialog's OK
        }
    }
    return QDialog::eventFilter(watched, event);
}

void SourceKeyWindow::done(int result) {
    // Whatever closes the window, the key leaves the box and a check under
    // way is dropped.
    check_.abandon();
    checkedKey_.clear();
    // Emptying the box also emits textChanged, which runs keyBox_Change again.
    keyBox->setText(QString());
    QDialog::done(result);
}

void AskForSourceKey(AppState& state, Services& services, WebWorker& web, const QuoteSource& source,
                     QWidget* parent, std::function<void(bool gotKey)> done) {
    auto* window = new SourceKeyWindow(state, services, web, source, parent);
    window->setAttribute(Qt::WA_DeleteOnClose);
    // Once: when the window closes, or, should it go with its parent while
    // still open, when it is destroyed.
    auto once = std::make_shared<std::function<void(bool)>>(std::move(done));
    auto call = [once](bool gotKey) {
        if (!*once)
            return;
        // The callback is moved out and cleared before it runs, so a re-entrant call made from it
        // finds nothing to call.
        auto f = std::move(*once);
        *once = nullptr;
        f(gotKey);
    };
    // finished comes from QDialog::done, which every accept, reject or close passes through.
    QObject::connect(window, &QDialog::finished, window,
                     [call](int result) { call(result == QDialog::Accepted); });
    // When the window goes with its parent while still open, finished never comes, so this reports
    // false; after a normal close the callback is already spent.
    QObject::connect(window, &QObject::destroyed, [call] { call(false); });
    window->open();
}

} // namespace brivana
