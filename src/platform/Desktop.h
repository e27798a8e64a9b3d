#pragma once

#include <string>

// The desktop's message boxes and screen rectangles, which the core's engines use as well as its
// commands. The Qt shell implements the port; tests script it.
namespace tavrine::platform {

enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MessageIcon { None, Information, Warning, Question, Error };
enum class MessageAnswer { Ok, Cancel, Yes, No };

// Message boxes under the title "信息：". A box closed without a button answers Cancel (or No
// for a box without Cancel).
class MessagePort {
  public:
    virtual ~MessagePort() = default;
    virtual MessageAnswer showMessage(const std::string& text, MessageButtons buttons,
                                      MessageIcon icon) = 0;
};

// Shows `text` (GBK) in a message box with an OK button and the warning icon.
void warn(MessagePort& messages, const std::string& text);

struct Rect {
    int left = 0, top = 0, width = 0, height = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace tavrine::platform
