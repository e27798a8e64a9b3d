#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/Shell.h"
#include "commands/SelectionDisplay.h"
#include "support/FakeDesktop.h"
#include "support/TempDir.h"
#include "support/TreeNotation.h"

namespace tavrine::testing {

// A running shell on a fresh store whose tree is built from TreeNotation.
class MoveFixture {
  public:
    // Builds the tree and selects `selected` (−1: nothing), which shows that node.
    void start(const std::string& notation, int selected) {
        m_shell = std::make_unique<app::Shell>(m_dir.path().string(), desktop.ports());
        m_shell->OnMainWindowCreated();
        ASSERT_TRUE(TreeNotation::fillStore(state().library.store, state().library.tree, notation))
            << notation;
        state().library.tree.setSelected(selected);
        if (selected == -1) commands::OnSelectionChanged(state().storeSession, state().status);
    }
    // Shuts the shell down and starts a new one on the same directory.
    void restart() {
        m_shell->OnMainWindowDestroying();
        m_shell = std::make_unique<app::Shell>(m_dir.path().string(), desktop.ports());
        m_shell->OnMainWindowCreated();
    }
    state::AppState& state() { return m_shell->state(); }
    tree::NodeTree& tree() { return state().library.tree; }
    store::RecordFile& records() { return state().library.store.records(); }
    // The number of the record named `name`, 0 when there is none.
    int recordNamed(const std::string& name) {
        for (int k = 1; k <= records().recordCount(); ++k)
            if (records().textAt(k, store::field::Name) == name) return k;
        return 0;
    }
    std::string codeOf(const std::string& name) {
        return records().textAt(recordNamed(name), store::field::Code).value_or("");
    }
    // The items of the tree a load of the store builds now, as a start after a kill would.
    std::string loadedItems() {
        tree::NodeTree loaded;
        state().library.store.LoadTree(loaded);
        return TreeNotation::printItems(loaded);
    }
    // Every record's name and "上级" in record order, "A=0 E=1 B=1".
    std::string storedParents() {
        std::string out;
        for (int k = 1; k <= records().recordCount(); ++k) {
            if (!out.empty()) out += " ";
            out += records().textAt(k, store::field::Name).value_or("") + "=" +
                   std::to_string(records().integerAt(k, store::field::Parent).value_or(0));
        }
        return out;
    }

    FakeDesktop desktop;

  private:
    TempDir m_dir;
    std::unique_ptr<app::Shell> m_shell;
};

}  // namespace tavrine::testing
