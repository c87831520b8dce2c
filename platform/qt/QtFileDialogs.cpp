/*
 * Returns a file path for a request, taking queued script answers first, then cancelling at once
 * in unattended runs, and otherwise running a Qt file dialog set up from the request. An empty
 * string stands for a cancel. When a save asks for confirmation of new files, a missing file
 * prompts a create question, and any answer but Yes shows the dialog again.
 */
#include "platform/qt/QtFileDialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

#include <cstdio>

namespace qm {

CQtFileDialogs::CQtFileDialogs(QWidget* parent)
    : m_parent(parent)
{
}

std::string CQtFileDialogs::chooseFile(const FileDialogRequest& request)
{
    // Queued answers win even in unattended runs, and a queued empty path reaches the caller as a
    // cancel.
    if (!m_answers.empty()) {
        std::string path = std::move(m_answers.front());
        m_answers.pop_front();
        return path;
    }
    if (m_unattended) {
        std::fprintf(stderr, "quillmarsh: %s (file dialog closed unanswered)\n", request.title.c_str());
        return {};
    }
    QFileDialog dialog(m_parent, QString::fromStdString(request.title), QString::fromStdString(request.startFolder),
        QString::fromStdString(request.filterText));
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QString::fromStdString(request.defaultExtension));
    // The option is inverted: DontConfirmOverwrite is set exactly when the request does not want
    // overwrite confirmation.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
    // Loops so that declining the create question reopens the dialog instead of cancelling the
    // whole request.
    for (;;) {
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return {};
        const QString path = dialog.selectedFiles().front();
        if (request.save && request.confirmCreate && !QFileInfo::exists(path)
            && QMessageBox::question(m_parent, QString::fromStdString(request.title),
                   QFileInfo(path).fileName() + "\nThis file does not exist.\nCreate the file?")
                != QMessageBox::Yes)
            continue;
        // The whole path: a path cut to fit a buffer would name another file.
        return path.toLocal8Bit().toStdString();
    }
}

} // namespace qm
