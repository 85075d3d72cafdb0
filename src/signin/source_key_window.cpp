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
    setObjectName(QStringLiteral("SourceKeyWindow"));
    setWindowTitle(tr("Key for %1").arg(source_.name));
    setModal(true);
    const bool hasSignUpPage = !source_.signUpPage.isEmpty();

    lblExplain = new QLabel(hasSignUpPage ? tr("%1 needs a key of your own. A free key is had at "
                                               "its sign-up page.")
                                                .arg(source_.name)
                                          : tr("%1 needs a key of your own.").arg(source_.name),
                            this);
    lblExplain->setObjectName(QStringLiteral("lblExplain"));
    lblExplain->setWordWrap(true);
    // Room for the sentence on a line or two, in the desktop's font.
    lblExplain->setMinimumWidth(fontMetrics().averageCharWidth() * 50);

    lblKey = new QLabel(tr("&Key:"), this);
    lblKey->setObjectName(QStringLiteral("lblKey"));
    txtKey = new QLineEdit(this);
    txtKey->setObjectName(QStringLiteral("txtKey"));
    txtKey->setAccessibleName(tr("Key"));
    txtKey->setEchoMode(QLineEdit::Password);
    lblKey->setBuddy(txtKey);
    chkShowKey = new QCheckBox(tr("&Show"), this);
    chkShowKey->setObjectName(QStringLiteral("chkShowKey"));
    chkShowKey->setAccessibleName(tr("Show the key"));

    lblSignUp = new QLabel(this);
    lblSignUp->setObjectName(QStringLiteral("lblSignUp"));
    lblSignUp->setAccessibleName(tr("Sign-up page"));
    lblSignUp->setText(QStringLiteral("<a href=\"%1\">%2</a>")
                           .arg(source_.signUpPage.toHtmlEscaped(),
                                tr("Sign-up page of %1").arg(source_.name).toHtmlEscaped()));
    lblSignUp->setToolTip(source_.signUpPage);
    lblSignUp->setAccessibleDescription(tr("Opens %1 in the browser").arg(source_.signUpPage));
    lblSignUp->setTextFormat(Qt::RichText);
    // The page opens through the program's own opener. The mouse follows the
    // link; the keyboard stops once on the label, which shows its focus, and
    // Return or Space opens the page (see eventFilter).
    lblSignUp->setOpenExternalLinks(false);
    lblSignUp->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    lblSignUp->setFocusPolicy(Qt::StrongFocus);
    lblSignUp->setStyleSheet(QStringLiteral("QLabel { border: 1px solid transparent; }"
                                            "QLabel:focus { border: 1px dotted palette(text); }"));
    lblSignUp->installEventFilter(this);
    lblSignUp->setVisible(hasSignUpPage);

    chkRemember = new QCheckBox(tr("&Remember the key in the desktop keyring"), this);
    chkRemember->setObjectName(QStringLiteral("chkRemember"));
    chkRemember->setAccessibleName(tr("Remember the key in the desktop keyring"));
    chkRemember->setChecked(true);

    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setAccessibleName(tr("Status"));
    lblStatus->setWordWrap(true);

    buttons = new QDialogButtonBox(this);
    buttons->setObjectName(QStringLiteral("buttons"));
    cmdOK = buttons->addButton(tr("OK"), QDialogButtonBox::AcceptRole);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setAccessibleName(tr("OK"));
    cmdOK->setDefault(true);
    cmdCancel = buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAccessibleName(tr("Cancel"));

    auto* keyRow = new QGridLayout;
    keyRow->addWidget(lblKey, 0, 0);
    keyRow->addWidget(txtKey, 0, 1);
    keyRow->addWidget(chkShowKey, 0, 2);
    keyRow->setColumnStretch(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblExplain);
    layout->addLayout(keyRow);
    layout->addWidget(lblSignUp);
    layout->addWidget(chkRemember);
    layout->addWidget(lblStatus);
    layout->addStretch(1);
    layout->addWidget(buttons);

    // The keyboard walks the controls in the order they stand.
    setTabOrder(txtKey, chkShowKey);
    setTabOrder(chkShowKey, lblSignUp);
    setTabOrder(lblSignUp, chkRemember);
    setTabOrder(chkRemember, cmdOK);
    setTabOrder(cmdOK, cmdCancel);
    txtKey->setFocus();

    connect(txtKey, &QLineEdit::textChanged, this, [this] { txtKey_Change(); });
    connect(chkShowKey, &QCheckBox::toggled, this, [this] { chkShowKey_Click(); });
    connect(lblSignUp, &QLabel::linkActivated, this, [this] { lblSignUp_LinkActivated(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { reject(); });

    txtKey_Change();
}

SourceKeyWindow::~SourceKeyWindow() = default;

void SourceKeyWindow::txtKey_Change() {
    cmdOK->setEnabled(!busy_ && !txtKey->text().trimmed().isEmpty());
}

void SourceKeyWindow::chkShowKey_Click() {
    txtKey->setEchoMode(chkShowKey->isChecked() ? QLineEdit::Normal : QLineEdit::Password);
}

void SourceKeyWindow::lblSignUp_LinkActivated() {
    services_.urls.open(source_.signUpPage);
}

void SourceKeyWindow::cmdOK_Click() {
    const QString key = txtKey->text().trimmed();
    if (key.isEmpty() || busy_)
        return;
    checkedKey_ = key;
    setBusy(true);
    check_.start(key, [this](const SourceKeyCheck::Result& result) { KeyChecked(result); });
}

void SourceKeyWindow::KeyChecked(const SourceKeyCheck::Result& result) {
    const QString key = std::exchange(checkedKey_, QString());
    setBusy(false);
    switch (result.outcome) {
    case SourceKeyCheck::Outcome::Accepted:
        state_.sourceKey = key;
        if (chkRemember->isChecked())
            RememberSourceKey(services_.keyring, services_.messages, source_, key);
        accept();
        return;
    case SourceKeyCheck::Outcome::Refused:
        setStatus(tr("%1 refused this key.").arg(source_.name));
        txtKey->setFocus();
        txtKey->selectAll();
        break;
    case SourceKeyCheck::Outcome::Unreachable:
        setStatus(
            tr("%1 could not be reached: %2. Try again later.").arg(source_.name, result.reason));
        txtKey->setFocus();
        break;
    }
}

void SourceKeyWindow::setBusy(bool busy) {
    busy_ = busy;
    for (QWidget* control :
         std::initializer_list<QWidget*>{txtKey, chkShowKey, lblSignUp, chkRemember})
        control->setEnabled(!busy);
    txtKey_Change();
    setStatus(busy ? tr("Checking the key\u2026") : QString());
    if (busy)
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
}

void SourceKeyWindow::setStatus(const QString& text) {
    lblStatus->setText(text);
    // A screen reader finds the line as "Status" and reads what it says.
    lblStatus->setAccessibleDescription(text);
    QAccessibleEvent changed(lblStatus, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&changed);
}

bool SourceKeyWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lblSignUp && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            lblSignUp_LinkActivated();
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
    txtKey->setText(QString());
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
        auto f = std::move(*once);
        *once = nullptr;
        f(gotKey);
    };
    QObject::connect(window, &QDialog::finished, window,
                     [call](int result) { call(result == QDialog::Accepted); });
    QObject::connect(window, &QObject::destroyed, [call] { call(false); });
    window->open();
}

} // namespace brivana
