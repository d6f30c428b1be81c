/*
 * Wraps a Qt folder dialog in one static call that returns the chosen folder with the platform's
 * separators, or the initial folder unchanged when nothing is chosen.
 */
#include "ui/dialogs/folder_picker.h"

#include <QDir>
#include <QFileDialog>

namespace driftscope {

std::string TFolderPicker::SelectFolder(QWidget* parent, const std::string& initialFolder) {
    const QString initial = QString::fromStdString(initialFolder);
    QFileDialog dialog(parent, "Select folder location:");
    dialog.setObjectName("dlgSelectFolder");
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // An empty or missing initial folder starts the dialog at the home folder instead.
    dialog.setDirectory(!initial.isEmpty() && QDir(initial).exists() ? initial : QDir::homePath());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return initialFolder;
    }
    return QDir::toNativeSeparators(dialog.selectedFiles().front()).toStdString();
}

} // namespace driftscope
