#pragma once

#include <QObject>

#include "state/AppState.h"
#include "state/Ports.h"
#include "state/StoreSession.h"

class QListWidget;
class QMenu;
class QWidget;

namespace tavrine::ui {

// Makes a QListWidget, which shows the clip area through the clip list port, report the user's
// selection changes (extended selection: click, Shift+click, Ctrl+click) and the right button's
// release back to the core; Ctrl+C copies the selected entries' code.
// It is a child of `list`, which deletes it; the groups must outlive it.
class ClipListAdapter : public QObject {
    Q_OBJECT

  public:
    ClipListAdapter(QListWidget* list, state::StoreSession& session, state::StatusLine& status,
                    state::ClipboardPort& clipboard);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void reportSelection();

    QListWidget* m_list;
    // Kept apart: the viewport's last events arrive while the list is already half destroyed.
    QWidget* m_viewport;
    state::StoreSession& m_session;
    state::StatusLine& m_status;
    state::ClipboardPort& m_clipboard;
};

// Builds the clip menu "&J.剪辑" from the core's table; each action runs its command on the
// groups given and carries the entry's id as object name. The menu belongs to `parent`.
QMenu* buildClipMenu(QWidget* parent, state::StoreSession& session, state::StatusLine& status,
                     state::ClipboardPort& clipboard, state::ClipListPort* clipList);

}  // namespace tavrine::ui
