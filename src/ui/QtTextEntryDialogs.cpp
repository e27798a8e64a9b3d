/*
 * Runs Qt's file dialogs and message boxes modally and hands back what the user chose. The three
 * file methods differ only in the modes they give runFileDialog, which sets up the dialog from the
 * request; those that want a single path take the first of its list.
 */
#include "ui/QtTextEntryDialogs.h"

#include <QFileDialog>

namespace tavrine::ui {
namespace {

QStringList runFileDialog(QWidget* parent, const FileDialogRequest& request,
                          QFileDialog::FileMode mode, QFileDialog::AcceptMode acceptMode) {
    QFileDialog dialog(parent, request.title);
    dialog.setNameFilters(request.filters);
    // Qt adds this suffix to a typed name that has none.
    dialog.setDefaultSuffix(request.defaultSuffix);
    dialog.setFileMode(mode);
    dialog.setAcceptMode(acceptMode);
    // A cancelled dialog gives an empty list, which firstOrEmpty turns into an empty string, so
    // callers see no separate sign of cancelling.
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.selectedFiles();
}

QString firstOrEmpty(const QStringList& files) {
    return files.isEmpty() ? QString() : files.first();
}

}  // namespace

QString QtTextEntryDialogs::openFile(QWidget* parent, const FileDialogRequest& request) {
    return firstOrEmpty(
        runFileDialog(parent, request, QFileDialog::ExistingFile, QFileDialog::AcceptOpen));
}

QStringList QtTextEntryDialogs::openFiles(QWidget* parent, const FileDialogRequest& request) {
    return runFileDialog(parent, request, QFileDialog::ExistingFiles, QFileDialog::AcceptOpen);
}

QString QtTextEntryDialogs::saveFile(QWidget* parent, const FileDialogRequest& request) {
    // AnyFile lets the user name a file that does not exist yet.
    return firstOrEmpty(
        runFileDialog(parent, request, QFileDialog::AnyFile, QFileDialog::AcceptSave));
}

QMessageBox::StandardButton QtTextEntryDialogs::message(QWidget* parent, const QString& text,
                                                        QMessageBox::Icon icon,
                                                        QMessageBox::StandardButtons buttons) {
    QMessageBox box(icon, QStringLiteral("信息："), text, buttons, parent);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

}  // namespace tavrine::ui
