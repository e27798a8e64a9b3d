#pragma once

#include <QPointer>
#include <QProgressDialog>
#include <QString>
#include <QWidget>

#include "state/Ports.h"

namespace tavrine::ui {

// The dialogs of export and import, owned by the main window: one small dialog per question with
// a path to type or browse for (and the code's encoding for an export), and a progress dialog
// with a cancel button. The import dialog offers the directory last exported or imported, the
// export dialog the node's name beside it, and the page dialog the node's name in the folder of
// the page last saved.
class QtExchangePort : public exchange::ExchangePort {
  public:
    explicit QtExchangePort(QWidget* owner) : m_owner(owner) {}
    void setOwner(QWidget* owner) { m_owner = owner; }

    std::optional<ExportChoice> chooseExportDirectory(const std::string& branchName) override;
    std::optional<std::string> chooseImportDirectory() override;
    std::optional<std::string> choosePageFile(const std::string& nodeName) override;
    void beginProgress(const std::string& text, int total) override;
    bool showProgress(int done) override;
    void endProgress() override;

  private:
    QPointer<QWidget> m_owner;
    QString m_lastBranchDirectory;  // the directory last exported into or imported
    QString m_lastPageFolder;       // the folder of the page file last saved
    QPointer<QProgressDialog> m_progress;
};

}  // namespace tavrine::ui
