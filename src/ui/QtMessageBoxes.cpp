/*
 * Translates the core's message box kinds into Qt's and the chosen button back, with plain
 * switches and no state. The same MessageButtons value belongs in toQtButtons and toMessageAnswer,
 * since the way back depends on which buttons were offered.
 */
#include "ui/QtMessageBoxes.h"

namespace tavrine {

QMessageBox::Icon toQtIcon(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::Information: return QMessageBox::Information;
        case MessageIcon::Warning: return QMessageBox::Warning;
        case MessageIcon::Question: return QMessageBox::Question;
        case MessageIcon::Error: return QMessageBox::Critical;
        // Leaves the switch rather than using a default label, so a compiler can warn when a new
        // kind has no case.
        case MessageIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons toQtButtons(MessageButtons buttons) {
    switch (buttons) {
        case MessageButtons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
        case MessageButtons::YesNo: return QMessageBox::Yes | QMessageBox::No;
        case MessageButtons::YesNoCancel:
            return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        case MessageButtons::Ok: break;
    }
    return QMessageBox::Ok;
}

MessageAnswer toMessageAnswer(int chosen, MessageButtons buttons) {
    switch (chosen) {
        case QMessageBox::Ok: return MessageAnswer::Ok;
        case QMessageBox::Yes: return MessageAnswer::Yes;
        case QMessageBox::No: return MessageAnswer::No;
        case QMessageBox::Cancel: return MessageAnswer::Cancel;
        default:
            // A value that is none of the four buttons, such as QMessageBox::NoButton, gives No
            // for YesNo and Cancel for the other sets, Ok included.
            return buttons == MessageButtons::YesNo ? MessageAnswer::No : MessageAnswer::Cancel;
    }
}

}  // namespace tavrine
