/*
 * Wraps the message port for plain warnings, whose answer is dropped.
 */
#include "platform/Desktop.h"

namespace tavrine::platform {

void warn(MessagePort& messages, const std::string& text) {
    messages.showMessage(text, MessageButtons::Ok, MessageIcon::Warning);
}

}  // namespace tavrine::platform
