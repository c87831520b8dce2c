#include "platform/qt/QtFileDialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace qm {

CQtFileDialogs::CQtFileDialogs(QWidget* parent)
    : m_parent(parent)
{
}

std::string CQtFileDialogs::chooseFile(const FileDialogSpec& spec)
{
    if (!m_answers.empty()) {
        std::string path = std::move(m_answers.front());
        m_answers.pop_front();
        return path;
    }
    if (m_unattended)
        return {};
    QFileDialog dialog(m_parent, QString::fromStdString(spec.title), QString::fromStdString(spec.startFolder),
        QString::fromStdString(spec.filterText));
    dialog.setAcceptMode(spec.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(spec.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QString::fromStdString(spec.defaultExtension));
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !spec.confirmOverwrite);
    for (;;) {
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return {};
        const QString path = dialog.selectedFiles().front();
        if (spec.save && spec.confirmCreate && !QFileInfo::exists(path)
            && QMessageBox::question(m_parent, QString::fromStdString(spec.title),
                   QFileInfo(path).fileName() + "\nThis file does not exist.\nCreate the file?")
                != QMessageBox::Yes)
            continue;
        // The whole path: a path cut to fit a buffer would name another file.
        return path.toLocal8Bit().toStdString();
    }
}

} // namespace qm
