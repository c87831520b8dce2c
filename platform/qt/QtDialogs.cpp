/*
 * Shows message boxes, info dialogs, form dialogs, canvas dialogs and a help window with Qt
 * widgets. Every dialog first takes the next queued scripted answer; in unattended mode with
 * nothing queued it writes a line to stderr and returns the escape or cancel result without
 * showing anything. Queued answers are applied through zero-delay timers, so they run only once
 * exec() has the dialog up. Form dialogs map each DialogControl to widgets and keep the two in
 * step: readBack copies widget state into the form before each handler, refresh copies the form
 * back afterwards, and an inHandler flag stops handlers from re-entering. The help window is made
 * on first use and reused.
 */
#include "platform/qt/QtDialogs.h"

#include "platform/Window.h"
#include "platform/qt/QtCanvas.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>

namespace qm {
namespace {

// The explicit length means the view need not end in a null byte.
QString qs(std::string_view s)
{
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// The handheld screen is small: no dialog may be wider or taller than the
// window it covers. Buttons and drop-downs shrink to their texts, labels
// wrap, and pages scroll rather than grow.
void fitInto(QDialog& dialog, const QWidget* parent)
{
    // Each button's minimum width is the smaller of its size hint and its text width plus 16
    // pixels; for example a hint of 80 and text of 40 gives 56.
    for (QPushButton* b : dialog.findChildren<QPushButton*>()) {
        const int text = b->fontMetrics().horizontalAdvance(b->text());
        b->setMinimumWidth(std::min(b->sizeHint().width(), text + 16));
    }
    for (QComboBox* c : dialog.findChildren<QComboBox*>()) {
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        // Drop-downs ask for room for six characters, however long their entries are.
        c->setMinimumContentsLength(6);
    }
    // Only labels without a pixmap wrap, so icon labels keep their size.
    for (QLabel* l : dialog.findChildren<QLabel*>())
        if (l->pixmap().isNull())
            l->setWordWrap(true);
    for (QTabWidget* t : dialog.findChildren<QTabWidget*>())
        t->setUsesScrollButtons(true);
    // Without a parent no maximum size is set.
    if (parent)
        dialog.setMaximumSize(parent->size());
}

// A bitmap's pixels as an image (the picture of a form).
QImage pictureImage(const CBitmap& bitmap)
{
    // The copy goes pixel by pixel, so the image owns its pixels and does not depend on the bitmap
    // afterwards.
    QImage image(bitmap.width(), bitmap.height(), QImage::Format_RGB32);
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x) {
            const Rgb c = bitmap.pixel(x, y);
            image.setPixel(x, y, qRgb(redOf(c), greenOf(c), blueOf(c)));
        }
    return image;
}

// A value outside the switch falls back to a lone Ok button.
QDialogButtonBox::StandardButtons standardButtons(Buttons b)
{
    switch (b) {
    case Buttons::Ok:
        return QDialogButtonBox::Ok;
    case Buttons::OkCancel:
        return QDialogButtonBox::Ok | QDialogButtonBox::Cancel;
    case Buttons::YesNo:
        return QDialogButtonBox::Yes | QDialogButtonBox::No;
    case Buttons::YesNoCancel:
        return QDialogButtonBox::Yes | QDialogButtonBox::No | QDialogButtonBox::Cancel;
    }
    return QDialogButtonBox::Ok;
}

// A value outside the switch maps to Cancel.
QDialogButtonBox::StandardButton standardButton(Answer a)
{
    switch (a) {
    case Answer::Ok:
        return QDialogButtonBox::Ok;
    case Answer::Cancel:
        return QDialogButtonBox::Cancel;
    case Answer::Yes:
        return QDialogButtonBox::Yes;
    case Answer::No:
        return QDialogButtonBox::No;
    }
    return QDialogButtonBox::Cancel;
}

// The answer given when the dialog closes without a button: Ok for an Ok-only box, No for Yes/No,
// Cancel for OkCancel and YesNoCancel.
Answer escapeOf(Buttons b)
{
    switch (b) {
    case Buttons::Ok:
        return Answer::Ok;
    case Buttons::YesNo:
        return Answer::No;
    default:
        return Answer::Cancel;
    }
}

// Runs a dialog built of a body and a button box; a queued answer clicks its
// button as soon as the dialog is up (or closes it as Escape when the
// dialog has no such button, or the answer is no button).
Answer runDialog(QDialog& dialog, QDialogButtonBox& box, Buttons buttons, const DialogAnswer* queued, bool unattended,
    const std::string& text)
{
    // In unattended mode with nothing queued the dialog is never shown.
    if (!queued && unattended) {
        std::fprintf(stderr, "quillmarsh: %s: %s (closed unanswered)\n", dialog.windowTitle().toUtf8().constData(),
            text.c_str());
        return escapeOf(buttons);
    }
    // The result starts as the escape answer, so closing by Escape or the window's close button,
    // which never reaches the clicked handler, returns it.
    Answer result = escapeOf(buttons);
    // The handler captures the locals by reference; this is valid because exec() runs and returns
    // inside this function.
    QObject::connect(&box, &QDialogButtonBox::clicked, &dialog, [&](QAbstractButton* b) {
        // Any button other than Ok, Yes or No counts as Cancel.
        switch (box.standardButton(b)) {
        case QDialogButtonBox::Ok:
            result = Answer::Ok;
            break;
        case QDialogButtonBox::Yes:
            result = Answer::Yes;
            break;
        case QDialogButtonBox::No:
            result = Answer::No;
            break;
        default:
            result = Answer::Cancel;
            break;
        }
        // The code passed to done() is not used; the answer travels in result.
        dialog.done(0);
    });
    if (queued) {
        // The answer is copied into the timer's lambda, so the lambda does not hold the caller's
        // pointer.
        const DialogAnswer a = *queued;
        // A zero-delay timer fires only once exec() has started its event loop, that is, with the
        // dialog up.
        QTimer::singleShot(0, &dialog, [&dialog, &box, a] {
            // A button the box lacks, such as Yes on an Ok-only box, gives nullptr, and the dialog
            // is then rejected, so the escape answer is returned.
            QPushButton* b = a.kind == DialogAnswer::Kind::Button ? box.button(standardButton(a.button)) : nullptr;
            if (b)
                b->click();
            else
                dialog.reject();
        });
    }
    dialog.exec();
    return result;
}

// The client area of a dialog the program draws: the content paints a
// canvas of the dialog's own size, shown scaled; a release of the left
// button is the pen-up.
class CCanvasDialogView final : public QWidget {
public:
    // Holds references to the dialog, the content and the caller's ended flag, all of which must
    // outlive the view; canvasDialog keeps them as locals around exec().
    CCanvasDialogView(QDialog& dialog, ICanvasDialogContent& content, Size size, int scale, bool& ended)
        : QWidget(&dialog)
        , m_dialog(dialog)
        , m_content(content)
        , m_canvas(size.width, size.height)
        , m_scale(scale)
        , m_ended(ended)
    {
        // The widget is the canvas size times the scale; a 160 by 160 client at scale 2 gives 320
        // by 320.
        setFixedSize(size.width * scale, size.height * scale);
        // paintEvent covers the whole widget, so Qt need not erase the background first.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    // A pen-up at a client point of the dialog, as the pen would give it.
    void penUpAt(Point p)
    {
        // Maps a canvas point to the centre of its scaled pixel block; at scale 3, x 10 becomes
        // 31.5, which the release handler divides back to 10.
        const QPointF local(p.x * m_scale + m_scale / 2.0, p.y * m_scale + m_scale / 2.0);
        QMouseEvent release(
            QEvent::MouseButtonRelease, local, mapToGlobal(local), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        // The event is sent synchronously through the same handler as a real pen-up, so the
        // content decides as it would for a user.
        QApplication::sendEvent(this, &release);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Each paint starts from an unclipped white canvas, so the content must redraw everything
        // it shows.
        m_canvas.resetClip();
        m_canvas.fillRect(m_canvas.bounds(), RgbWhite);
        m_content.paint(m_canvas);
        QPainter p(this);
        // drawImage scales the canvas up to the widget's size.
        p.drawImage(QRect(0, 0, width(), height()), m_canvas.imageRef());
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // Releases after the content has ended the dialog, and any other button, are ignored.
        if (e->button() != Qt::LeftButton || m_ended)
            return;
        const QPoint q = e->position().toPoint();
        // Integer division maps a widget pixel back to its canvas pixel; at scale 2, x 7 becomes
        // 3.
        if (m_content.penUp({q.x() / m_scale, q.y() / m_scale})) {
            m_ended = true;
            m_dialog.accept();
        }
    }

private:
    QDialog& m_dialog;
    ICanvasDialogContent& m_content;
    CQtCanvas m_canvas;
    int m_scale;
    // Refers to canvasDialog's flag, which it returns after exec().
    bool& m_ended;
};

} // namespace

// Answers are taken first in, first out; on an empty queue out is left untouched and false is
// returned.
bool CQtDialogs::takeAnswer(DialogAnswer& out)
{
    if (m_answers.empty())
        return false;
    out = std::move(m_answers.front());
    m_answers.pop_front();
    return true;
}

CQtDialogs::CQtDialogs(QWidget* parent, std::filesystem::path helpFile)
    : m_parent(parent)
    , m_helpFile(std::move(helpFile))
{
}

CQtDialogs::~CQtDialogs()
{
    // delete on a null pointer does nothing, so this is harmless when no help was ever shown.
    delete m_help.data();
}

Answer CQtDialogs::messageBox(std::string_view text, std::string_view title, Buttons buttons, BoxIcon icon)
{
    QDialog dialog(m_parent);
    dialog.setWindowTitle(qs(title));
    auto* layout = new QVBoxLayout(&dialog);
    auto* row = new QHBoxLayout;
    // SP_CustomBase serves as the no-icon marker, tested below.
    QStyle::StandardPixmap sp = QStyle::SP_CustomBase;
    switch (icon) {
    case BoxIcon::Information:
        sp = QStyle::SP_MessageBoxInformation;
        break;
    case BoxIcon::Question:
        sp = QStyle::SP_MessageBoxQuestion;
        break;
    case BoxIcon::Warning:
        sp = QStyle::SP_MessageBoxWarning;
        break;
    case BoxIcon::Error:
        sp = QStyle::SP_MessageBoxCritical;
        break;
    case BoxIcon::None:
        break;
    }
    if (sp != QStyle::SP_CustomBase) {
        auto* iconLabel = new QLabel(&dialog);
        // The icon is drawn at 32 by 32 pixels from the current style.
        iconLabel->setPixmap(dialog.style()->standardIcon(sp).pixmap(32, 32));
        row->addWidget(iconLabel, 0, Qt::AlignTop);
    }
    auto* label = new QLabel(qs(text), &dialog);
    label->setWordWrap(true);
    row->addWidget(label, 1);
    layout->addLayout(row);
    // The box lives on the stack after the dialog, so it is destroyed first and leaves the
    // dialog's children before the dialog would delete it.
    QDialogButtonBox box(standardButtons(buttons));
    layout->addWidget(&box);
    // fitInto runs after all widgets exist, because it only adjusts children already present.
    fitInto(dialog, m_parent);
    DialogAnswer a;
    // Each box uses at most one queued answer.
    const bool queued = takeAnswer(a);
    return runDialog(dialog, box, buttons, queued ? &a : nullptr, m_unattended, std::string(text));
}

Answer CQtDialogs::infoDialog(
    std::string_view name, std::string_view title, const std::vector<std::string>& lines, Buttons buttons)
{
    QDialog dialog(m_parent);
    dialog.setObjectName(qs(name));
    dialog.setWindowTitle(qs(title));
    auto* layout = new QVBoxLayout(&dialog);
    // Each line becomes its own label, which fitInto then makes wrap.
    for (const std::string& l : lines)
        layout->addWidget(new QLabel(qs(l), &dialog));
    QDialogButtonBox box(standardButtons(buttons));
    layout->addWidget(&box);
    fitInto(dialog, m_parent);
    // The lines are joined with " / " for the stderr report; {"a", "b"} gives "a / b".
    std::string joined;
    for (const std::string& l : lines)
        joined += (joined.empty() ? "" : " / ") + l;
    DialogAnswer a;
    const bool queued = takeAnswer(a);
    return runDialog(dialog, box, buttons, queued ? &a : nullptr, m_unattended, joined);
}

namespace {

// A form's dialog: closing it (Escape, the window's close button, Cancel)
// goes through `onReject` first.
class CFormDialogWindow final : public QDialog {
public:
    using QDialog::QDialog;
    // An empty function lets every reject close the dialog.
    std::function<bool()> onReject; // false keeps the dialog open
    void reject() override
    {
        // Every close path goes through reject, so onReject sees each of them.
        if (!onReject || onReject())
            QDialog::reject();
    }
};

// Offsets in a form's UTF-8 text and in the widget's UTF-16 text.
int widgetOffset(const std::string& text, int byteOffset)
{
    // The byte offset is clamped to [0, size], and the UTF-16 length of that prefix is the widget
    // offset; for "é!" byte offset 2 gives 1.
    const std::size_t n = std::min(text.size(), std::size_t(std::max(0, byteOffset)));
    return int(QString::fromUtf8(text.data(), qsizetype(n)).size());
}
int textOffset(const QString& widgetText, int offset)
{
    // The inverse: the UTF-8 byte length of the first offset UTF-16 units, with a negative offset
    // read as 0.
    return int(widgetText.left(std::max(0, offset)).toUtf8().size());
}

// Taps on a text view: the character under the pen-up.
class CTapFilter final : public QObject {
public:
    // The filter is parented to the view, so it is deleted with it.
    CTapFilter(QPlainTextEdit* view, std::function<void(int)> onTap)
        : QObject(view)
        , m_view(view)
        , m_onTap(std::move(onTap))
    {
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // With a selection present the release is passed on untouched, so selecting by
            // dragging still works.
            if (mouse->button() == Qt::LeftButton
                && m_view->textCursor().selectionStart() == m_view->textCursor().selectionEnd()) {
                // The character under the point, not the nearest gap between two.
                const QPoint at = mouse->position().toPoint();
                const QTextCursor gap = m_view->cursorForPosition(at);
                int character = gap.position();
                // cursorForPosition gives the nearest gap; when the point is left of that gap, the
                // character under it is the one before. A tap on the right half of character 4
                // gives gap 5 and x left of it, so 4.
                if (character > 0 && at.x() < m_view->cursorRect(gap).left())
                    --character;
                m_onTap(character);
                // Consuming the release keeps the view from handling it itself, and dropping focus
                // leaves the text view passive.
                m_view->clearFocus();
                return true;
            }
        }
        return false;
    }

private:
    QPlainTextEdit* m_view;
    std::function<void(int)> m_onTap;
};

} // namespace

namespace {

// The rows of a table control, asked of the form's events only for the
// cells the view paints: a million rows cost nothing until they are shown.
class CFormTableModel final : public QAbstractTableModel {
public:
    // The row count is read once here and changes only through renew.
    CFormTableModel(FormDialog& form, int id, QObject* parent)
        : QAbstractTableModel(parent)
        , m_form(form)
        , m_id(id)
        , m_rows(form.control(id)->rowCount)
    {
    }
    // The table is flat: a valid parent index has no rows or columns under it.
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : m_rows; }
    int columnCount(const QModelIndex& parent) const override
    {
        // The control's items are the column headings, so their count is the column count.
        return parent.isValid() ? 0 : int(m_form.control(m_id)->items.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // Without an events object every cell is blank; only display text is supplied.
        if (role != Qt::DisplayRole || !m_form.events || !index.isValid())
            return {};
        return qs(m_form.events->cellText(m_form, m_id, index.row(), index.column()));
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        const auto& columns = m_form.control(m_id)->items;
        if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= int(columns.size()))
            return {};
        return qs(columns[std::size_t(section)]);
    }
    // The form's rows shown again: every cell is asked anew.
    void renew()
    {
        // A changed row count resets the whole model; an unchanged one marks every cell changed,
        // so the view asks again for the cells it shows.
        const int rows = m_form.control(m_id)->rowCount;
        if (rows != m_rows) {
            beginResetModel();
            m_rows = rows;
            endResetModel();
        } else if (m_rows > 0) {
            emit dataChanged(index(0, 0), index(m_rows - 1, columnCount({}) - 1));
        }
    }

private:
    FormDialog& m_form;
    int m_id;
    int m_rows;
};

} // namespace

int CQtDialogs::formDialog(FormDialog& form)
{
    using K = DialogControl::Kind;
    DialogAnswer queued;
    const bool haveAnswer = takeAnswer(queued);
    // Unattended with nothing queued: the form still sees a cancel press, but no widget is built.
    if (!haveAnswer && m_unattended) {
        std::fprintf(stderr, "quillmarsh: %s (closed unanswered)\n", form.title.c_str());
        form.press(FormCancel);
        return FormCancel;
    }
    CFormDialogWindow dialog(m_parent);
    dialog.setObjectName(qs(form.name));
    dialog.setWindowTitle(qs(form.title));
    // Full-screen on the handheld: the dialog covers the main window.
    if (m_parent)
        dialog.setGeometry(m_parent->geometry());
    auto* layout = new QVBoxLayout(&dialog);
    int result = FormCancel;
    bool finished = false; // the form has ended the dialog
    bool inHandler = false; // a handler runs (it may have a dialog of its own open)
    std::map<int, QListWidget*> lists;
    std::map<int, QComboBox*> drops;
    std::map<int, QPushButton*> buttons;
    std::map<int, QCheckBox*> checks;
    std::map<int, std::vector<QRadioButton*>> radios;
    std::map<int, QLineEdit*> fields;
    std::map<int, QPlainTextEdit*> edits;
    std::map<int, QPlainTextEdit*> views;
    std::map<int, QSpinBox*> spins;
    std::map<int, QLabel*> pictures;
    std::map<int, std::pair<QTableView*, CFormTableModel*>> tables;
    std::vector<std::pair<int, QWidget*>> usable; // each control's widgets, enabled or not
    QTabWidget* tabs = nullptr;
    std::vector<int> pageIds; // by tab index

    // The widgets' state into the form, and the form's into the widgets.
    const auto readBack = [&] {
        // The list's current row may only be where the focus went: what
        // counts is the entry selected.
        for (auto& [id, list] : lists) {
            // Empty selection gives -1.
            const QList<QListWidgetItem*> chosen = list->selectedItems();
            form.control(id)->selected = chosen.isEmpty() ? -1 : list->row(chosen.front());
        }
        for (auto& [id, drop] : drops) {
            DialogControl& c = *form.control(id);
            // currentIndex is -1 when nothing is chosen.
            c.selected = drop->currentIndex();
            // Only editable drop-downs and fields write their text back; a read-only text stays as
            // the form set it.
            if (c.editable)
                c.text = drop->currentText().toStdString();
        }
        for (auto& [id, field] : fields)
            if (form.control(id)->editable)
                form.control(id)->text = field->text().toStdString();
        for (auto& [id, table] : tables) {
            const QModelIndexList chosen = table.first->selectionModel()->selectedRows();
            form.control(id)->selected = chosen.isEmpty() ? -1 : chosen.front().row();
        }
        for (auto& [id, check] : checks)
            form.control(id)->checked = check->isChecked();
        // -1 when none is checked; otherwise the index of the checked button.
        for (auto& [id, row] : radios) {
            form.control(id)->selected = -1;
            for (std::size_t i = 0; i < row.size(); ++i)
                if (row[i]->isChecked())
                    form.control(id)->selected = int(i);
        }
        for (auto& [id, edit] : edits)
            form.control(id)->text = edit->toPlainText().toStdString();
        for (auto& [id, view] : views) {
            DialogControl& c = *form.control(id);
            const QString shown = view->toPlainText();
            // Selection ends are turned from UTF-16 positions into byte offsets of the shown text.
            c.selectionStart = textOffset(shown, view->textCursor().selectionStart());
            c.selectionEnd = textOffset(shown, view->textCursor().selectionEnd());
        }
        for (auto& [id, spin] : spins)
            form.control(id)->value = spin->value();
        // The page is the tab index, which pageIds maps to the page's control.
        if (tabs)
            form.page = tabs->currentIndex();
    };
    // Each widget is written only where it differs from the form, so unchanged text keeps its
    // cursor and emits nothing.
    const auto refresh = [&] {
        for (auto& [id, field] : fields)
            if (field->text() != qs(form.control(id)->text))
                field->setText(qs(form.control(id)->text));
        for (auto& [id, list] : lists) {
            const int at = form.control(id)->selected;
            // An out-of-range selection leaves the list's current row as it is.
            if (at >= 0 && at < list->count())
                list->setCurrentRow(at);
        }
        for (auto& [id, drop] : drops) {
            const DialogControl& c = *form.control(id);
            // Signals are blocked so rebuilding the entries and setting the index do not reach
            // changed.
            const QSignalBlocker quiet(drop);
            // Entries are rebuilt when the count or the last entry's text differs from the form's
            // items.
            if (drop->count() != int(c.items.size())
                || (!c.items.empty() && drop->itemText(drop->count() - 1) != qs(c.items.back()))) {
                drop->clear();
                for (const std::string& i : c.items)
                    drop->addItem(qs(i));
            }
            drop->setCurrentIndex(c.selected);
            if (c.editable && drop->currentText() != qs(c.text))
                drop->setEditText(qs(c.text));
        }
        for (auto& [id, table] : tables) {
            DialogControl& c = *form.control(id);
            // Blocked so that selecting a row here does not call changed and run onChange again.
            const QSignalBlocker quiet(table.first->selectionModel());
            table.second->renew();
            if (c.selected >= 0 && c.selected < c.rowCount)
                table.first->selectRow(c.selected);
            else
                table.first->clearSelection();
            // topLine is a one-shot request: it is honoured only while the table is visible and
            // then reset to -1; a hidden table keeps it for a later refresh, such as the one
            // queued for when the dialog shows.
            if (c.topLine >= 0 && c.topLine < c.rowCount && table.first->isVisible()) {
                table.first->scrollTo(table.second->index(c.topLine, 0), QAbstractItemView::PositionAtCenter);
                c.topLine = -1;
            }
        }
        for (auto& [id, check] : checks) {
            const QSignalBlocker quiet(check);
            check->setChecked(form.control(id)->checked);
        }
        for (auto& [id, row] : radios)
            for (std::size_t i = 0; i < row.size(); ++i) {
                const QSignalBlocker quiet(row[i]);
                row[i]->setChecked(int(i) == form.control(id)->selected);
            }
        for (auto& [id, edit] : edits)
            if (edit->toPlainText() != qs(form.control(id)->text))
                edit->setPlainText(qs(form.control(id)->text));
        for (auto& [id, view] : views) {
            DialogControl& c = *form.control(id);
            if (view->toPlainText() != qs(c.text))
                view->setPlainText(qs(c.text));
            QTextCursor cursor = view->textCursor();
            // The anchor goes to the start and the position to the end, so the form's selection
            // shows, with byte offsets turned into UTF-16 ones.
            cursor.setPosition(widgetOffset(c.text, c.selectionStart));
            cursor.setPosition(widgetOffset(c.text, c.selectionEnd), QTextCursor::KeepAnchor);
            view->setTextCursor(cursor);
            // Like tables, the scroll request is kept until the view is visible and then cleared.
            if (c.topLine >= 0 && view->isVisible()) {
                view->verticalScrollBar()->setValue(c.topLine);
                c.topLine = -1;
            }
        }
        for (auto& [id, spin] : spins) {
            const QSignalBlocker quiet(spin);
            spin->setRange(form.control(id)->minimum, form.control(id)->maximum);
            spin->setValue(form.control(id)->value);
        }
        for (auto& [id, picture] : pictures)
            picture->setPixmap(QPixmap::fromImage(pictureImage(form.control(id)->picture)));
        // Each widget listed for a control follows that control's enabled flag.
        for (auto& [id, widget] : usable)
            widget->setEnabled(form.control(id)->enabled);
        // Signals are blocked so the programmatic tab change does not call changed.
        if (tabs && form.page >= 0 && form.page < tabs->count() && tabs->currentIndex() != form.page) {
            const QSignalBlocker quiet(tabs);
            tabs->setCurrentIndex(form.page);
        }
    };
    // A control used: the form decides whether the dialog ends.
    const auto press = [&](int id) {
        // readBack runs before the form's handler so it sees the widgets as they are. An end
        // records the control's id as the result; otherwise refresh shows what the handler
        // changed.
        inHandler = true;
        readBack();
        const bool ends = form.press(id);
        inHandler = false;
        if (ends) {
            finished = true;
            result = id;
            dialog.accept();
        } else {
            refresh();
        }
        return ends;
    };
    // A drop-down's choice, a spin box's number or the page shown changed.
    const auto changed = [&](int id) {
        // A signal raised while a handler runs, or while its own dialog is open, is dropped rather
        // than re-entering the form.
        if (inHandler)
            return;
        inHandler = true;
        readBack();
        if (form.events)
            form.events->onChange(form, id);
        inHandler = false;
        refresh();
    };

    // The current run of buttons and how many it holds; any other control clears it, so the next
    // button starts a new grid.
    QGridLayout* grid = nullptr;
    int inGrid = 0;
    // Where the controls go: a scrolling body, or the page of the last Page
    // control (pages scroll on their own).
    auto* scroll = new QScrollArea(&dialog);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget;
    QVBoxLayout* into = new QVBoxLayout(body);
    into->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(body);
    layout->addWidget(scroll, 1);
    for (DialogControl& c : form.controls) {
        const QString name = QString::number(c.id);
        if (c.kind != K::Button)
            grid = nullptr;
        switch (c.kind) {
        case K::Text:
            into->addWidget(new QLabel(qs(c.label), &dialog));
            break;
        case K::Field: {
            auto* row = new QHBoxLayout;
            row->addWidget(new QLabel(qs(c.label), &dialog));
            auto* field = new QLineEdit(qs(c.text), &dialog);
            field->setObjectName(name);
            field->setReadOnly(!c.editable);
            if (c.editable)
                usable.emplace_back(c.id, field);
            row->addWidget(field, 1);
            into->addLayout(row);
            fields[c.id] = field;
            break;
        }
        case K::List: {
            into->addWidget(new QLabel(qs(c.label), &dialog));
            auto* list = new QListWidget(&dialog);
            list->setObjectName(name);
            for (const std::string& i : c.items)
                list->addItem(qs(i));
            if (c.selected >= 0 && c.selected < list->count())
                list->setCurrentRow(c.selected);
            // With listChoiceEnds a click ends the dialog at once with the list's id as the
            // result, without calling form.press; readBack after exec still records the entry.
            if (form.listChoiceEnds)
                QObject::connect(list, &QListWidget::itemClicked, &dialog, [&dialog, &result, id = c.id] {
                    result = id;
                    dialog.accept();
                });
            into->addWidget(list, 1);
            lists[c.id] = list;
            break;
        }
        case K::DropDown: {
            auto* row = new QHBoxLayout;
            row->addWidget(new QLabel(qs(c.label), &dialog));
            auto* drop = new QComboBox(&dialog);
            drop->setObjectName(name);
            drop->setEditable(c.editable);
            if (c.editable)
                drop->setInsertPolicy(QComboBox::NoInsert);
            for (const std::string& i : c.items)
                drop->addItem(qs(i));
            drop->setCurrentIndex(c.selected);
            if (c.editable)
                drop->setEditText(qs(c.text));
            // activated fires on a user's choice, not on setCurrentIndex, and goes to onChange
            // rather than to press.
            QObject::connect(drop, &QComboBox::activated, &dialog, [&changed, id = c.id] { changed(id); });
            row->addWidget(drop, 1);
            into->addLayout(row);
            drops[c.id] = drop;
            usable.emplace_back(c.id, drop);
            break;
        }
        case K::Spin: {
            auto* row = new QHBoxLayout;
            auto* label = new QLabel(qs(c.label), &dialog);
            row->addWidget(label, 1);
            auto* spin = new QSpinBox(&dialog);
            spin->setObjectName(name);
            spin->setRange(c.minimum, c.maximum);
            spin->setValue(c.value);
            // valueChanged also fires on programmatic changes, which is why refresh blocks the
            // spin box's signals.
            QObject::connect(spin, &QSpinBox::valueChanged, &dialog, [&changed, id = c.id] { changed(id); });
            row->addWidget(spin);
            into->addLayout(row);
            spins[c.id] = spin;
            usable.emplace_back(c.id, spin);
            // The label is listed too, so it greys out with the spin box.
            usable.emplace_back(c.id, label);
            break;
        }
        case K::Table: {
            if (!c.label.empty())
                into->addWidget(new QLabel(qs(c.label), &dialog));
            auto* table = new QTableView(&dialog);
            table->setObjectName(name);
            // The model is parented to the table and deleted with it.
            auto* model = new CFormTableModel(form, c.id, table);
            table->setModel(model);
            table->setSelectionBehavior(QAbstractItemView::SelectRows);
            table->setSelectionMode(QAbstractItemView::SingleSelection);
            table->setEditTriggers(QAbstractItemView::NoEditTriggers);
            table->setWordWrap(false);
            table->verticalHeader()->hide();
            // Fixed row heights: the view never measures the rows it does not show.
            table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
            // Each row is the font height plus 4 pixels.
            table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 4);
            table->horizontalHeader()->setSectionsMovable(true);
            table->horizontalHeader()->setStretchLastSection(true);
            // Selecting a row goes to onChange, not press, so it never ends the dialog by itself.
            QObject::connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, &dialog,
                [&changed, id = c.id] { changed(id); });
            into->addWidget(table, 1);
            tables[c.id] = {table, model};
            usable.emplace_back(c.id, table);
            break;
        }
        case K::Picture: {
            auto* picture = new QLabel(&dialog);
            picture->setObjectName(name);
            picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            into->addWidget(picture);
            pictures[c.id] = picture;
            break;
        }
        case K::Page: {
            if (!tabs) {
                // The first Page replaces the scrolling body with a tab widget in the dialog's
                // layout; from here on controls go onto pages.
                scroll->hide();
                tabs = new QTabWidget(&dialog);
                layout->addWidget(tabs, 1);
            } else {
                // A stretch closes the previous page, pushing its controls to the top.
                into->addStretch(1);
            }
            auto* page = new QScrollArea;
            page->setObjectName(name);
            page->setWidgetResizable(true);
            page->setFrameShape(QFrame::NoFrame);
            page->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            auto* body = new QWidget;
            // into now points at this page's layout, so the following controls land on this page.
            into = new QVBoxLayout(body);
            page->setWidget(body);
            tabs->addTab(page, qs(c.label));
            pageIds.push_back(c.id);
            break;
        }
        case K::Button: {
            // Runs of buttons stand two to a row, as on the narrow screen.
            if (!grid) {
                grid = new QGridLayout;
                into->addLayout(grid);
                inGrid = 0;
            }
            const ToolButtonText text = splitToolButtonText(c.label);
            auto* b = new QPushButton(qs(text.label), &dialog);
            b->setObjectName(name);
            b->setToolTip(qs(text.toolTip));
            // Off, so a button does not become the dialog's default when it takes focus.
            b->setAutoDefault(false);
            QObject::connect(b, &QPushButton::clicked, &dialog, [&press, id = c.id] { press(id); });
            // Two per row: the fifth button of a run, inGrid 4, goes to row 2, column 0.
            grid->addWidget(b, inGrid / 2, inGrid % 2);
            ++inGrid;
            buttons[c.id] = b;
            usable.emplace_back(c.id, b);
            break;
        }
        case K::Check: {
            auto* check = new QCheckBox(qs(c.label), &dialog);
            check->setObjectName(name);
            check->setChecked(c.checked);
            // Toggling counts as a press, so a check box can end the dialog.
            QObject::connect(check, &QCheckBox::toggled, &dialog, [&press, id = c.id] { press(id); });
            into->addWidget(check);
            checks[c.id] = check;
            usable.emplace_back(c.id, check);
            break;
        }
        case K::Radio: {
            if (!c.label.empty())
                into->addWidget(new QLabel(qs(c.label), &dialog));
            // At most three a row, so that a long row fits the narrow screen.
            auto* row = new QGridLayout;
            auto* group = new QButtonGroup(&dialog);
            for (std::size_t i = 0; i < c.items.size(); ++i) {
                auto* radio = new QRadioButton(qs(c.items[i]), &dialog);
                // Each radio's id is the control's id plus its index: a control 40 with three
                // items gives 40, 41 and 42, and press receives that id.
                radio->setObjectName(QString::number(c.id + int(i)));
                radio->setChecked(int(i) == c.selected);
                group->addButton(radio);
                QObject::connect(radio, &QRadioButton::clicked, &dialog, [&press, id = c.id + int(i)] { press(id); });
                // Three per row: index 4 goes to row 1, column 1.
                row->addWidget(radio, int(i / 3), int(i % 3));
                radios[c.id].push_back(radio);
                usable.emplace_back(c.id, radio);
            }
            // The empty fourth column takes the spare width, so the radios pack to the left.
            row->setColumnStretch(3, 1);
            into->addLayout(row);
            break;
        }
        case K::Edit: {
            if (!c.label.empty())
                into->addWidget(new QLabel(qs(c.label), &dialog));
            auto* edit = new QPlainTextEdit(qs(c.text), &dialog);
            edit->setObjectName(name);
            // maxLength counts UTF-8 bytes. Longer text is chopped one UTF-16 unit at a time from
            // the end until it fits, then rewritten with signals blocked so the handler does not
            // run again.
            if (c.maxLength > 0)
                QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit, max = c.maxLength] {
                    const QString text = edit->toPlainText();
                    if (text.toUtf8().size() <= max)
                        return;
                    QString cut = text;
                    while (cut.toUtf8().size() > max)
                        cut.chop(1);
                    const QSignalBlocker quiet(edit);
                    edit->setPlainText(cut);
                    edit->moveCursor(QTextCursor::End);
                });
            into->addWidget(edit, 1);
            edits[c.id] = edit;
            usable.emplace_back(c.id, edit);
            break;
        }
        case K::TextView: {
            if (!c.label.empty())
                into->addWidget(new QLabel(qs(c.label), &dialog));
            auto* view = new QPlainTextEdit(&dialog);
            view->setObjectName(name);
            view->setReadOnly(true);
            view->setLineWrapMode(QPlainTextEdit::NoWrap);
            view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            // The selection stays visible when the focus is elsewhere.
            QPalette palette = view->palette();
            palette.setColor(
                QPalette::Inactive, QPalette::Highlight, palette.color(QPalette::Active, QPalette::Highlight));
            palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                palette.color(QPalette::Active, QPalette::HighlightedText));
            view->setPalette(palette);
            // Mouse events reach the viewport, not the edit itself, so the filter sits there. The
            // tapped character is passed to onTextTap as a byte offset, and the tap is dropped
            // while another handler runs or without events.
            view->viewport()->installEventFilter(new CTapFilter(view, [&, view, id = c.id](int at) {
                if (inHandler || !form.events)
                    return;
                inHandler = true;
                readBack();
                form.events->onTextTap(form, id, textOffset(view->toPlainText(), at));
                inHandler = false;
                refresh();
            }));
            into->addWidget(view, 1);
            views[c.id] = view;
            break;
        }
        }
    }
    if (tabs) {
        into->addStretch(1);
        // The form's page is clamped to the tabs; page 5 with three tabs shows tab 2.
        tabs->setCurrentIndex(std::clamp(form.page, 0, tabs->count() - 1));
        // A tab change reports the page's control id to changed.
        QObject::connect(tabs, &QTabWidget::currentChanged, &dialog, [&](int index) {
            if (index >= 0 && index < int(pageIds.size()))
                changed(pageIds[std::size_t(index)]);
        });
    }
    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    // Ok goes through press, so the form's handler may keep the dialog open.
    QObject::connect(&box, &QDialogButtonBox::accepted, &dialog, [&press] { press(FormOk); });
    // Cancel goes through reject and so through onReject.
    QObject::connect(&box, &QDialogButtonBox::rejected, &dialog, [&dialog] { dialog.reject(); });
    // A close is refused while a handler runs. Otherwise the form gets its cancel press unless it
    // has already ended the dialog, and the result becomes FormCancel.
    dialog.onReject = [&] {
        if (inHandler)
            return false;
        inHandler = true;
        readBack();
        if (!finished)
            form.press(FormCancel);
        inHandler = false;
        finished = true;
        result = FormCancel;
        return true;
    };
    layout->addWidget(&box);
    fitInto(dialog, m_parent);
    // The Help button and key appear only when the form or some page has an anchor.
    bool hasHelp = !form.helpAnchor.empty();
    for (const DialogControl& c : form.controls)
        hasHelp = hasHelp || (c.kind == K::Page && !c.helpAnchor.empty());
    if (hasHelp) {
        // The help of the page on display.
        const auto showHelp = [&] {
            // During a handler the form's state is being changed, so it is not overwritten from
            // the widgets.
            if (!inHandler)
                readBack();
            show(form.shownHelpAnchor());
        };
        auto* help = new QShortcut(QKeySequence::HelpContents, &dialog);
        QObject::connect(help, &QShortcut::activated, &dialog, showHelp);
        box.addButton(QDialogButtonBox::Help);
        QObject::connect(&box, &QDialogButtonBox::helpRequested, &dialog, showHelp);
    }
    // The timer is a local and is stopped right after exec(), so it never fires once the dialog is
    // gone.
    QTimer timer;
    if (form.events && form.timerMs > 0) {
        QObject::connect(&timer, &QTimer::timeout, &dialog, [&] {
            if (inHandler)
                return;
            inHandler = true;
            readBack();
            form.events->onTimer(form);
            inHandler = false;
            refresh();
        });
        timer.start(form.timerMs);
    }
    // The first refresh runs before the dialog shows; the queued one runs once it is laid out and
    // visible, when the one-shot scroll requests can apply.
    refresh();
    // Scrolling needs the laid-out view: once more when the dialog shows.
    QTimer::singleShot(0, &dialog, refresh);

    // Script answers, one after the other while the dialog stays open: the
    // entries chosen first, then the button (or list) it names.
    std::function<void()> applyNext;
    // The choices come first, each through form.choose, stopping as soon as the form ends the
    // dialog; then the answer's kind is acted on.
    const auto apply = [&](const DialogAnswer& a) {
        for (const auto& [id, text] : a.choices) {
            inHandler = true;
            readBack();
            const bool found = form.choose(id, text);
            inHandler = false;
            if (!found)
                std::fprintf(
                    stderr, "quillmarsh: %s: no entry \"%s\" in control %d\n", form.title.c_str(), text.c_str(), id);
            if (finished)
                return;
            refresh();
        }
        bool ended = true;
        switch (a.kind) {
        case DialogAnswer::Kind::Button:
            // Ok and Yes press FormOk; any other button closes the dialog as cancel.
            if (a.button == Answer::Ok || a.button == Answer::Yes)
                ended = press(FormOk);
            else
                dialog.reject();
            break;
        case DialogAnswer::Kind::Control:
            // A button's id is pressed. A list's id, under listChoiceEnds and with a current
            // entry, clicks that entry, which ends the dialog. Anything else closes it as cancel.
            if (buttons.count(a.control)) {
                ended = press(a.control);
            } else if (auto l = lists.find(a.control);
                       form.listChoiceEnds && l != lists.end() && l->second->currentItem()) {
                emit l->second->itemClicked(l->second->currentItem());
            } else {
                dialog.reject();
            }
            break;
        case DialogAnswer::Kind::Item:
            // The first entry with that text, searching lists in id order, is clicked; the return
            // skips rescheduling because the click ends the dialog.
            if (form.listChoiceEnds)
                for (auto& [id, list] : lists)
                    for (int i = 0; i < list->count(); ++i)
                        if (list->item(i)->text() == qs(a.item)) {
                            list->setCurrentRow(i);
                            emit list->itemClicked(list->item(i));
                            return;
                        }
            dialog.reject();
            break;
        // Taps have no meaning in a form dialog, so it closes as cancel.
        case DialogAnswer::Kind::Tap:
            dialog.reject();
            break;
        }
        // Only a press the form did not end schedules the next answer; every other path has closed
        // the dialog.
        if (!ended)
            QTimer::singleShot(0, &dialog, applyNext);
    };
    // With no more answers the dialog closes in unattended mode and otherwise waits for the user.
    applyNext = [&] {
        DialogAnswer next;
        if (takeAnswer(next))
            apply(next);
        else if (m_unattended)
            dialog.reject();
    };
    // The first answer is applied once exec() has the dialog up.
    if (haveAnswer)
        QTimer::singleShot(0, &dialog, [&] { apply(queued); });
    dialog.exec();
    timer.stop();
    // The dialog and its widgets still exist here, so the form ends up with their final state
    // however the dialog closed.
    readBack();
    return result;
}

bool CQtDialogs::canvasDialog(const CanvasDialog& info, ICanvasDialogContent& content)
{
    // Unattended with nothing queued, false is returned without a dialog.
    if (m_answers.empty() && m_unattended) {
        std::fprintf(stderr, "quillmarsh: %s (closed unanswered)\n", info.title.c_str());
        return false;
    }
    QDialog dialog(m_parent);
    dialog.setObjectName(qs(info.name));
    dialog.setWindowTitle(qs(info.title));
    bool ended = false;
    auto* layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The view is the client size times m_scale.
    auto* view = new CCanvasDialogView(dialog, content, info.clientSize, m_scale, ended);
    layout->addWidget(view);
    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    // Both buttons reject: only the content's pen-up can set ended, so Ok and Cancel both return
    // false.
    QObject::connect(&box, &QDialogButtonBox::accepted, &dialog, &QDialog::reject);
    QObject::connect(&box, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(&box);
    // The dialog's size is fixed to its contents: the scaled view plus the buttons.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    if (!info.helpAnchor.empty()) {
        auto* help = new QShortcut(QKeySequence::HelpContents, &dialog);
        // The anchor is copied into the lambda, so the shortcut does not depend on info.
        QObject::connect(help, &QShortcut::activated, &dialog, [this, anchor = info.helpAnchor] { show(anchor); });
    }
    // Placed on the handheld screen, whose top-left corner is m_origin in the main window.
    const QPoint origin = m_parent ? m_parent->mapToGlobal(QPoint(m_origin.x, m_origin.y)) : QPoint(0, 0);
    // The position is in client units, scaled; position (10, 20) at scale 2 lands 20 and 40 pixels
    // from the origin.
    dialog.move(origin + QPoint(info.position.x * m_scale, info.position.y * m_scale));
    // Queued answers are given one after another until one ends the dialog.
    std::function<void()> next = [&] {
        // Stops once the content has ended the dialog or the dialog is gone.
        if (ended || !dialog.isVisible())
            return;
        DialogAnswer a;
        if (!takeAnswer(a)) {
            if (m_unattended) {
                // Unattended with answers used up and no end: the dialog closes as false.
                std::fprintf(stderr, "quillmarsh: %s (closed without a choice)\n", info.title.c_str());
                dialog.reject();
            }
            return;
        }
        Point p;
        // A tap is given at its point; an item at the point the content reports for it; any other
        // answer, or an unknown item, closes the dialog.
        if (a.kind == DialogAnswer::Kind::Tap)
            view->penUpAt(a.at);
        else if (a.kind == DialogAnswer::Kind::Item && content.itemPoint(a.item, p))
            view->penUpAt(p);
        else {
            dialog.reject();
            return;
        }
        // Each answer gets its own pass of the event loop, so the view's handling and repaint
        // finish before the next.
        QTimer::singleShot(0, &dialog, next);
    };
    QTimer::singleShot(0, &dialog, next);
    dialog.exec();
    // True only when the content's pen-up handler accepted.
    return ended;
}

bool CQtDialogs::show(std::string_view anchor)
{
    std::error_code ec;
    // Without the help file no window is made and false is returned; the error code keeps exists()
    // from throwing.
    if (!std::filesystem::exists(m_helpFile, ec))
        return false;
    if (!m_help) {
        // Made once as a separate top-level window and reused by later calls.
        m_help = new QDialog(m_parent, Qt::Window);
        m_help->setWindowTitle(QStringLiteral("Quillmarsh Help"));
        auto* layout = new QVBoxLayout(m_help);
        layout->setContentsMargins(0, 0, 0, 0);
        m_browser = new QTextBrowser(m_help);
        m_browser->setOpenExternalLinks(true);
        layout->addWidget(m_browser);
        if (m_parent)
            m_help->resize(m_parent->size());
    }
    // The anchor is set both as the URL fragment and by scrolling, so the right place shows even
    // when the source is already loaded.
    QUrl url = QUrl::fromLocalFile(QString::fromStdString(m_helpFile.string()));
    url.setFragment(qs(anchor));
    m_browser->setSource(url);
    m_browser->scrollToAnchor(qs(anchor));
    // The anchor shown last is kept.
    m_anchor = anchor;
    // raise brings an already open help window to the front.
    m_help->show();
    m_help->raise();
    return true;
}

} // namespace qm
