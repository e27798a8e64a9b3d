#include "commands/ClipboardCommands.h"

#include "clip/PasteParser.h"
#include "commands/NodeCommands.h"
#include "commands/SelectionDisplay.h"
#include "state/CommandDispatcher.h"
#include "state/CommandId.h"
#include "state/StoreCommand.h"
#include "state/StructureSave.h"
#include "text/Gbk.h"

namespace tavrine::commands {
namespace {

bool isNodeKind(int kind) {
    return kind >= 0 && kind < store::kNodeKindCount;
}

// Adds `code` under `parent` as a new node named after its first declaration, of kind `kind`
// (−1: detected), and selects it; a code without a declaration is refused with `refusalUtf8`.
void addNodeFromCode(state::StoreSession& session, state::StatusLine& status,
                     const std::string& code, int kind, int parent, const char* refusalUtf8) {
    // A kind that names no picture would give a node nothing can show; such a request detects.
    int nodeKind = isNodeKind(kind) ? kind : -1;
    const std::string parsedName = clip::parsePasteText(code, nodeKind == -1, nodeKind);
    if (parsedName == clip::kNoDeclaration) {
        status.tell(2, text::utf8ToGbk(refusalUtf8));
        return;
    }
    // The tree shows what the store keeps, so a restart shows the same name.
    const std::string name = text::cutToBytes(parsedName, store::kNameWidth);
    store::NodeRecord record;
    record.name = name;
    record.parent = parent;
    record.icon = nodeKind;
    record.code = code;
    state::StoreCommand command(session, state::StoreCommand::Scope::Structure,
                                text::utf8ToGbk("粘贴并新建") + state::quotedName(name));
    const int recno = session.library.store.addNode(record);
    if (recno == 0) {
        // Given up here, the command reports nothing at its end: this is the one report.
        command.cancel();
        state::reportStoreNotWritten(session);
        return;
    }
    const int index = session.library.tree.addItem(parent, name, nodeKind, nodeKind, recno);
    session.library.tree.setSelected(index);
    state::savePlaces(session);
}

}  // namespace

void copyCode(state::StoreSession& session, state::ClipboardPort& clipboard) {
    clipboard.writeText(session.textPage.codeText);
}

// The pasted text reaches the record when the text page is written back; that step is named
// after the paste.
void pasteCode(state::StoreSession& session, state::ClipboardPort& clipboard) {
    state::setCodeText(session.textPage, session.library, session.window, clipboard.readText());
    session.textPage.textPageStepLabel =
        text::utf8ToGbk("粘贴代码到") +
        state::quotedName(session.library.tree.text(session.library.tree.selected()));
}

void pasteAsNewNode(state::StoreSession& session, state::StatusLine& status,
                    state::ClipboardPort& clipboard, int kind) {
    const std::string code = clipboard.readText();
    if (code.empty()) {
        status.tell(2, text::utf8ToGbk("剪辑板为空，不能粘贴为新建项目！"));
        return;
    }
    // A selected folder receives the paste; a selected snippet gets it as a sibling.
    addNodeFromCode(session, status, code, kind, nodes::parentForNewNode(session.library.tree),
                    "剪辑板格式不正确，粘贴不成立！");
}

void dropTextAsNewNode(state::StoreSession& session, state::StatusLine& status,
                       const std::string& code, int target) {
    if (code.empty()) return;
    addNodeFromCode(session, status, code, -1,
                    nodes::parentForNewNodeAt(session.library.tree, target),
                    "拖入的文本格式不正确，不能新建节点！");
}

}  // namespace tavrine::commands
