/*
 * Builds the sign-in window, fills it from the remembered sign-in and runs the sign-in when
 * Connect is pressed. The constructor places each control, wires the buttons and calls Form_Load,
 * which asks CredentialCache for the remembered name and, possibly later, the keyring's password.
 * Connect checks the password length, then hands name and password to SignInLater; signingIn_ and
 * signIn_ track the one pending request until SignInAnswered runs. On acceptance the handover
 * shows its banner, the window closes and, when the box is ticked, CredentialCache saves the pair;
 * on refusal the user is told and Connect is enabled again.
 */
#include "signin/frm_signin.h"

#include "app/app_state.h"
#include "app/services.h"
#include "platform/message_box.h"
#include "platform/qt/dialog_look.h"
#include "platform/qt/twips.h"
#include "platform/url_opener.h"
#include "signin/credential_cache.h"
#include "signin/sign_in.h"
#include "signin/signin_handover.h"
#include "web/text.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

#include <cmath>

namespace brivana {

const QString frmSignin::kRefusal =
    QStringLiteral("Sorry, we could not sign you in because the sign-in name you entered does "
                   "not exist or your password is incorrect.");

// The limit is filled into the message once, when the static is initialised.
const QString frmSignin::kPasswordTooLong =
    QStringLiteral("This password is too long: the Brivana service accepts passwords of at most "
                   "%1 characters.")
        .arg(kMaxPasswordLength);

namespace {

// The picture in the window's top right corner: a rising quote line on a
// blue tile.
QPixmap CornerPicture(int size) {
    // The transparent fill keeps the pixels outside the rounded tile see-through, since a new
    // QPixmap's content is undefined.
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1f, 0x5f, 0xbf));
    // The tile is inset one pixel, with corners of radius size/6: a 30-pixel picture gets a
    // 28-pixel square with 5-pixel corners.
    p.drawRoundedRect(QRectF(1, 1, size - 2, size - 2), size / 6.0, size / 6.0);
    QPainterPath line;
    line.moveTo(size * 0.15, size * 0.75);
    line.lineTo(size * 0.40, size * 0.50);
    line.lineTo(size * 0.58, size * 0.62);
    line.lineTo(size * 0.85, size * 0.25);
    // The line is at least 2 pixels wide and otherwise size/12, so 30 pixels give 2.5 and 12
    // pixels give 2.
    p.setPen(
        QPen(Qt::white, std::max(2.0, size / 12.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(line);
    return pixmap;
}

} // namespace

frmSignin::frmSignin(AppState& state, Services& services, SignInHandover& handover, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      state_(state), services_(services), handover_(handover) {
    setObjectName(QStringLiteral("frmSignin"));
    setWindowTitle(QStringLiteral("Sign-in Brivana "));
    setAttribute(Qt::WA_DeleteOnClose);

    UseDialogFont(*this);

    QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen the layout falls back to 96 dots per inch, and the window is not
    // centred below.
    const double dpi = screen ? screen->logicalDotsPerInch() : 96.0;
    const Twips t(dpi, dpi);
    // Each control's position and size are given in the units that t scales by that dpi; its
    // object name is set as well.
    auto place = [&](QWidget* w, const char* name, int left, int top, int width, int height) {
        w->setObjectName(QString::fromLatin1(name));
        w->setGeometry(t.rect(left, top, width, height));
    };

    SkinLabel1 = new QLabel(QStringLiteral("Account"), this);
    place(SkinLabel1, "SkinLabel1", 225, 90, 915, 240);
    txtUsername = new QLineEdit(this);
    place(txtUsername, "txtUsername", 1350, 90, 1635, 285);
    SkinLabel2 = new QLabel(QStringLiteral("Password"), this);
    place(SkinLabel2, "SkinLabel2", 225, 495, 915, 240);
    txtPassword = new QLineEdit(this);
    place(txtPassword, "txtPassword", 1350, 495, 1635, 285);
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
    }
    cmdNewUser = new QPushButton(QStringLiteral("New User?"), this);
    place(cmdNewUser, "cmdNewUser", 3150, 495, 1260, 315);
    chkRmbPassword =
        new QCheckBox(QStringLiteral("I want this computer remember my name and password"), this);
    place(chkRmbPassword, "chkRmbPassword", 225, 810, 5295, 375);
    // Remembering is on unless the user unticks it; SignInAnswered reads the box only when the
    // service accepts.
    chkRmbPassword->setChecked(true);
    cmdConnect = new QPushButton(QStringLiteral("Connect"), this);
    place(cmdConnect, "cmdConnect", 150, 1260, 1260, 315);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    place(cmdCancel, "cmdCancel", 1590, 1260, 1260, 315);
    Cmd_forgot_password = new QPushButton(QStringLiteral("I Forgot the password !"), this);
    place(Cmd_forgot_password, "Cmd_forgot_password", 3225, 1260, 2535, 315);
    imgLogo = new QLabel(this);
    place(imgLogo, "imgLogo", 4545, 0, 480, 480);
    // Sized from the label's width, which setGeometry has just fixed.
    imgLogo->setPixmap(CornerPicture(imgLogo->width()));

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

    // Fixed single border, centred on the screen.
    setFixedSize(t.x(5895), t.y(2010));
    if (screen) {
        QRect frame(QPoint(), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }

    // The remembered name is filled in before the skin is applied.
    Form_Load();
}

void frmSignin::Form_Load() {
    LoadFromCache();
    ApplySkin();
}

void frmSignin::ApplySkin() {
    brivana::ApplySkin(*this, state_.paths.skin());
}

void frmSignin::LoadFromCache() {
    // The boxes are cleared first, so anything not remembered stays empty.
    txtUsername->clear();
    txtPassword->clear();
    // The window deletes itself on close, so this pointer tells the late keyring callback whether
    // the window still exists.
    QPointer<frmSignin> self(this);
    const Credentials remembered =
        CredentialCache(state_.StockDatabase, services_.keyring, services_.messages)
            .Load([self, this](const QString& password) {
                // The keyring may answer long after the window opened: fill
                // the box only while it waits for the remembered password.
                if (!self || signingIn_)
                    return;
                // setText leaves isModified false, so only the user's own typing in either box
                // stops the fill; the remembered name set below does not count.
                if (txtPassword->text().isEmpty() && !txtPassword->isModified() &&
                    !txtUsername->isModified())
                    txtPassword->setText(password);
            });
    txtUsername->setText(remembered.name);
    // A password that an older version left in the row goes straight into the box; otherwise the
    // box waits for the keyring.
    if (!remembered.password.isEmpty())
        txtPassword->setText(remembered.password);
}

void frmSignin::SaveToCache() {
    CredentialCache(state_.StockDatabase, services_.keyring, services_.messages)
        .Save(txtUsername->text(), txtPassword->text());
}

void frmSignin::cmdConnect_Click() {
    if (signingIn_)
        return; // one request at a time
    // The password is sent as typed or not at all: one the service cannot
    // take is refused here, never cut.
    if (TrimSpaces(txtPassword->text()).size() > kMaxPasswordLength) {
        services_.messages.show(kPasswordTooLong, kAppTitle);
        return;
    }
    signingIn_ = true;
    cmdConnect->setEnabled(false);
    // SignInLater may call back before it returns; SignInAnswered has then already cleared
    // signingIn_, and the handle is not kept.
    RequestHandle request =
        SignInLater(state_, services_.web, txtUsername->text(), txtPassword->text(),
                    [this](bool accepted) { SignInAnswered(accepted); });
    if (signingIn_) // not answered inside the call
        signIn_ = std::move(request);
}

void frmSignin::SignInAnswered(bool accepted) {
    // Clearing the flag and the handle lets a refused user press Connect again.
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
    // Any reply without "yes" lands here, so one message covers a wrong name, a wrong password and
    // any other reply.
    services_.messages.show(kRefusal, kAppTitle);
    cmdConnect->setEnabled(true);
}

void frmSignin::keyPressEvent(QKeyEvent* event) {
    // Escape cancels, as in any dialog, also while a sign-in is pending.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        cmdCancel_Click();
        return;
    }
    // Every other key, and Escape with a modifier, keeps the widget's normal handling.
    QWidget::keyPressEvent(event);
}

void frmSignin::cmdCancel_Click() {
    close();
}

void frmSignin::cmdNewUser_Click() {
    // The sign-up page is built on the same service address that the sign-in request uses.
    services_.urls.open(state_.siteConfig.ServiceAddress +
                        QStringLiteral("/registration/signup.php"));
}

void frmSignin::Cmd_forgot_password_Click() {
    services_.urls.open(state_.siteConfig.ServiceAddress +
                        QStringLiteral("/registration/forgot.php"));
}

} // namespace brivana
