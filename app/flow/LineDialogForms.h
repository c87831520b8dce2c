#pragma once
// "Add line" (111) and "Select line" (440) as form dialogs of the platform.

#include "app/flow/GameFlow.h"
#include "platform/Dialogs.h"

namespace qm {

class CLineDialogForms final : public ILineDialogUi {
public:
    explicit CLineDialogForms(IDialogs& dialogs)
        : m_dialogs(dialogs)
    {
    }

    // The controls of the two dialogs.
    static constexpr int LinesList = 1012, NewMoveField = 1013, ReplaceMainLineButton = 1039, AddMainLineButton = 1014,
                         AddLineButton = 1017, ChangeDefaultList = 1028, DeleteSelectedButton = 1018,
                         DontAddButton = 1009, SelectLineList = 441;

    NewLineChoice newLine(
        const std::vector<std::string>& lines, const std::string& newMove, int defaultChoice) override;
    int selectLine(const std::vector<std::string>& lines) override;

private:
    IDialogs& m_dialogs;
};

} // namespace qm
