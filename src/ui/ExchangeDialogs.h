#pragma once

#include <QPointer>
#include <QProgressDialog>
#include <QString>
#include <QWidget>

#include "app/Ports.h"

// The dialogs of export and import, owned by the main window: one small dialog per question with
// a path to type or browse for (and the code's encoding for an export), and a progress dialog
// with a cancel button. Each dialog starts in the directory last chosen.
class QtExchangePort : public tavrine::ExchangePort {
  public:
    explicit QtExchangePort(QWidget* owner) : m_owner(owner) {}

    std::optional<ExportChoice> chooseExportDirectory(const std::string& branchName) override;
    std::optional<std::string> chooseImportDirectory() override;
    std::optional<std::string> choosePageFile(const std::string& nodeName) override;
    void beginProgress(const std::string& text, int total) override;
    bool showProgress(int done) override;
    void endProgress() override;

  private:
    void remember(const QString& path);
    QString suggested(const std::string& gbkName, const QString& extension) const;

    QWidget* m_owner;
    QString m_lastDirectory;
    QPointer<QProgressDialog> m_progress;
};
