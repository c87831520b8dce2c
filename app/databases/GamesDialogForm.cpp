/*
 * Builds the "Load game..." form out of CGamesDialog's four pages and hands each form event back
 * to that page logic. build() lays out every control once, page by page, and then enters the first
 * page. A tab change goes through onChange: the old page is left first, which hands back the list
 * selection or the typed find criteria, and then the new page is entered, which runs its
 * activation and then its show step. m_page holds the active page index, the same kind of value as
 * form.page, and not the control ids 190 to 193. Page logic reports failures as strings, and only
 * non-empty ones are shown in a box.
 */
#include "app/databases/GamesDialogForm.h"

#include <algorithm>
#include <iterator>

namespace qm {

namespace {

using K = DialogControl::Kind;

// Short wrappers around DialogControl::of, so that each control in build() fits on one line.
DialogControl control(K kind, int id, std::string label)
{
    return DialogControl::of(kind, id, std::move(label));
}

DialogControl page(int id, std::string caption, std::string help)
{
    DialogControl c = control(K::Page, id, std::move(caption));
    c.helpAnchor = std::move(help);
    return c;
}

DialogControl field(int id, std::string label, bool editable = false)
{
    return DialogControl::of(K::Field, id, std::move(label), editable);
}

DialogControl editableDropDown(int id, std::string label)
{
    return DialogControl::of(K::DropDown, id, std::move(label), true);
}

// Turns the string views of known values into owned strings for a drop-down's items.
std::vector<std::string> texts(const std::vector<std::string_view>& values)
{
    return {values.begin(), values.end()};
}

// Year fields take digits only.
std::string digits(std::string_view text)
{
    // Keeps only the characters 0 to 9, so "19-85" becomes "1985", and text with no digits becomes
    // "".
    std::string out;
    for (char ch : text)
        if (ch >= '0' && ch <= '9')
            out += ch;
    return out;
}

} // namespace

CGamesDialogForm::CGamesDialogForm(
    CGamesDialog& pages, CBrowsingState& state, IDialogs& dialogs, std::function<void()> selectDatabase)
    : m_pages(pages)
    , m_state(state)
    , m_dialogs(dialogs)
    , m_selectDatabase(std::move(selectDatabase))
{
}

FormDialog CGamesDialogForm::build()
{
    using namespace GamesForm;
    FormDialog f;
    f.name = "190";
    f.title = "Quillmarsh";
    f.helpAnchor = "DatabaseGamesList";
    f.events = this;
    auto& c = f.controls;

    // Controls are pushed page by page, each page control first and then the controls shown on
    // that page.
    c.push_back(page(GamesPage, "Games", "DatabaseGamesList"));
    DialogControl list = control(K::Table, List, "");
    // The table gets only its column headers here; its rows come one cell at a time through
    // cellText.
    list.items.assign(CGamesDialog::ColumnTitles.begin(), CGamesDialog::ColumnTitles.end());
    c.push_back(list);
    c.push_back(field(FileName, "Database:"));
    c.push_back(control(K::Button, OpenDatabase, "...~~Open database file"));
    DialogControl filter = control(K::Check, Filter, "Filter");
    filter.checked = m_state.filterOn;
    c.push_back(filter);

    c.push_back(page(InfoPage, "Info", "DatabaseGameInformation"));
    c.push_back(field(InfoWhite, "White:"));
    c.push_back(field(InfoBlack, "Black:"));
    c.push_back(field(InfoEvent, "Event:"));
    c.push_back(field(InfoSite, "Site:"));
    c.push_back(field(InfoDate, "Date:"));
    c.push_back(control(K::DropDown, InfoTags, "Tag:"));
    c.push_back(field(InfoTagValue, ""));
    c.push_back(field(InfoResult, "Result:"));
    c.push_back(control(K::Spin, InfoNumber, "Nr.:"));
    c.push_back(control(K::Button, Delete, "Delete"));

    c.push_back(page(MovesPage, "Moves", "DatabaseGameMoves"));
    c.push_back(control(K::Check, MovesTags, "Info"));
    c.push_back(control(K::Check, MovesComments, "Comments"));
    c.push_back(control(K::Check, MovesLines, "Lines"));
    c.push_back(control(K::Spin, MovesNumber, "Nr.:"));
    c.push_back(control(K::TextView, MovesText, ""));

    c.push_back(page(FindPage, "Find", "DatabaseFilter"));
    c.push_back(editableDropDown(FindWhite, "White:"));
    c.push_back(editableDropDown(FindBlack, "Black:"));
    c.push_back(editableDropDown(FindEvent, "Event:"));
    c.push_back(field(FindYearFrom, "Year:", true));
    c.push_back(field(FindYearTo, "-", true));
    c.push_back(editableDropDown(FindEco, "ECO"));
    c.push_back(control(K::Check, FindWin, "1-0"));
    c.push_back(control(K::Check, FindDraw, "1/2"));
    c.push_back(control(K::Check, FindLoss, "0-1"));
    c.push_back(control(K::Check, FindLine, "*"));
    c.push_back(control(K::Check, FindIgnoreColour, "Ignore color"));
    c.push_back(control(K::Button, FindClear, "Clear"));

    // Page index 0 is "Games", so enter() runs gamesActivated and showList and the list opens
    // filled.
    f.page = 0;
    m_page = CGamesDialog::GamesPage;
    enter(f, m_page);
    // The other pages show their state from the start, as if created.
    showInfo(f);
    // The Moves check boxes are set from the stored options without calling showMoves, so the
    // moves text is only produced when that page is entered.
    const CGamesDialog::MovesOptions& moves = m_pages.movesOptions();
    f.control(MovesTags)->checked = moves.tags;
    f.control(MovesComments)->checked = moves.comments;
    f.control(MovesLines)->checked = moves.variations;
    return f;
}

void CGamesDialogForm::message(const std::string& text)
{
    // An empty string means there was no failure, and no box is shown.
    if (!text.empty())
        m_dialogs.messageBox(text, "Quillmarsh", Buttons::Ok);
}

std::string CGamesDialogForm::cellText(const FormDialog&, int id, int row, int column)
{
    // Only the games table asks for cells; any other id gets an empty string.
    return id == GamesForm::List ? m_pages.cellText(row, column) : std::string();
}

void CGamesDialogForm::showList(FormDialog& form)
{
    DialogControl& list = *form.control(GamesForm::List);
    list.rowCount = m_pages.rowCount();
    // A stored row at or past the row count shows no selection. For example, row 12 shows -1 after
    // filtering leaves 10 rows.
    list.selected = m_state.selectedRow < list.rowCount ? m_state.selectedRow : -1;
    list.topLine = m_pages.scrollRow();
    form.control(GamesForm::FileName)->text = m_pages.databaseName();
    form.control(GamesForm::Filter)->checked = m_state.filterOn;
}

void CGamesDialogForm::showInfo(FormDialog& form)
{
    using namespace GamesForm;
    const CGamesDialog::InfoFields& info = m_pages.info();
    form.control(InfoWhite)->text = info.white;
    form.control(InfoBlack)->text = info.black;
    form.control(InfoEvent)->text = info.event;
    form.control(InfoSite)->text = info.site;
    form.control(InfoDate)->text = info.date;
    form.control(InfoResult)->text = info.result;
    DialogControl& tags = *form.control(InfoTags);
    // The drop-down shows the names sorted, but info.chosenName indexes the unsorted otherNames.
    // The chosen name is therefore looked up again in the sorted copy: with otherNames {"Round",
    // "ECO"} and chosenName 0, "Round" ends up at sorted index 1.
    tags.items = info.otherNames;
    std::sort(tags.items.begin(), tags.items.end());
    tags.selected = -1;
    if (info.chosenName >= 0) {
        const std::string& chosen = info.otherNames[std::size_t(info.chosenName)];
        tags.selected = int(std::find(tags.items.begin(), tags.items.end(), chosen) - tags.items.begin());
    }
    form.control(InfoTagValue)->text = info.chosenValue;
    DialogControl& number = *form.control(InfoNumber);
    number.maximum = m_pages.numberRangeMax();
    // The spin value is clamped into 0..numberRangeMax, so an out-of-range shown number never
    // reaches the control.
    number.value = std::clamp(m_pages.shownNumber(), 0, number.maximum);
}

void CGamesDialogForm::showMoves(FormDialog& form)
{
    using namespace GamesForm;
    DialogControl& number = *form.control(MovesNumber);
    number.maximum = m_pages.numberRangeMax();
    number.value = std::clamp(m_pages.shownNumber(), 0, number.maximum);
    // changed tells whether the page logic rebuilt the text. The view is reset to its top only
    // then, or when its text differs, so unchanged text keeps the user's scroll and selection.
    bool changed = false;
    const std::string failure = m_pages.showMoves(changed);
    DialogControl& text = *form.control(MovesText);
    if (changed || text.text != m_pages.movesText()) {
        text.text = m_pages.movesText();
        text.selectionStart = text.selectionEnd = 0;
        text.topLine = 0;
    }
    // The failure box comes after the text is updated, so the page is already redrawn when it
    // appears.
    message(failure);
}

void CGamesDialogForm::showFind(FormDialog& form)
{
    using namespace GamesForm;
    const CGamesDialog::FindFields& find = m_pages.find();
    const CSearchFilter& c = find.criteria;
    // Each drop-down is offered its list of known values together with the text already in the
    // criteria.
    const auto fill = [&](int id, const std::vector<std::string_view>& values, const std::string& text) {
        form.control(id)->offer(texts(values), text);
    };
    fill(FindWhite, find.whites, c.white);
    fill(FindBlack, find.blacks, c.black);
    fill(FindEvent, find.events, c.event);
    fill(FindEco, find.ecos, c.eco);
    form.control(FindYearFrom)->text = c.yearFrom;
    form.control(FindYearTo)->text = c.yearTo;
    // The criteria keep the result flags as integers, and any non-zero value shows as checked.
    form.control(FindWin)->checked = c.whiteWins != 0;
    form.control(FindDraw)->checked = c.draws != 0;
    form.control(FindLoss)->checked = c.blackWins != 0;
    form.control(FindLine)->checked = c.unfinished != 0;
    form.control(FindIgnoreColour)->checked = c.ignoreColour != 0;
}

CSearchFilter CGamesDialogForm::enteredCriteria(const FormDialog& form) const
{
    using namespace GamesForm;
    CSearchFilter c;
    c.white = form.control(FindWhite)->text;
    c.black = form.control(FindBlack)->text;
    c.event = form.control(FindEvent)->text;
    c.eco = form.control(FindEco)->text;
    // The year texts are cut down to digits before they reach the filter.
    c.yearFrom = digits(form.control(FindYearFrom)->text);
    c.yearTo = digits(form.control(FindYearTo)->text);
    c.whiteWins = form.control(FindWin)->checked ? 1 : 0;
    c.draws = form.control(FindDraw)->checked ? 1 : 0;
    c.blackWins = form.control(FindLoss)->checked ? 1 : 0;
    c.unfinished = form.control(FindLine)->checked ? 1 : 0;
    c.ignoreColour = form.control(FindIgnoreColour)->checked ? 1 : 0;
    return c;
}

void CGamesDialogForm::enter(FormDialog& form, int page)
{
    // Each page: what its becoming active does, then what it shows.
    static constexpr struct {
        // Rows are indexed by page index, in the order the pages are pushed in build(): Games,
        // Info, Moves, Find.
        void (CGamesDialog::*activated)();
        void (CGamesDialogForm::*show)(FormDialog&);
    } pages[] = {
        {&CGamesDialog::gamesActivated, &CGamesDialogForm::showList},
        {&CGamesDialog::infoActivated, &CGamesDialogForm::showInfo},
        {&CGamesDialog::movesActivated, &CGamesDialogForm::showMoves},
        {&CGamesDialog::findActivated, &CGamesDialogForm::showFind},
    };
    // m_page is set even for an out-of-range page; leave() later does nothing for such a page.
    m_page = page;
    if (page < 0 || page >= int(std::size(pages)))
        return;
    (m_pages.*pages[page].activated)();
    (this->*pages[page].show)(form);
}

void CGamesDialogForm::leave(FormDialog& form, int page)
{
    // Only Games and Find hand state back when left: the selected row, and the criteria typed into
    // the find fields. Leaving Info or Moves keeps nothing.
    if (page == CGamesDialog::GamesPage)
        m_pages.gamesLeft(form.control(GamesForm::List)->selected);
    else if (page == CGamesDialog::FindPage)
        m_pages.findLeft(enteredCriteria(form));
}

void CGamesDialogForm::numberChanged(FormDialog& form, int id)
{
    // The typed value is saved before numberEntered and the show step overwrite the control's
    // value from shownNumber.
    const int typed = form.control(id)->value;
    bool rewrite = false;
    // The number goes to the page logic as text. rewrite comes back true when the page logic moved
    // the number itself.
    message(m_pages.numberEntered(std::to_string(form.control(id)->value), rewrite));
    // On Info, infoActivated is run again to load the newly chosen game's fields before they are
    // shown; on Moves, showMoves asks the page logic itself.
    if (id == GamesForm::InfoNumber) {
        m_pages.infoActivated();
        showInfo(form);
    } else {
        showMoves(form);
    }
    // Unless the number wrapped or walked the filtered list, the field keeps
    // what was typed.
    if (!rewrite)
        form.control(id)->value = std::clamp(typed, 0, form.control(id)->maximum);
}

bool CGamesDialogForm::onControl(FormDialog& form, int id)
{
    using namespace GamesForm;
    switch (id) {
    // OK and Cancel both leave the current page, so its selection or criteria are kept either way.
    // They are the only cases that return true.
    case FormOk:
    case FormCancel:
        leave(form, m_page);
        return true;
    case OpenDatabase:
        // "Select database..." runs in place, and the list is then redrawn with the new file's
        // rows and name.
        m_selectDatabase();
        showList(form);
        return false;
    case Filter:
        m_pages.setFilter(form.control(Filter)->checked);
        showList(form);
        return false;
    case Delete:
        // The game is deleted only after the user answers Yes; the Info page is then redrawn.
        if (m_dialogs.messageBox("Are you sure?", "Delete game", Buttons::YesNo, BoxIcon::Question) == Answer::Yes) {
            message(m_pages.deleteSelected());
            showInfo(form);
        }
        return false;
    case MovesTags:
    case MovesComments:
    case MovesLines:
        m_pages.setMovesOption(id, form.control(id)->checked);
        showMoves(form);
        return false;
    case FindClear:
        // Clear empties only the text fields and the drop-down selections, not the result check
        // boxes. The criteria reach the page logic only when the Find page is left.
        for (int text : {FindWhite, FindBlack, FindEvent, FindYearFrom, FindYearTo, FindEco}) {
            form.control(text)->text.clear();
            form.control(text)->selected = -1;
        }
        return false;
    default:
        return false;
    }
}

void CGamesDialogForm::onChange(FormDialog& form, int id)
{
    using namespace GamesForm;
    switch (id) {
    case GamesPage:
    case InfoPage:
    case MovesPage:
    case FindPage:
        // The tab controls report a change, but leave and enter run only when the page really
        // differs, with the old page left before the new one is entered.
        if (form.page != m_page) {
            leave(form, m_page);
            enter(form, form.page);
        }
        break;
    case List: {
        const int row = form.control(List)->selected;
        // With no row selected (-1), the stored selected row is reported again, with false.
        if (row >= 0)
            m_pages.rowSelectionChanged(row, true);
        else
            m_pages.rowSelectionChanged(m_state.selectedRow, false);
        break;
    }
    case InfoTags: {
        const DialogControl& tags = *form.control(InfoTags);
        // Nothing happens when no tag is selected or the index lies past the items.
        if (tags.selected < 0 || std::size_t(tags.selected) >= tags.items.size())
            break;
        const auto& names = m_pages.info().otherNames;
        // The sorted item is mapped back to its index in the unsorted otherNames, the index that
        // chooseInfoTag takes.
        const auto at = std::find(names.begin(), names.end(), tags.items[std::size_t(tags.selected)]);
        m_pages.chooseInfoTag(int(at - names.begin()));
        form.control(InfoTagValue)->text = m_pages.info().chosenValue;
        break;
    }
    case InfoNumber:
    case MovesNumber:
        numberChanged(form, id);
        break;
    default:
        break;
    }
}

} // namespace qm
