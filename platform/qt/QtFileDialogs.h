#pragma once
// The program's file dialogs: Qt's, or the paths a script queued.

#include "platform/FileDialogs.h"

#include <QPointer>
#include <QWidget>

#include <deque>

namespace qm {

class CQtFileDialogs final : public IFileDialogs {
public:
    explicit CQtFileDialogs(QWidget* parent);
    // The window the dialogs belong to, once it exists.
    void setParentWindow(QWidget* parent) { m_parent = parent; }

    // The next dialog returns this path at once ("" as a cancel).
    void pushAnswer(std::string path) { m_answers.push_back(std::move(path)); }
    // For runs nobody watches: a dialog with no queued answer is cancelled.
    void setUnattended(bool unattended) { m_unattended = unattended; }

    std::string chooseFile(const FileDialogRequest& request) override;

private:
    QPointer<QWidget> m_parent;
    std::deque<std::string> m_answers;
    bool m_unattended = false;
};

} // namespace qm
