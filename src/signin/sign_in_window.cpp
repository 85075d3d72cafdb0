#include "signin/sign_in_window.h"

#include "app/app_state.h"
#include "app/services.h"
#include "platform/message_box.h"
#include "platform/qt/dialog_look.h"
#include "platform/url_opener.h"
#include "signin/credential_cache.h"
#include "signin/sign_in.h"
#include "signin/signin_handover.h"
#include "web/text.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <cmath>

namespace brivana {

QString SignInWindow::Refusal() {
    return tr("Sorry, we could not sign you in because the sign-in name you entered does not "
              "exist or your password is incorrect.");
}

QString SignInWindow::PasswordTooLong() {
    return tr("This password is too long: the Brivana service accepts passwords of at most %1 "
              "characters.")
        .arg(kMaxPasswordLength);
}

namespace {

// The picture in the window's top right corner: a rising quote line on a
// blue tile.
QPixmap CornerPicture(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1f, 0x5f, 0xbf));
    p.drawRoundedRect(QRectF(1, 1, size - 2, size - 2), size / 6.0, size / 6.0);
    QPainterPath line;
    line.moveTo(size * 0.15, size * 0.75);
    line.lineTo(size * 0.40, size * 0.50);
    line.lineTo(size * 0.58, size * 0.62);
    line.lineTo(size * 0.85, size * 0.25);
    p.setPen(
        QPen(Qt::white, std::max(2.0, size / 12.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(line);
    return pixmap;
}

} // namespace

SignInWindow::SignInWindow(AppState& state, Services& services, SignInHandover& handover, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      state_(state), services_(services), handover_(handover) {
    setObjectName(QStringLiteral("signIn"));
    // The title is not translated: scripts and the desktop's own rules find
    // the window by it.
    setWindowTitle(QStringLiteral("Sign-in Brivana "));
    setAttribute(Qt::WA_DeleteOnClose);

    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("content"));
    auto named = [](QWidget* w, const char* name) { w->setObjectName(QLatin1String(name)); };

    accountCaption = new QLabel(tr("Account"), content);
    named(accountCaption, "accountCaption");
    nameBox = new QLineEdit(content);
    named(nameBox, "nameBox");
    passwordCaption = new QLabel(tr("Password"), content);
    named(passwordCaption, "passwordCaption");
    passwordBox = new QLineEdit(content);
    named(passwordBox, "passwordBox");
    passwordBox->setEchoMode(QLineEdit::Password);
    // Room for more than the service takes, so that a longer password stays
    // whole in the box and Connect can say that it is too long.
    passwordBox->setMaxLength(kPasswordBoxLength);
    passwordBox->setStyleSheet(QStringLiteral("lineedit-password-character: 42;")); // "*"
    // A screen reader announces each box by the caption beside it.
    for (auto [caption, box] :
         {std::pair{accountCaption, nameBox}, std::pair{passwordCaption, passwordBox}}) {
        caption->setBuddy(box);
        box->setAccessibleName(caption->text());
        box->setMinimumWidth(box->fontMetrics().averageCharWidth() * 24);
    }
    newUserButton = new QPushButton(tr("New User?"), content);
    named(newUserButton, "newUserButton");
    rememberPassword =
        new QCheckBox(tr("I want this computer remember my name and password"), content);
    named(rememberPassword, "rememberPassword");
    rememberPassword->setChecked(true);
    connectButton = new QPushButton(tr("Connect"), content);
    named(connectButton, "connectButton");
    // Enter in the window signs in (keyPressEvent), wherever the focus is in
    // its boxes.
    connectButton->setDefault(true);
    cancelButton = new QPushButton(tr("Cancel"), content);
    named(cancelButton, "cancelButton");
    forgotPasswordButton = new QPushButton(tr("I Forgot the password !"), content);
    named(forgotPasswordButton, "forgotPasswordButton");
    logo = new QLabel(content);
    named(logo, "logo");
    // Two lines of text high, drawn for the screen's pixels.
    const int logoSize = 2 * fontMetrics().height();
    QPixmap picture = CornerPicture(qRound(logoSize * devicePixelRatioF()));
    picture.setDevicePixelRatio(devicePixelRatioF());
    logo->setPixmap(picture);
    logo->setFixedSize(logoSize, logoSize);

    // The boxes with their captions, the picture in the top right corner; the
    // remember box below; the buttons at the bottom.
    auto* grid = new QGridLayout;
    grid->addWidget(accountCaption, 0, 0);
    grid->addWidget(nameBox, 0, 1);
    grid->addWidget(passwordCaption, 1, 0);
    grid->addWidget(passwordBox, 1, 1);
    grid->addWidget(newUserButton, 1, 2);
    grid->addWidget(logo, 0, 3, 2, 1, Qt::AlignRight | Qt::AlignTop);
    grid->addWidget(rememberPassword, 2, 0, 1, 4);
    grid->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(connectButton);
    buttons->addWidget(cancelButton);
    buttons->addStretch(1);
    buttons->addWidget(forgotPasswordButton);
    auto* layout = new QVBoxLayout(content);
    layout->addLayout(grid);
    layout->addSpacing(fontMetrics().height() / 2);
    layout->addLayout(buttons);
    layout->addStretch(1);
    PutInScrollArea(*this, content);

    // The keyboard walks the controls in the order they stand in the window.
    setTabOrder(nameBox, passwordBox);
    setTabOrder(passwordBox, newUserButton);
    setTabOrder(newUserButton, rememberPassword);
    setTabOrder(rememberPassword, connectButton);
    setTabOrder(connectButton, cancelButton);
    setTabOrder(cancelButton, forgotPasswordButton);

    connect(connectButton, &QPushButton::clicked, this, [this] { connectButton_Click(); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { cancelButton_Click(); });
    connect(newUserButton, &QPushButton::clicked, this, [this] { newUserButton_Click(); });
    connect(forgotPasswordButton, &QPushButton::clicked, this,
            [this] { forgotPasswordButton_Click(); });

    Form_Load();
}

void SignInWindow::Form_Load() {
    LoadFromCache();
    ApplySkin();
}

void SignInWindow::ApplySkin() {
    brivana::ApplySkin(*this, state_.paths.skin());
}

void SignInWindow::LoadFromCache() {
    nameBox->clear();
    passwordBox->clear();
    QPointer<SignInWindow> self(this);
    const Credentials remembered =
        CredentialCache(state_.StockDatabase, services_.keyring, services_.messages)
            .Load([self, this](const QString& password) {
                // The keyring may answer long after the window opened: fill
                // the box only while it waits for the remembered password.
                if (!self || signingIn_)
                    return;
                if (passwordBox->text().isEmpty() && !passwordBox->isModified() &&
                    !nameBox->isModified())
                    passwordBox->setText(password);
            });
    nameBox->setText(remembered.name);
    if (!remembered.password.isEmpty())
        passwordBox->setText(remembered.password);
}

void SignInWindow::SaveToCache() {
    CredentialCache(state_.StockDatabase, services_.keyring, services_.messages)
        .Save(nameBox->text(), passwordBox->text());
}

void SignInWindow::connectButton_Click() {
    if (signingIn_)
        return; // one request at a time
    // The password is sent as typed or not at all: one the service cannot
    // take is refused here, never cut.
    if (TrimSpaces(passwordBox->text()).size() > kMaxPasswordLength) {
        services_.messages.show(PasswordTooLong(), kAppTitle);
        return;
    }
    signingIn_ = true;
    connectButton->setEnabled(false);
    RequestHandle request =
        SignInLater(state_.siteConfig.ServiceAddress, services_.web, nameBox->text(),
                    passwordBox->text(), [this](bool accepted) { SignInAnswered(accepted); });
    if (signingIn_) // not answered inside the call
        signIn_ = std::move(request);
}

void SignInWindow::SignInAnswered(bool accepted) {
    signingIn_ = false;
    signIn_.reset();
    if (accepted) {
        // The banner first; remembering the sign-in (the keyring may take a
        // while, or ask the user) follows in the background.
        const QString name = nameBox->text(), password = passwordBox->text();
        const bool remember = rememberPassword->isChecked();
        Store* store = state_.StockDatabase;
        Keyring& keyring = services_.keyring;
        MessageBox& messages = services_.messages;
        handover_.ShowBanner();
        close();
        handover_.ShowAndHideTray();
        if (remember)
            CredentialCache(store, keyring, messages).Save(name, password);
        return;
    }
    services_.messages.show(Refusal(), kAppTitle);
    connectButton->setEnabled(true);
}

void SignInWindow::showEvent(QShowEvent* event) {
    if (!event->spontaneous())
        FitOnScreen(*this);
    QWidget::showEvent(event);
}

void SignInWindow::keyPressEvent(QKeyEvent* event) {
    // Escape cancels, as in any dialog, also while a sign-in is pending.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        cancelButton_Click();
        return;
    }
    // Enter presses the focused button, and anywhere else Connect: the boxes
    // pass it on to the window.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        auto* button = qobject_cast<QPushButton*>(focusWidget());
        if (!button)
            button = connectButton;
        if (button->isEnabled())
            button->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SignInWindow::cancelButton_Click() {
    close();
}

void SignInWindow::newUserButton_Click() {
    services_.urls.open(state_.siteConfig.ServiceAddress +
                        QStringLiteral("/registration/signup.php"));
}

void SignInWindow::forgotPasswordButton_Click() {
    services_.urls.open(state_.siteConfig.ServiceAddress +
                        QStringLiteral("/registration/forgot.php"));
}

} // namespace brivana
