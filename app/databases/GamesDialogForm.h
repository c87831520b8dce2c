#pragma once
// The "Load game..." dialog on the platform's form dialogs: the pages
// "Games", "Info", "Moves" and "Find" of CGamesDialog as controls, each
// event handed to the page logic. The games list is a table whose rows are
// asked for only when shown.

#include "database/BrowsingState.h"
#include "database/GamesDialog.h"
#include "platform/Dialogs.h"

#include <functional>

namespace qm {

// Control ids of the dialog.
namespace GamesForm {
inline constexpr int GamesPage = 190, InfoPage = 191, MovesPage = 192, FindPage = 193;
inline constexpr int List = 200, OpenDatabase = 201, FileName = 202, Filter = 204;
inline constexpr int InfoWhite = 221, InfoBlack = 231, InfoEvent = 241, InfoSite = 281, InfoDate = 251;
inline constexpr int InfoTags = 282, InfoTagValue = 283, InfoResult = 271, InfoNumber = 286, Delete = 273;
inline constexpr int MovesTags = 294, MovesComments = 293, MovesLines = 292, MovesNumber = 296, MovesText = 290;
inline constexpr int FindWhite = 301, FindBlack = 303, FindEvent = 321, FindYearFrom = 331, FindYearTo = 335;
inline constexpr int FindEco = 337, FindWin = 340, FindDraw = 341, FindLoss = 342, FindLine = 343;
inline constexpr int FindIgnoreColour = 310, FindClear = 345;
} // namespace GamesForm

class CGamesDialogForm final : public IFormEvents {
public:
    // `selectDatabase` runs "Select database..." without opening this
    // dialog again.
    CGamesDialogForm(
        CGamesDialog& pages, CBrowsingState& state, IDialogs& dialogs, std::function<void()> selectDatabase);

    // The dialog's controls, opening on "Games".
    FormDialog build();

    bool onControl(FormDialog& form, int id) override;
    void onChange(FormDialog& form, int id) override;
    std::string cellText(const FormDialog& form, int id, int row, int column) override;

private:
    void enter(FormDialog& form, int page);
    void leave(FormDialog& form, int page);
    void showList(FormDialog& form);
    void showInfo(FormDialog& form);
    void showMoves(FormDialog& form);
    void showFind(FormDialog& form);
    void numberChanged(FormDialog& form, int id);
    CSearchFilter enteredCriteria(const FormDialog& form) const;
    void message(const std::string& text);

    CGamesDialog& m_pages;
    CBrowsingState& m_state;
    IDialogs& m_dialogs;
    std::function<void()> m_selectDatabase;
    int m_page = CGamesDialog::GamesPage;
};

} // namespace qm
