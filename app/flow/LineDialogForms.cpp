/*
 * Builds the "Add line" and "Select line" form dialogs from the given line texts and turns each
 * form's result into the answers ILineDialogUi expects.
 */
#include "app/flow/LineDialogForms.h"

#include <algorithm>

namespace qm {

namespace {

// The "New variation" modes as "Change default to" lists them.
const std::vector<std::string> VariationModeNames = {"Ask", "Replace main line", "Add main line", "Add line"};

} // namespace

ILineDialogUi::NewLineChoice CLineDialogForms::newLine(
    const std::vector<std::string>& lines, const std::string& newMove, int defaultChoice)
{
    using K = DialogControl::Kind;
    FormDialog form;
    form.name = "111";
    form.title = "Add line";
    form.helpAnchor = "NewLine";
    // The dropdown opens on the default clamped to 0..3, so an out-of-range value shows Ask or Add
    // line.
    form.controls = {
        {K::List, LinesList, "Lines:", "", lines, -1},
        {K::Field, NewMoveField, "New move:", newMove, {}, -1},
        {K::Button, ReplaceMainLineButton, "Replace main line", "", {}, -1},
        {K::Button, AddMainLineButton, "Add main line", "", {}, -1},
        {K::Button, AddLineButton, "Add line", "", {}, -1},
        {K::DropDown, ChangeDefaultList, "Change default to", "", VariationModeNames, std::clamp(defaultChoice, 0, 3)},
        {K::Button, DeleteSelectedButton, "Delete selected", "", {}, -1},
        {K::Button, DontAddButton, "Don't add move", "", {}, -1},
    };
    const int result = m_dialogs.formDialog(form);
    NewLineChoice choice;
    // The list's selection and the dropdown are read back whatever button ended the form; a
    // dropdown outside 0..3 falls back to 0, Ask.
    choice.selected = form.control(LinesList)->selected;
    const int mode = form.control(ChangeDefaultList)->selected;
    choice.newDefault = mode >= 0 && mode <= 3 ? mode : 0;
    switch (result) {
    case ReplaceMainLineButton:
        choice.button = Button::ReplaceMainLine;
        break;
    case AddMainLineButton:
        choice.button = Button::AddMainLine;
        break;
    case AddLineButton:
        choice.button = Button::AddLine;
        break;
    case DeleteSelectedButton:
        choice.button = Button::DeleteSelected;
        break;
    case DontAddButton:
        choice.button = Button::DontAdd;
        break;
    case FormOk:
        choice.button = Button::Ok;
        break;
    // Any result that matches no button, such as closing the dialog, counts as Cancel.
    default:
        choice.button = Button::Cancel;
        break;
    }
    return choice;
}

int CLineDialogForms::selectLine(const std::vector<std::string>& lines)
{
    FormDialog form;
    form.name = "440";
    form.title = "Select line";
    form.helpAnchor = "SelectLine";
    form.listChoiceEnds = true;
    form.controls = {{DialogControl::Kind::List, SelectLineList, "Lines:", "", lines, -1}};
    const int result = m_dialogs.formDialog(form);
    // Only a result equal to the list's own id counts as a choice; anything else returns -1.
    return result == SelectLineList ? form.control(SelectLineList)->selected : -1;
}

} // namespace qm
