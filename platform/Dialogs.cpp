/*
 * Converts dialog answers between script text and values, builds form controls, and applies a
 * script's "choose" and button presses to a FormDialog. dialogAnswerFromText tries the button
 * names first, then a bare control id, then "at X Y", then the promotion piece names.
 * FormDialog::choose finds the control by id, writes the new state into it and reports most
 * changes to `events`. Radio and check changes go through press(), which asks `events`, or without
 * it ends the dialog only on FormOk, FormCancel or a Button.
 */
#include "platform/Dialogs.h"

#include <algorithm>
#include <charconv>

namespace qm {

std::string_view answerName(Answer a)
{
    switch (a) {
    case Answer::Ok:
        return "OK";
    case Answer::Cancel:
        return "Cancel";
    case Answer::Yes:
        return "Yes";
    case Answer::No:
        return "No";
    }
    // Reached only for a value outside the four enumerators, such as an integer cast to Answer.
    return "Cancel";
}

bool answerFromName(std::string_view name, Answer& out)
{
    // The comparison is exact and case-sensitive: "OK" matches, "ok" does not.
    for (Answer a : {Answer::Ok, Answer::Cancel, Answer::Yes, Answer::No})
        if (answerName(a) == name) {
            out = a;
            return true;
        }
    return false;
}

bool dialogAnswerFromText(std::string_view text, DialogAnswer& out)
{
    Answer a;
    if (answerFromName(text, a)) {
        out = DialogAnswer::of(a);
        return true;
    }
    // The whole string must be a non-negative decimal number: "12x", "", "-3" and " 7" are
    // rejected, because from_chars takes no sign '+' and skips no blanks.
    const auto number = [](std::string_view s, int& v) {
        const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
        return !s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size() && v >= 0;
    };
    int id = 0;
    if (number(text, id)) {
        out = DialogAnswer::ofControl(id);
        return true;
    }
    // "at 10 20" gives x = 10, y = 20. "at 10" fails for want of a space, and "at 10  20" fails
    // because the second part " 20" starts with a blank.
    if (text.substr(0, 3) == "at ") {
        std::string_view rest = text.substr(3);
        const auto space = rest.find(' ');
        int x = 0, y = 0;
        if (space == std::string_view::npos || !number(rest.substr(0, space), x) || !number(rest.substr(space + 1), y))
            return false;
        out = DialogAnswer::ofTap(x, y);
        return true;
    }
    // Exact, case-sensitive piece names only; the item keeps the text as written.
    for (const char* item : {"Queen", "Rook", "Bishop", "Knight"})
        if (text == item) {
            out = DialogAnswer::ofItem(std::string(text));
            return true;
        }
    return false;
}

namespace {

std::string_view trimmed(std::string_view s)
{
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    // "  a b \t" gives "a b"; a string of blanks only gives an empty view.
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// The entry equal to `text`, else the one equal to it without blanks around; -1 when none.
int entryIndex(const std::vector<std::string>& items, std::string_view text)
{
    // The exact pass comes first, so with items {" x", "x"} the text "x" picks index 1, not the
    // trimmed match at 0.
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i] == text)
            return static_cast<int>(i);
    for (std::size_t i = 0; i < items.size(); ++i)
        if (trimmed(items[i]) == trimmed(text))
            return static_cast<int>(i);
    return -1;
}

} // namespace

DialogControl makePage(int id, std::string label, std::string helpAnchor)
{
    DialogControl c;
    c.kind = DialogControl::Kind::Page;
    c.id = id;
    c.label = std::move(label);
    c.helpAnchor = std::move(helpAnchor);
    return c;
}

DialogControl makeSpin(int id, std::string label, int minimum, int maximum, int value)
{
    DialogControl c;
    c.kind = DialogControl::Kind::Spin;
    c.id = id;
    c.label = std::move(label);
    c.minimum = minimum;
    c.maximum = maximum;
    // A stored value outside the range is pulled to the nearer end: range 1..10 with value 15
    // gives 10. std::clamp needs minimum <= maximum.
    c.value = std::clamp(value, minimum, maximum);
    return c;
}

const DialogControl* FormDialog::pageControl(int index) const
{
    int n = 0;
    for (const DialogControl& c : controls)
        if (c.kind == DialogControl::Kind::Page && n++ == index)
            return &c;
    return nullptr;
}

std::string FormDialog::shownHelpAnchor() const
{
    const DialogControl* p = pageControl(page);
    // Falls back to the dialog's anchor when the current page has no Page control or that page's
    // anchor is empty.
    return p && !p->helpAnchor.empty() ? p->helpAnchor : helpAnchor;
}

void DialogControl::offer(std::vector<std::string> list, std::string shown)
{
    items = std::move(list);
    text = std::move(shown);
    const auto at = std::find(items.begin(), items.end(), text);
    // Only an exact match selects an item; otherwise `selected` is -1.
    selected = at == items.end() ? -1 : int(at - items.begin());
}

bool FormDialog::choose(int id, std::string_view text)
{
    DialogControl* c = control(id);
    if (!c || !c->enabled)
        return false;
    using K = DialogControl::Kind;
    // Handled before the switch, so an editable field or drop-down takes any text, even one not
    // among its items; a drop-down's `selected` is then -1.
    if (c->editable && (c->kind == K::Field || c->kind == K::DropDown)) {
        c->text = std::string(text);
        if (c->kind == K::DropDown) {
            const auto it = std::find(c->items.begin(), c->items.end(), text);
            c->selected = it == c->items.end() ? -1 : int(it - c->items.begin());
        }
        if (events)
            events->onChange(*this, id);
        return true;
    }
    switch (c->kind) {
    case K::Table:
        // Rows exist only through cellText, so without `events` a table never matches. The scan
        // goes row by row over as many columns as there are titles, and the first row with any
        // matching cell wins.
        for (int row = 0; row < c->rowCount && events; ++row)
            for (int column = 0; column < int(c->items.size()); ++column)
                if (events->cellText(*this, id, row, column) == text) {
                    c->selected = row;
                    events->onChange(*this, id);
                    return true;
                }
        return false;
    case K::List:
    case K::DropDown:
    case K::Radio: {
        const int i = entryIndex(c->items, text);
        if (i < 0)
            return false;
        c->selected = i;
        // Button i of a radio row has id + i: with row id 20 and the third caption, press(22). The
        // result of press is not passed back.
        if (c->kind == K::Radio)
            press(id + i);
        else if (c->kind == K::DropDown && events)
            events->onChange(*this, id);
        return true;
    }
    case K::Spin: {
        int v = 0;
        const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
        // The text must be a complete number inside [minimum, maximum]: "5 " or "11" with a
        // maximum of 10 fails.
        if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size() || v < c->minimum
            || v > c->maximum)
            return false;
        c->value = v;
        if (events)
            events->onChange(*this, id);
        return true;
    }
    case K::Page: {
        if (text != c->label)
            return false;
        int index = 0;
        // Ends because c is itself a Page in `controls`, so pageControl reaches it.
        while (pageControl(index) != c)
            ++index;
        page = index;
        if (events)
            events->onChange(*this, id);
        return true;
    }
    case K::Check:
        if (text != "on" && text != "off")
            return false;
        // press runs only when the state actually changes; "on" for a box that is already checked
        // returns true with no event.
        if (c->checked != (text == "on")) {
            c->checked = text == "on";
            press(id);
        }
        return true;
    case K::Edit:
        // Cut to maxLength characters, with no event: a maxLength of 3 turns "abcdef" into "abc".
        c->text = std::string(c->maxLength > 0 ? text.substr(0, std::size_t(c->maxLength)) : text);
        return true;
    case K::TextView: {
        const std::size_t at = c->text.find(text);
        if (text.empty() || at == std::string::npos)
            return false;
        // The first occurrence is selected as [start, end): choosing "bc" in "a bc bc" selects
        // 2..4.
        c->selectionStart = static_cast<int>(at);
        c->selectionEnd = static_cast<int>(at + text.size());
        if (events)
            events->onTextTap(*this, id, static_cast<int>(at));
        return true;
    }
    // These kinds cannot be chosen; a non-editable Field also lands here.
    case K::Text:
    case K::Field:
    case K::Picture:
    case K::Button:
        return false;
    }
    return false;
}

bool FormDialog::press(int id)
{
    if (events)
        return events->onControl(*this, id);
    // Without `events`, OK and Cancel always end the dialog, and otherwise only a control of kind
    // Button does.
    if (id == FormOk || id == FormCancel)
        return true;
    const DialogControl* c = control(id);
    return c && c->kind == DialogControl::Kind::Button;
}

} // namespace qm
