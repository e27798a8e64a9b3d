#pragma once

#include <QDialog>

#include "state/AppState.h"
#include "state/StoreSession.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace tavrine::ui {

// The find window "查找": its controls show FindSettings when it is created and edit them live;
// the settings reach the settings file when it is destroyed. Owned by the main window.
class FindWindow : public QDialog {
    Q_OBJECT

  public:
    // A window over the find settings, whose searches show their hit through `session` and
    // `status`; owned by `owner`. The groups must outlive it.
    FindWindow(state::StoreSession& session, state::StatusLine& status, state::FindState& find,
               QWidget* owner);
    ~FindWindow() override;

    // Opens the find window of `owner`: non-modal (deleted when closed), or brought to the front
    // (restored when minimised) when it is already open. With `modal` and none open, runs a modal
    // one and returns when it has closed.
    static void open(state::StoreSession& session, state::StatusLine& status,
                     state::FindState& find, QWidget* owner, bool modal);
    // Destroys the open find window of `owner`, if any, so its settings are written while the
    // state still exists.
    static void closeFor(QWidget* owner);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void createControls();
    void showSettings();
    void connectEvents();
    QCheckBox* addCheckBox(const char* name, const char* caption, const QRect& place);
    QRadioButton* addRadioButton(const char* name, const char* caption, const QRect& place);
    QLabel* addLabel(const char* name, const char* caption, const QRect& place);

    state::StoreSession& m_session;
    state::StatusLine& m_status;
    state::FindState& m_find;
    QCheckBox* m_names = nullptr;
    QCheckBox* m_code = nullptr;
    QRadioButton* m_plain = nullptr;
    QRadioButton* m_wildcard = nullptr;
    QRadioButton* m_regex = nullptr;
    QLineEdit* m_content = nullptr;
    QCheckBox* m_caseSensitive = nullptr;
    QCheckBox* m_exactMatch = nullptr;
    QCheckBox* m_multiLine = nullptr;
    QCheckBox* m_global = nullptr;
    QLabel* m_placeLink = nullptr;
};

}  // namespace tavrine::ui
