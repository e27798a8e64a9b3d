#pragma once

#include <QMessageBox>

#include "state/Ports.h"

// The core's message box kinds in the toolkit's terms, and the button chosen back.
namespace tavrine::ui {

// The toolkit's icon for `icon`.
QMessageBox::Icon toQtIcon(platform::MessageIcon icon);
// The toolkit's buttons for `buttons`.
QMessageBox::StandardButtons toQtButtons(platform::MessageButtons buttons);
// The answer for the button `chosen` of a box with `buttons`; a box closed without a button
// answers Cancel, or No when it has no Cancel button.
platform::MessageAnswer toMessageAnswer(int chosen, platform::MessageButtons buttons);

}  // namespace tavrine::ui
