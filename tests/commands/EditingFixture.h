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

// A running program on a store built from tree notation, with the scripted desktop.
class EditingFixture : public ::testing::Test {
  protected:
    // Writes the store holding `notation` and starts the program on it. The program starts also
    // when the store could not be written, so that the failure fails this test alone instead of
    // leaving no program for the test's next line.
    void start(const std::string& notation) {
        EXPECT_TRUE(TreeNotation::writeStore(m_dir.file("Tavrine.edb"), notation)) << notation;
        launch();
    }
    // An orderly shut-down followed by a new start on the same directory.
    void restart() {
        m_shell->OnMainWindowDestroying();
        launch();
    }
    // A new start after the program ended without its shut-down work (the store merely closed):
    // whatever the commands left in the store is what loads.
    void restartWithoutShutdown() {
        state().library.store.close();
        launch();
    }

    state::AppState& state() { return m_shell->state(); }
    tree::NodeTree& tree() { return state().library.tree; }
    std::string printed() { return TreeNotation::printItems(tree()); }

    // The index of the item named `name` (UTF-8); −1 when none.
    int indexOf(const std::string& name) {
        for (int i = 0; i < tree().count(); ++i)
            if (tree().text(i) == gbk(name)) return i;
        return -1;
    }
    void select(const std::string& name) {
        const int i = indexOf(name);
        ASSERT_GE(i, 0) << name;
        tree().setSelected(i);
    }
    // The user types `utf8Text` into the text page, replacing its text.
    void type(const std::string& utf8Text) {
        commands::OnUserEditedText(state().storeSession, gbk(utf8Text));
    }

    // A field of the record behind item `name` as UTF-8 text; integers in decimal, logical
    // values as "真" and "假".
    std::string stored(const std::string& name, int fieldNo) {
        const int i = indexOf(name);
        EXPECT_GE(i, 0) << name;
        return storedAt(tree().value(i), fieldNo);
    }
    std::string storedAt(int recno, int fieldNo) {
        store::RecordFile& records = state().library.store.records();
        const std::optional<store::FieldValue> v = records.valueAt(recno, fieldNo);
        EXPECT_TRUE(v) << recno;
        if (!v) return "";
        if (const auto* n = std::get_if<std::int64_t>(&*v)) return std::to_string(*n);
        if (const auto* b = std::get_if<bool>(&*v)) return *b ? "真" : "假";
        return utf8(std::get<std::string>(*v));
    }
    void setStored(const std::string& name, int fieldNo, const store::FieldValue& value) {
        store::RecordFile& records = state().library.store.records();
        const int recno = tree().value(indexOf(name));
        ASSERT_TRUE(records.hasRecord(recno));
        ASSERT_TRUE(records.write(recno, fieldNo, value));
    }
    // Every record as "name|parent|kind|code|expanded|remark", in record order; with
    // `deletedMark`, "|x" or "|" after it says whether the record is marked deleted.
    std::vector<std::string> storedRecords(bool deletedMark = false) {
        std::vector<std::string> out;
        store::RecordFile& r = state().library.store.records();
        for (int k = 1; k <= r.recordCount(); ++k) {
            std::string line = recordLine(k, std::nullopt);
            if (deletedMark) line += r.isDeleted(k) ? "|x" : "|";
            out.push_back(std::move(line));
        }
        return out;
    }
    // The records of the tree's items as a settle leaves them (at the exit, or at the start after
    // a kill): in the tree's pre-order, each "上级" its item's parent index, as storedRecords
    // writes them. While the program runs the file holds them in the order they were made.
    std::vector<std::string> settledRecords() {
        std::vector<std::string> out;
        for (int i = 1; i < tree().count(); ++i) out.push_back(recordLine(tree().value(i), tree().parent(i)));
        return out;
    }
    std::string status(int part) { return utf8(m_desktop.status[static_cast<size_t>(part)].text); }

    TempDir m_dir;
    FakeDesktop m_desktop;
    // The export and import dialogs the program starts with (none: the desktop offers none).
    exchange::ExchangePort* m_exchange = nullptr;
    std::unique_ptr<app::Shell> m_shell;

  private:
    // Record `recno` as a line of storedRecords; `parent`, when given, in place of its "上级".
    std::string recordLine(int recno, std::optional<int> parent) {
        const std::optional<store::NodeRecord> node = state().library.store.readNode(recno);
        EXPECT_TRUE(node) << recno;
        if (!node) return {};
        return utf8(node->name) + "|" + std::to_string(parent.value_or(node->parent)) + "|" +
               std::to_string(node->icon) + "|" + utf8(node->code) + "|" +
               (node->expanded ? "+" : "-") + "|" + utf8(node->remark);
    }

    void launch() {
        m_shell.reset();
        state::Ports ports = m_desktop.ports();
        ports.exchange = m_exchange;
        m_shell = std::make_unique<app::Shell>(m_dir.path().string(), ports);
        m_shell->OnMainWindowCreated();
    }
};

}  // namespace tavrine::testing
