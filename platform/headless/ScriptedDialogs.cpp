/*
 * Answers message boxes and dialogs from a queue of DialogAnswer values and records each one in
 * m_shown. messageBox and infoDialog take one answer through next, while formDialog and
 * canvasDialog keep taking answers until one ends the dialog. An empty queue, or an answer the box
 * cannot give, closes it as Escape would. m_onShow runs each time a box, form or canvas dialog
 * opens.
 */
#include "platform/headless/ScriptedDialogs.h"

namespace qm {

Answer escapeAnswer(Buttons buttons)
{
    switch (buttons) {
    case Buttons::Ok:
        return Answer::Ok;
    case Buttons::YesNo:
        // A yes/no box has no Cancel, so Escape answers No.
        return Answer::No;
    case Buttons::OkCancel:
    case Buttons::YesNoCancel:
        return Answer::Cancel;
    }
    // Reached only for a value outside the listed enumerators.
    return Answer::Cancel;
}

namespace {

bool offers(Buttons buttons, Answer a)
{
    switch (buttons) {
    case Buttons::Ok:
        return a == Answer::Ok;
    case Buttons::OkCancel:
        return a == Answer::Ok || a == Answer::Cancel;
    case Buttons::YesNo:
        return a == Answer::Yes || a == Answer::No;
    case Buttons::YesNoCancel:
        return a == Answer::Yes || a == Answer::No || a == Answer::Cancel;
    }
    return false;
}

} // namespace

Answer CScriptedDialogs::next(Buttons buttons)
{
    if (m_onShow)
        m_onShow();
    // With no answers left every box closes at once instead of blocking the test.
    if (m_answers.empty())
        return escapeAnswer(buttons);
    const DialogAnswer a = m_answers.front();
    m_answers.pop_front();
    // A scripted button the box does not have closes it as Escape would.
    return a.kind == DialogAnswer::Kind::Button && offers(buttons, a.button) ? a.button : escapeAnswer(buttons);
}

Answer CScriptedDialogs::messageBox(std::string_view text, std::string_view title, Buttons buttons, BoxIcon)
{
    const Answer a = next(buttons);
    m_shown.push_back({"message", std::string(title), std::string(text), buttons, a});
    return a;
}

Answer CScriptedDialogs::infoDialog(
    std::string_view name, std::string_view title, const std::vector<std::string>& lines, Buttons buttons)
{
    std::string text;
    for (const auto& l : lines)
        text += (text.empty() ? "" : "\n") + l;
    const Answer a = next(buttons);
    m_shown.push_back({std::string(name), std::string(title), text, buttons, a});
    return a;
}

int CScriptedDialogs::formDialog(FormDialog& form)
{
    if (m_onShow)
        m_onShow();
    // Copied before any answer is applied.
    m_forms.push_back(form);
    int result = FormCancel;
    // Answers are taken one after the other while the form keeps the dialog
    // open (a button its events handle without ending it); with none left it
    // closes as Escape would.
    for (bool ended = false; !ended;) {
        if (m_answers.empty()) {
            // result stays FormCancel.
            form.press(FormCancel);
            break;
        }
        const DialogAnswer a = m_answers.front();
        m_answers.pop_front();
        // Choices are applied before the timer tick and the button, so the form's events see them.
        for (const auto& [id, text] : a.choices)
            form.choose(id, text);
        // A form with a timer gets one tick per answer taken.
        if (form.events && form.timerMs > 0)
            form.events->onTimer(form);
        ended = true;
        switch (a.kind) {
        case DialogAnswer::Kind::Button: {
            // Ok and Yes press FormOk; No and Cancel press FormCancel, which ends the form even
            // when press returns false.
            const int id = a.button == Answer::Ok || a.button == Answer::Yes ? FormOk : FormCancel;
            ended = form.press(id) || id == FormCancel;
            if (ended)
                result = id;
            break;
        }
        case DialogAnswer::Kind::Control:
            // A button of the form ends it (when its events say so), and so
            // does a list whose choice ends it, with an entry chosen; any
            // other id closes it as Escape.
            if (const DialogControl* c = form.control(a.control); c && c->kind == DialogControl::Kind::Button) {
                ended = form.press(a.control);
                if (ended)
                    result = a.control;
            } else if (c && c->kind == DialogControl::Kind::List && form.listChoiceEnds && c->selected >= 0) {
                // A list choice ends the form with the list's id without any press.
                result = a.control;
            } else {
                // ended stays true and result stays FormCancel.
                form.press(FormCancel);
            }
            break;
        case DialogAnswer::Kind::Item:
            // The item goes to the first list that accepts it; the form ends either way, with
            // FormCancel when no list took it or list choices do not end the form.
            if (form.listChoiceEnds)
                for (const DialogControl& c : form.controls)
                    if (c.kind == DialogControl::Kind::List && form.choose(c.id, a.item)) {
                        result = c.id;
                        break;
                    }
            break;
        // A tap ends the form with the result unchanged.
        case DialogAnswer::Kind::Tap:
            break;
        }
    }
    std::string text;
    for (const DialogControl& c : form.controls)
        text += (text.empty() ? "" : "\n") + c.label;
    m_shown.push_back(
        {form.name, form.title, text, Buttons::OkCancel, result == FormCancel ? Answer::Cancel : Answer::Ok});
    return result;
}

bool CScriptedDialogs::canvasDialog(const CanvasDialog& dialog, ICanvasDialogContent& content)
{
    if (m_onShow)
        m_onShow();
    CMemoryCanvas canvas(dialog.clientSize.width, dialog.clientSize.height);
    // Painted once before any answer, so lastCanvas shows the dialog as it opened.
    content.paint(canvas);
    m_canvas = canvas.bitmap();
    m_canvasText = canvas.textRuns();
    m_canvasDialog = dialog;
    bool ended = false;
    // An empty queue closes the dialog as not ended.
    while (!ended && !m_answers.empty()) {
        const DialogAnswer a = m_answers.front();
        m_answers.pop_front();
        Point p;
        if (a.kind == DialogAnswer::Kind::Tap)
            ended = content.penUp(a.at);
        else if (a.kind == DialogAnswer::Kind::Item && content.itemPoint(a.item, p))
            ended = content.penUp(p);
        else
            break; // a button, or what the dialog does not have: closed without a choice
    }
    m_shown.push_back({dialog.name, dialog.title, "", Buttons::OkCancel, ended ? Answer::Ok : Answer::Cancel});
    return ended;
}

bool CScriptedDialogs::show(std::string_view anchor)
{
    // Help takes no answer and always reports success.
    m_shown.push_back({"help", "", std::string(anchor), Buttons::Ok, Answer::Ok});
    return true;
}

} // namespace qm
