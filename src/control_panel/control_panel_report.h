#pragma once
// ControlPanel::OneReport, for the control panel's files that handle an
// action of the user. Private to this folder.
#include "control_panel/control_panel.h"
#include "platform/message_box.h"

#include <utility>

namespace brivana {

// Collects the store's refusals during one action of the user and shows the
// first of them once, when the action ends.
class ControlPanel::OneReport {
  public:
    explicit OneReport(ControlPanel& panel) : panel_(panel), outer_(panel.reporting_) {
        if (!outer_) {
            panel_.reporting_ = true;
            panel_.pendingError_.clear();
        }
    }
    ~OneReport() {
        if (outer_)
            return;
        panel_.reporting_ = false;
        if (!panel_.pendingError_.isEmpty())
            panel_.messages_.show(std::exchange(panel_.pendingError_, QString()));
    }

  private:
    ControlPanel& panel_;
    bool outer_;
};

} // namespace brivana
