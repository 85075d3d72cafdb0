#pragma once
#include <QDialog>

namespace brivana {

struct AppState;
struct Services;

// The sign-in window: the first window the user sees.
class frmSignin : public QWidget {
  public:
    frmSignin(AppState& state, Services& services, QWidget* parent = nullptr);

  private:
    AppState& state_;
    Services& services_;
};

} // namespace brivana
