#include "commands/CodeColouring.h"

#include "text/Gbk.h"

namespace tavrine {
namespace {

struct ColouringKey {
    std::string section = text::utf8ToGbk("显示");
    std::string key = text::utf8ToGbk("代码着色");
};

const ColouringKey& colouringKey() {
    static const ColouringKey k;
    return k;
}

void showCodeColouring(AppState& state) {
    state.ports.window.setCodeColouring(state.textPage.codeColouring);
    state.ports.window.setMenuChecked(MainWindowPort::LayoutItem::CodeColouring,
                                      state.textPage.codeColouring);
}

}  // namespace

void RestoreCodeColouring(AppState& state) {
    const ColouringKey& k = colouringKey();
    state.textPage.codeColouring = state.library.settings.read(k.section, k.key, trueText()) != falseText();
    showCodeColouring(state);
}

void ToggleCodeColouring(AppState& state) {
    state.textPage.codeColouring = !state.textPage.codeColouring;
    showCodeColouring(state);
    const ColouringKey& k = colouringKey();
    state.library.settings.write(k.section, k.key, logicalText(state.textPage.codeColouring));
}

}  // namespace tavrine
