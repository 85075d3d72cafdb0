// The control panel's logic as a whole: made over the open database, the
// opening sequence, and the refusals of the store reported once per action
// of the user.
#include "control_panel/control_panel.h"

#include "app/app_state.h"
#include "control_panel/control_panel_report.h"
#include "platform/message_box.h"
#include "store/store.h"

#include <cassert>

namespace brivana {

namespace {
// The panel opens only once the database is open.
Store& OpenStore(AppState& state) {
    assert(state.StockDatabase);
    return *state.StockDatabase;
}
} // namespace

ControlPanel::ControlPanel(AppState& state, WebWorker& web, MessageBox& messages,
                           ControlPanelView& view)
    : state_(state), store_(OpenStore(state)), web_(web), messages_(messages), view_(view) {}

ControlPanel::~ControlPanel() {
    // A look-up or a check still in flight is abandoned with the window.
    if (lookup_)
        view_.setBusy(false);
}

void ControlPanel::Report(const QString& error) {
    if (!reporting_) {
        messages_.show(error);
        return;
    }
    if (pendingError_.isEmpty())
        pendingError_ = error;
}

void ControlPanel::Open() {
    OneReport report(*this);
    LoadSourceChoices();
    LoadCountries();
    LoadExchanges();
    FillWatchList(); // the first entry selected and shown
    LoadSoundChoices();
}

} // namespace brivana
