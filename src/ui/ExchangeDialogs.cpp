/*
 * Asks the user for export and import paths and shows the progress of a run. The three choose
 * methods share one modal dialog class; each builds a suggestion, runs the dialog, and remembers
 * the place only when a path was accepted. Export and import share one remembered directory, while
 * saved pages have their own folder. Progress goes from beginProgress through repeated
 * showProgress calls to endProgress.
 */
#include "ui/ExchangeDialogs.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include "exchange/SafeFileNames.h"
#include "ui/QtText.h"

namespace tavrine::ui {

namespace {

enum class Browse { Directory, SaveFile };

// Asks for one path, typed or found with the browse button, and for an export the encoding.
class PathDialog : public QDialog {
  public:
    PathDialog(QWidget* parent, const QString& title, const QString& path, Browse browse,
               bool withEncoding)
        : QDialog(parent), m_browse(browse) {
        setWindowTitle(title);
        setObjectName(title);
        auto* form = new QFormLayout(this);
        m_path = new QLineEdit(path, this);
        m_path->setObjectName(QStringLiteral("路径"));
        m_path->setMinimumWidth(360);
        auto* browseButton = new QPushButton(QStringLiteral("浏览..."), this);
        browseButton->setObjectName(QStringLiteral("浏览"));
        // Push buttons in a dialog are auto-default; without this, Enter in the path field could
        // open the browser instead of accepting.
        browseButton->setAutoDefault(false);
        connect(browseButton, &QPushButton::clicked, this, &PathDialog::browse);
        auto* row = new QHBoxLayout;
        row->addWidget(m_path);
        row->addWidget(browseButton);
        form->addRow(
            browse == Browse::Directory ? QStringLiteral("目录：") : QStringLiteral("文件："), row);
        if (withEncoding) {
            m_encoding = new QComboBox(this);
            m_encoding->setObjectName(QStringLiteral("编码"));
            // encoding() relies on this order: index 1 is GBK.
            m_encoding->addItems({QStringLiteral("UTF-8"), QStringLiteral("GBK")});
            form->addRow(QStringLiteral("代码编码："), m_encoding);
        }
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
        buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        form->addRow(buttons);
        // The suggestion starts selected, so typing replaces it at once.
        m_path->selectAll();
        m_path->setFocus();
    }

    // The path the user accepted; nothing when cancelled or left empty.
    std::optional<QString> run() {
        if (exec() != QDialog::Accepted || m_path->text().trimmed().isEmpty()) return std::nullopt;
        // Outer spaces, native separators and redundant parts are removed: " /data/x/../b "
        // becomes "/data/b". A relative path stays relative.
        return QDir::cleanPath(QDir::fromNativeSeparators(m_path->text().trimmed()));
    }
    exchange::CodeEncoding encoding() const {
        // Without the encoding row there is no combo box, and the answer is UTF-8.
        return m_encoding && m_encoding->currentIndex() == 1 ? exchange::CodeEncoding::Gbk
                                                             : exchange::CodeEncoding::Utf8;
    }

  private:
    // Starts from the path now in the field. Cancelling the picker returns an empty string and
    // leaves that path as it was.
    void browse() {
        // The core asks before it replaces a file, so the dialog does not.
        const QString picked =
            m_browse == Browse::Directory
                ? QFileDialog::getExistingDirectory(this, windowTitle(), m_path->text())
                : QFileDialog::getSaveFileName(this, windowTitle(), m_path->text(), {}, nullptr,
                                               QFileDialog::DontConfirmOverwrite);
        if (!picked.isEmpty()) m_path->setText(QDir::toNativeSeparators(picked));
    }

    Browse m_browse;
    QLineEdit* m_path = nullptr;
    QComboBox* m_encoding = nullptr;
};

}  // namespace

namespace {

QString orHome(const QString& dir) {
    return dir.isEmpty() ? QDir::homePath() : dir;
}

// `folder`/the safe file name of node `gbkName` with `extension`, as the dialog shows paths.
QString suggestedPath(const QString& folder, const std::string& gbkName, const QString& extension) {
    // The name is made safe before it joins the path: folder "/data", safe name "a" and ".html"
    // give "/data/a.html". An export passes no extension, because its target is a directory.
    const std::string base = exchange::safeBaseName(gbkName);
    return QDir::toNativeSeparators(folder + QLatin1Char('/') + QString::fromStdString(base) +
                                    extension);
}

}  // namespace

std::optional<exchange::ExchangePort::ExportChoice> QtExchangePort::chooseExportDirectory(
    const std::string& branchName) {
    // Beside the directory last used: the exports of one library usually live side by side.
    const QString folder = m_lastBranchDirectory.isEmpty()
                               ? QDir::homePath()
                               : QFileInfo(m_lastBranchDirectory).absolutePath();
    PathDialog dialog(m_owner, QStringLiteral("导出分支"), suggestedPath(folder, branchName, {}),
                      Browse::Directory, true);
    const std::optional<QString> path = dialog.run();
    if (!path) return std::nullopt;
    // Kept in absolute form, so a later change of the working directory does not move it. The
    // caller still gets the path as accepted.
    m_lastBranchDirectory = QFileInfo(*path).absoluteFilePath();
    return ExportChoice{path->toStdString(), dialog.encoding()};
}

std::optional<std::string> QtExchangePort::chooseImportDirectory() {
    PathDialog dialog(m_owner, QStringLiteral("导入目录"),
                      QDir::toNativeSeparators(orHome(m_lastBranchDirectory)), Browse::Directory,
                      false);
    const std::optional<QString> path = dialog.run();
    if (!path) return std::nullopt;
    m_lastBranchDirectory = QFileInfo(*path).absoluteFilePath();
    return path->toStdString();
}

std::optional<std::string> QtExchangePort::choosePageFile(const std::string& nodeName) {
    PathDialog dialog(m_owner, QStringLiteral("保存网页"),
                      suggestedPath(orHome(m_lastPageFolder), nodeName, QStringLiteral(".html")),
                      Browse::SaveFile, false);
    const std::optional<QString> path = dialog.run();
    if (!path) return std::nullopt;
    // Only the folder is kept: "/data/a.html" leaves "/data" for the next page.
    m_lastPageFolder = QFileInfo(*path).absolutePath();
    return path->toStdString();
}

void QtExchangePort::beginProgress(const std::string& text, int total) {
    // Removes a dialog left from an earlier run, so there is at most one.
    endProgress();
    m_progress = new QProgressDialog(toQString(text), QStringLiteral("取消"), 0, total, m_owner);
    m_progress->setObjectName(QStringLiteral("进度"));
    m_progress->setWindowTitle(QStringLiteral("请稍候"));
    m_progress->setWindowModality(Qt::WindowModal);
    // A short run shows no dialog at all.
    m_progress->setMinimumDuration(500);
    // With these two on, reaching the total would reset and hide the dialog before endProgress is
    // called.
    m_progress->setAutoClose(false);
    m_progress->setAutoReset(false);
    // Qt measures the minimum duration from this first call with the starting value.
    m_progress->setValue(0);
}

bool QtExchangePort::showProgress(int done) {
    // Without a dialog nobody can have cancelled, so the work goes on. False tells the caller to
    // stop.
    if (!m_progress) return true;
    // A window-modal progress dialog lets the events through here, the cancel button's among them.
    m_progress->setValue(done);
    return !m_progress->wasCanceled();
}

void QtExchangePort::endProgress() {
    // The QPointer becomes null when the dialog is deleted, and deleting null does nothing, so
    // repeated calls are harmless.
    delete m_progress.data();
}

}  // namespace tavrine::ui
