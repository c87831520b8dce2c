#pragma once
// Message boxes, modal dialogs (static lines, forms of controls, dialogs the
// program draws) and the help viewer.

#include "platform/Canvas.h"
#include "platform/Geometry.h"

#include <string>
#include <string_view>
#include <vector>

namespace qm {

enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
enum class Answer { Ok, Cancel, Yes, No };
enum class BoxIcon { None, Information, Question, Warning, Error };

// The name of an answer as scripts write it ("OK", "Cancel", "Yes", "No").
std::string_view answerName(Answer a);
bool answerFromName(std::string_view name, Answer& out);

// How a script or a test closes the next box or dialog: with one of its
// buttons by name, a button by control id (or the id of a list whose choice
// ends the dialog, with the entry chosen), an item by its text (a piece of
// the promotion dialog: "Knight"), or a pen-up at a client point of a dialog
// the program draws. `choices` are made first: the entry with that text is
// chosen in the list or drop-down of that id.
struct DialogAnswer {
    enum class Kind { Button, Control, Item, Tap };
    Kind kind = Kind::Button;
    Answer button = Answer::Ok;
    int control = 0;
    std::string item;
    Point at;
    std::vector<std::pair<int, std::string>> choices;

    static DialogAnswer of(Answer a) { return {Kind::Button, a, 0, {}, {}, {}}; }
    static DialogAnswer ofControl(int id) { return {Kind::Control, Answer::Ok, id, {}, {}, {}}; }
    static DialogAnswer ofItem(std::string text) { return {Kind::Item, Answer::Ok, 0, std::move(text), {}, {}}; }
    static DialogAnswer ofTap(int x, int y) { return {Kind::Tap, Answer::Ok, 0, {}, {x, y}, {}}; }
};

// Reads an answer as scripts write it: "OK", "Cancel", "Yes", "No", a
// control id ("1017"), "at X Y" (a pen-up in the dialog), or the name of an
// item the program's dialogs offer ("Queen", "Rook", "Bishop", "Knight").
// False for anything else.
bool dialogAnswerFromText(std::string_view text, DialogAnswer& out);

// One control of a form dialog, laid out top to bottom in the order given.
// Check: a check button. Radio: a row of radio buttons, one per item; the
// control's id is the first button's, button i has id + i. Edit: a
// multi-line field the user writes in. TextView: read-only multi-line text
// with a scroll bar and a selection that stays visible. Spin: a number in
// [minimum, maximum] with up and down buttons. Page: a tab of the dialog;
// the controls after it, up to the next page, are on it. Table: a list in
// report style, one row selectable, whose `rowCount` rows are asked of
// IFormEvents::cellText only when shown (`items` are the column titles), so
// that any number of rows opens at once. Picture: the pixels of `picture`,
// which the program draws (a preview).
struct DialogControl {
    enum class Kind { Text, Field, List, DropDown, Button, Check, Radio, Edit, TextView, Spin, Page, Table, Picture };
    Kind kind = Kind::Text;
    int id = 0;
    // Text: the text; Button, Check: the caption (a Button's "CAPTION~~TIP"
    // has a tool tip); else the text before the control.
    std::string label;
    std::string text; // Field: its text; Edit, TextView, editable DropDown: the text, in and out
    std::vector<std::string> items; // List, DropDown; Radio: the buttons' captions; Table: the columns
    int selected = -1; // List, DropDown, Radio, Table: the chosen entry or row (-1 none), in and out
    bool checked = false; // Check, in and out
    // TextView: the selection, [start, end) in characters of `text`, in and out.
    int selectionStart = 0;
    int selectionEnd = 0;
    // TextView: the line to scroll to the top; Table: the row to scroll into
    // view; -1 leaves the scrolling alone.
    int topLine = -1;
    int maxLength = 0; // Edit: the most characters it takes, 0 for no limit
    int minimum = 0, maximum = 0; // Spin: its range
    int value = 0; // Spin: the number, in and out
    std::string helpAnchor{}; // Page: the page's help anchor (else the dialog's)
    CBitmap picture{}; // Picture: what it shows, out only
    bool enabled = true; // a disabled control is shown but cannot be used
    // Field, DropDown: the user types the text (`text`, in and out); a
    // drop-down's list then only offers texts to take.
    bool editable = false;
    int rowCount = 0; // Table: its rows, in and out

    static DialogControl of(Kind kind, int id, std::string label, bool editable = false)
    {
        DialogControl c;
        c.kind = kind;
        c.id = id;
        c.label = std::move(label);
        c.editable = editable;
        return c;
    }
    // An editable drop-down's list and text, with the item equal to the
    // text chosen (none when no item is).
    void offer(std::vector<std::string> list, std::string shown);
};

// A page of a form with its help anchor; a spin box whose stored value is
// shown at the nearest end of its range when it lies outside.
DialogControl makePage(int id, std::string label, std::string helpAnchor);
DialogControl makeSpin(int id, std::string label, int minimum, int maximum, int value);

struct FormDialog;

// The program's side of a form dialog while it is open. The form holds what
// the user has entered so far; whatever a handler changes in it is shown.
class IFormEvents {
public:
    virtual ~IFormEvents() = default;
    // A button, a check button (after it toggled), a radio button (after it
    // was chosen; the id of that button), or the platform's OK (FormOk) and
    // Cancel or closing (FormCancel). True ends the dialog with `id`.
    virtual bool onControl(FormDialog& form, int id) = 0;
    // A tap on text view `id`, on the character at `offset`.
    virtual void onTextTap(FormDialog& form, int id, int offset) { (void)form, (void)id, (void)offset; }
    // Every `timerMs` while the dialog is open (never while a dialog it
    // opened is open).
    virtual void onTimer(FormDialog& form) { (void)form; }
    // The user (or a script) chose an entry of drop-down `id` (or a row of
    // table `id`: its `selected`), changed the number of spin box `id`, or
    // went to page `id` (`form.page` says which).
    virtual void onChange(FormDialog& form, int id) { (void)form, (void)id; }
    // The text of a cell of table `id`, asked for the rows shown only.
    virtual std::string cellText(const FormDialog& form, int id, int row, int column)
    {
        (void)form, (void)id, (void)row, (void)column;
        return {};
    }
};

// Results of a form dialog besides its buttons' ids: the platform's OK
// and Cancel (closing the dialog counts as Cancel).
inline constexpr int FormOk = 1;
inline constexpr int FormCancel = 2;

struct FormDialog {
    std::string name; // the dialog template ("111")
    std::string title;
    std::string helpAnchor;
    std::vector<DialogControl> controls;
    // Choosing an entry of the list ends the dialog (with the list's id).
    bool listChoiceEnds = false;
    // When set, buttons, check and radio buttons, OK and Cancel go through
    // it, and it decides whether they end the dialog.
    IFormEvents* events = nullptr;
    int timerMs = 0; // IFormEvents::onTimer period; 0 for none
    // With Page controls: the page shown, 0 for the first; in and out.
    int page = 0;

    DialogControl* control(int id)
    {
        for (DialogControl& c : controls)
            if (c.id == id)
                return &c;
        return nullptr;
    }
    const DialogControl* control(int id) const { return const_cast<FormDialog*>(this)->control(id); }
    // The Page control of page `index`, or null.
    const DialogControl* pageControl(int index) const;
    // What the help key opens: the shown page's anchor, else the dialog's.
    std::string shownHelpAnchor() const;
    // What a script's "choose ID TEXT" does: the entry with `text` chosen in
    // list or drop-down `id` (an entry that differs only by blanks around it
    // when none is equal: scripts cannot write leading blanks); in a radio
    // row the button with that caption chosen; a check button set by "on"
    // or "off"; an edit field's (or an editable field's or drop-down's) text
    // replaced; in a text view `text` where it first stands selected, then a
    // tap on its first character; a spin box set to the number `text` when
    // it is in range; the page whose caption is `text` shown; in a table the
    // first row with a cell that reads `text` chosen. Check and radio
    // buttons, taps, drop-downs, tables, spin boxes and pages reach
    // `events`. False when there is no such control, entry or text, or the
    // control is disabled.
    bool choose(int id, std::string_view text);
    // A button (or check or radio button) pressed, OK (FormOk) or Cancel
    // (FormCancel): true when that ends the dialog. Without `events` a
    // button, OK and Cancel end it, check and radio buttons do not.
    bool press(int id);
};

// The content of a dialog the program draws itself (the promotion dialog):
// it paints the client area and takes the pen.
class ICanvasDialogContent {
public:
    virtual ~ICanvasDialogContent() = default;
    virtual void paint(CCanvas& dc) = 0;
    // A pen-up at a client point; true when it ends the dialog.
    virtual bool penUp(Point p) = 0;
    // Where a tap on the item named `item` would go, for scripts; false
    // when the dialog has no such item.
    virtual bool itemPoint(std::string_view item, Point& out) const = 0;
};

struct CanvasDialog {
    std::string name;
    std::string title;
    std::string helpAnchor;
    Point position; // top-left corner on the handheld screen
    Size clientSize; // the client area the content paints
};

class IDialogs {
public:
    virtual ~IDialogs() = default;
    // Modal; returns the button that closed it. Closing without a button
    // gives Cancel, or No where there is no Cancel, or OK.
    virtual Answer messageBox(
        std::string_view text, std::string_view title, Buttons buttons, BoxIcon icon = BoxIcon::None)
        = 0;
    // A modal dialog of static lines with OK (and Cancel when asked), such as
    // the about box. `name` identifies the dialog template.
    virtual Answer infoDialog(std::string_view name, std::string_view title, const std::vector<std::string>& lines,
        Buttons buttons = Buttons::Ok)
        = 0;
    // A modal dialog of controls with the platform's OK and Cancel. Returns
    // the id of the button that ended it, the list's id when a choice ended
    // it, or FormOk / FormCancel; the lists' and drop-downs' `selected`
    // hold what was chosen. An implementation without forms closes it at
    // once (FormCancel).
    virtual int formDialog(FormDialog& form)
    {
        (void)form;
        return FormCancel;
    }
    // A modal dialog drawn by `content`. True when the content ended it (a
    // pen-up), false for OK, Cancel or closing. An implementation without
    // such dialogs closes it at once.
    virtual bool canvasDialog(const CanvasDialog& dialog, ICanvasDialogContent& content)
    {
        (void)dialog, (void)content;
        return false;
    }
};

// The in-program help window, showing the program's HTML help at an anchor.
class IHelpViewer {
public:
    virtual ~IHelpViewer() = default;
    // False when the help file is missing.
    virtual bool show(std::string_view anchor) = 0;
};

} // namespace qm
