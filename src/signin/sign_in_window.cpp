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
    setObjectName(QStringLiteral("frmSignin"));
    // The title is not translated: scripts and the desktop's own rules find
    // the window by it.
    setWindowTitle(QStringLiteral("Sign-in Brivana "));
    setAttribute(Qt::WA_DeleteOnClose);

    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("fraContent"));
    auto named = [](QWidget* w, const char* name) { w->setObjectName(QLatin1String(name)); };

    SkinLabel1 = new QLabel(tr("Account"), content);
    named(SkinLabel1, "SkinLabel1");
    txtUsername = new QLineEdit(content);
    named(txtUsername, "txtUsername");
    SkinLabel2 = new QLabel(tr("Password"), content);
    named(SkinLabel2, "SkinLabel2");
    txtPassword = new QLineEdit(content);
    named(txtPassword, "txtPassword");
    txtPassword->setEchoMode(QLineEdit::Password);
    // Room for more than the service takes, so that a longer password stays
    // whole in the box and Connect can say that it is too long.
    txtPassword->setMaxLength(kPasswordBoxLength);
    txtPassword->setStyleSheet(QStringLiteral("lineedit-password-character: 42;")); // "*"
    // A screen reader announces each box by the caption beside it.
    for (auto [caption, box] :
         {std::pair{SkinLabel1, txtUsername}, std::pair{SkinLabel2, txtPassword}}) {
        caption->setBuddy(box);
        box->setAccessibleName(caption->text());
        box->setMinimumWidth(box->fontMetrics().averageCharWidth() * 24);
    }
    cmdNewUser = new QPushButton(tr("New User?"), content);
    named(cmdNewUser, "cmdNewUser");
    chkRmbPassword =
        new QCheckBox(tr("I want this computer remember my name and password"), content);
    named(chkRmbPassword, "chkRmbPassword");
    chkRmbPassword->setChecked(true);
    cmdConnect = new QPushButton(tr("Connect"), content);
    named(cmdConnect, "cmdConnect");
    // Enter in the window signs in (keyPressEvent), wherever the focus is in
    // its boxes.
    cmdConnect->setDefault(true);
    cmdCancel = new QPushButton(tr("Cancel"), content);
    named(cmdCancel, "cmdCancel");
    Cmd_forgot_password = new QPushButton(tr("I Forgot the password !"), content);
    named(Cmd_forgot_password, "Cmd_forgot_password");
    imgLogo = new QLabel(content);
    named(imgLogo, "imgLogo");
    // Two lines of text high, drawn for the screen's pixels.
    const int logo = 2 * fontMetrics().height();
    QPixmap picture = CornerPicture(qRound(logo * devicePixelRatioF()));
    picture.setDevicePixelRatio(devicePixelRatioF());
    imgLogo->setPixmap(picture);
    imgLogo->setFixedSize(logo, logo);

    // The boxes with their captions, the picture in the top right corner; the
    // remember box below; the buttons at the bottom.
    auto* grid = new QGridLayout;
    grid->addWidget(SkinLabel1, 0, 0);
    grid->addWidget(txtUsername, 0, 1);
    grid->addWidget(SkinLabel2, 1, 0);
    grid->addWidget(txtPassword, 1, 1);
    grid->addWidget(cmdNewUser, 1, 2);
    grid->addWidget(imgLogo, 0, 3, 2, 1, Qt::AlignRight | Qt::AlignTop);
    grid->addWidget(chkRmbPassword, 2, 0, 1, 4);
    grid->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdConnect);
    buttons->addWidget(cmdCancel);
    buttons->addStretch(1);
    buttons->addWidget(Cmd_forgot_password);
    auto* layout = new QVBoxLayout(content);
    layout->addLayout(grid);
    layout->addSpacing(fontMetrics().height() / 2);
    layout->addLayout(buttons);
    layout->addStretch(1);
    PutInScrollArea(*this, content);

    // The keyboard walks the controls in the order they stand in the window.
    setTabOrder(txtUsername, txtPassword);
    setTabOrder(txtPassword, cmdNewUser);
    setTabOrder(cmdNewUser, chkRmbPassword);
    setTabOrder(chkRmbPassword, cmdConnect);
    setTabOrder(cmdConnect, cmdCancel);
    setTabOrder(cmdCancel, Cmd_forgot_password);

    connect(cmdConnect, &QPushButton::clicked, this, [this] { cmdConnect_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(cmdNewUser, &QPushButton::clicked, this, [this] { cmdNewUser_Click(); });
    connect(Cmd_forgot_password, &QPushButton::clicked, this,
            [this] { Cmd_forgot_password_Click(); });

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
    txtUsername->clear();
    txtPassword->clear();
    QPointer<SignInWindow> self(this);
    const Credentials remembered =
        CredentialCache(state_.StockDatabase, services_.keyring, services_.messages)
            .Load([self, this](const QString& password) {
                // The keyring may answer long after the window opened: fill
                // the box only while it waits for the remembered password.
                if (!self || signingIn_)
                    return;
                if (txtPassword->text().isEmpty() && !txtPassword->isModified() &&
                    !txtUsername->isModified())
                    txtPassword->setText(password);
            });
    txtUsername->setText(remembered.name);
    if (!remembered.password.isEmpty())
        txtPassword->setText(remembered.password);
}

void SignInWindow::SaveToCache() {
    CredentialCache(state_.StockDatabase, services_.keyring, services_.messages)
        .Save(txtUsername->text(), txtPassword->text());
}

void SignInWindow::cmdConnect_Click() {
    if (signingIn_)
        return; // one request at a time
    // The password is sent as typed or not at all: one the service cannot
    // take is refused here, never cut.
    if (TrimSpaces(txtPassword->text()).size() > kMaxPasswordLength) {
        services_.messages.show(PasswordTooLong(), kAppTitle);
        return;
    }
    signingIn_ = true;
    cmdConnect->setEnabled(false);
    RequestHandle request =
        SignInLater(state_.siteConfig.ServiceAddress, services_.web, txtUsername->text(), txtPassword->text(),
                    [this](bool accepted) { SignInAnswered(accepted); });
    if (signingIn_) // not answered inside the call
        signIn_ = std::move(request);
}

void SignInWindow::SignInAnswered(bool accepted) {
    signingIn_ = false;
    signIn_.reset();
    if (accepted) {
        // The banner first; remembering the sign-in (the keyring may take a
        // while, or ask the user) follows in the background.
        const QString name = txtUsername->text(), password = txtPassword->text();
        const bool remember = chkRmbPassword->isChecked();
        Store* store = state_.StockDatabase;
        Keyring& keyring = services_.keyring;
        MessageBox& messages = services_.messages;
        handover_.ShowBanner();
        close();
        handover_.ShowAndHideStart();
        if (remember)
            CredentialCache(store, keyring, messages).Save(name, password);
        return;
    }
    services_.messages.show(Refusal(), kAppTitle);
    cmdConnect->setEnabled(true);
}

void SignInWindow::showEvent(QShowEvent* event) {
    if (!event->spontaneous())
        FitOnScreen(*this);
    QWidget::showEvent(event);
}

void SignInWindow::keyPressEvent(QKeyEvent* event) {
    // Escape cancels, as in any dialog, also while a sign-in is pending.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        cmdCancel_Click();
        return;
    }
    // Enter presses the focused button, and anywhere else Connect: the boxes
    // pass it on to the window.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        auto* button = qobject_cast<QPushButton*>(focusWidget());
        if (!button)
            button = cmdConnect;
        if (button->isEnabled())
            button->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SignInWindow::cmdCancel_Click() {
    close();
}

void SignInWindow::cmdNewUser_Click() {
    services_.urls.open(state_.siteConfig.ServiceAddress +
                        QStringLiteral("/registration/signup.php"));
}

void SignInWindow::Cmd_forgot_password_Click() {
    services_.urls.open(state_.siteConfig.ServiceAddress +
                        QStringLiteral("/registration/forgot.php"));
}

} // namespace brivana
