#include "signin/frm_signin.h"

namespace brivana {

frmSignin::frmSignin(AppState& state, Services& services, QWidget* parent)
    : QWidget(parent), state_(state), services_(services) {
    setObjectName(QStringLiteral("frmSignin"));
    setWindowTitle(QStringLiteral("Sign-in Brivana "));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(393, 134); // 5895 x 2010 twips at 96 dpi
}

} // namespace brivana
