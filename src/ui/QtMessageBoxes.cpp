/*
 * Translates a message box's icon and buttons from the core's enums to Qt's, and the user's choice
 * back. The caller must give toMessageAnswer the same buttons it gave toQtButtons, because a
 * result that names no known button is read by them.
 */
#include "ui/QtMessageBoxes.h"

namespace tavrine::ui {

QMessageBox::Icon toQtIcon(platform::MessageIcon icon) {
    switch (icon) {
        case platform::MessageIcon::Information:
            return QMessageBox::Information;
        case platform::MessageIcon::Warning:
            return QMessageBox::Warning;
        case platform::MessageIcon::Question:
            return QMessageBox::Question;
        case platform::MessageIcon::Error:
            return QMessageBox::Critical;
        case platform::MessageIcon::None:
            // Leaves the switch for the common return, which also covers a value outside the enum.
            // Without a default case, the compiler can warn when a new icon is not handled.
            break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons toQtButtons(platform::MessageButtons buttons) {
    switch (buttons) {
        case platform::MessageButtons::OkCancel:
            return QMessageBox::Ok | QMessageBox::Cancel;
        case platform::MessageButtons::YesNo:
            return QMessageBox::Yes | QMessageBox::No;
        case platform::MessageButtons::YesNoCancel:
            return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        case platform::MessageButtons::Ok:
            break;
    }
    return QMessageBox::Ok;
}

platform::MessageAnswer toMessageAnswer(int chosen, platform::MessageButtons buttons) {
    switch (chosen) {
        case QMessageBox::Ok:
            return platform::MessageAnswer::Ok;
        case QMessageBox::Yes:
            return platform::MessageAnswer::Yes;
        case QMessageBox::No:
            return platform::MessageAnswer::No;
        case QMessageBox::Cancel:
            return platform::MessageAnswer::Cancel;
        default:
            // YesNo has no Cancel to answer with, so it gives No; YesNoCancel gives Cancel.
            return buttons == platform::MessageButtons::YesNo ? platform::MessageAnswer::No
                                                              : platform::MessageAnswer::Cancel;
    }
}

}  // namespace tavrine::ui
