#pragma once
// File dialogs for tests and scripts: answered from a queue ("" cancels,
// as an empty queue does), each dialog recorded as it was asked for.

#include "platform/FileDialogs.h"

#include <deque>
#include <string>
#include <vector>

namespace qm {

class CScriptedFileDialogs final : public IFileDialogs {
public:
    void pushAnswer(std::string path) { m_answers.push_back(std::move(path)); }
    const std::vector<FileDialogRequest>& asked() const { return m_asked; }

    std::string chooseFile(const FileDialogRequest& request) override
    {
        m_asked.push_back(request);
        if (m_answers.empty())
            return {};
        std::string path = std::move(m_answers.front());
        m_answers.pop_front();
        return path;
    }

private:
    std::deque<std::string> m_answers;
    std::vector<FileDialogRequest> m_asked;
};

} // namespace qm
