#pragma once

#include "clip/ClipArea.h"
#include "state/Ports.h"

class QListWidget;

namespace tavrine::ui {

// The list box "列表框" as the view of the clip area. It is made with the other ports, before the
// shell; while the main window exists it reaches the window's list, and nothing before or after.
class QtClipListPort : public state::ClipListPort {
  public:
    // From now on the entries show in `list`, which must stay until detach; it shows `shown` now.
    void attach(QListWidget& list, const clip::ClipArea& shown);
    // The list is about to go; what the core shows from now on reaches no control.
    void detach();
    bool isAttached() const { return m_list != nullptr; }

    void showClipEntries(const std::vector<std::string>& texts) override;
    void showClipSelection(const std::vector<bool>& selected) override;

  private:
    QListWidget* m_list = nullptr;
};

}  // namespace tavrine::ui
