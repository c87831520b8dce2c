// The Qt window and dialogs on Qt's offscreen platform: the pen's press,
// hold and release, owner-drawn tool buttons with their tool tips, the
// popup's check marks, and the dialogs the program draws or fills with
// controls, answered as a script would.
#include "platform/qt/QtDialogs.h"
#include "platform/qt/QtMainWindow.h"
#include "tests/common/QtApplication.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <cstdlib>
#include <memory>

using namespace qm;

namespace {

std::string text(Point p)
{
    return std::to_string(p.x) + "," + std::to_string(p.y);
}

class Handler final : public IWindowHandler {
public:
    std::vector<int> commands;
    std::vector<std::pair<int, bool>> drawn;
    std::vector<std::string> pen; // pointer events and holds, in order
    bool holdIsGesture = false;
    std::vector<Size> sizes;
    void onPaint(CCanvas& canvas, const Rect& dirty) override { canvas.fillRect(dirty, RgbBlack); }
    void onPointerDown(Point p) override { pen.push_back("down " + text(p)); }
    void onPointerMove(Point p) override { pen.push_back("move " + text(p)); }
    void onPointerUp(Point p) override { pen.push_back("up " + text(p)); }
    bool onHold(Point p) override
    {
        pen.push_back("hold " + text(p));
        return holdIsGesture;
    }
    void onCommand(int id) override { commands.push_back(id); }
    bool onKey(Key) override { return false; }
    void onSize(Size client) override { sizes.push_back(client); }
    void onActivate(bool) override { }
    void onHelp() override { }
    void onTimer(int) override { }
    void onCloseRequest() override { }
    void onDrawItem(int id, CCanvas& canvas, bool pressed) override
    {
        drawn.emplace_back(id, pressed);
        canvas.fillRect(canvas.bounds(), pressed ? RgbWhite : rgb(10, 20, 30));
    }
};

struct Window {
    Window()
        : window({240, 320}, 2, {}, {}, [](Size s) {
            return MenuBarLook{s.width > 320 ? 52 : 26, nullptr, 16};
        })
    {
        window.setHandler(&handler);
        window.show();
    }
    Handler handler;
    CQtMainWindow window;
};

TEST(QtWindow, ToolButtonsAreOwnerDrawnWithTheirToolTipAndNoLabel)
{
    Window w;
    w.window.createToolButton(396, Rect::fromSize(216, 192, 24, 20), "~~Start replay");
    QAbstractButton* b = w.window.toolButton(396);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->toolTip(), QStringLiteral("Start replay"));
    EXPECT_EQ(b->text(), QString());
    EXPECT_EQ(b->geometry(), QRect(432, 384, 48, 40)); // scaled by 2
    QApplication::processEvents();
    b->setDown(true);
    b->repaint();
    ASSERT_FALSE(w.handler.drawn.empty());
    EXPECT_EQ(w.handler.drawn.back(), (std::pair{396, true}));
    b->setDown(false);
    // The screen grab draws the button through the program, not pressed.
    const QImage shot = w.window.grabScreen();
    EXPECT_EQ(w.handler.drawn.back(), (std::pair{396, false}));
    EXPECT_EQ(shot.pixel(220, 200) & 0xFFFFFFu, 0x0A141Eu);
    b->click();
    EXPECT_EQ(w.handler.commands, std::vector<int>{396});
    EXPECT_EQ(w.window.toolButtons(), std::vector<int>{396});
    w.window.destroyToolButtons();
    EXPECT_EQ(w.window.toolButton(396), nullptr);
}

void spinFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// A press held 500 ms is offered as a hold; only a hold the handler takes
// as a gesture ends the press. A hold it declines (the board's squares) is
// a slow tap or drag whose moves and release still arrive.
TEST(QtWindow, APenHeldLongEndsThePressOnlyWhenTheHoldIsAGesture)
{
    const struct {
        const char* name;
        bool gesture;
        Point firstMove; // before the hold time
        std::vector<std::string> expected;
    } cases[] = {
        {"declined hold: a slow drag", false, {11, 10},
            {"down 10,10", "move 11,10", "hold 10,10", "move 40,30", "up 40,30"}},
        {"gesture: the press ends", true, {11, 10}, {"down 10,10", "move 11,10", "hold 10,10"}},
        {"moved beyond 4 pixels first: no hold", true, {13, 12},
            {"down 10,10", "move 13,12", "move 40,30", "up 40,30"}},
    };
    for (const auto& c : cases) {
        Window w;
        w.handler.holdIsGesture = c.gesture;
        w.window.sendPen(PenStep::Down, {10, 10});
        w.window.sendPen(PenStep::Move, c.firstMove);
        spinFor(CPenPress::HoldMs + 200);
        w.window.sendPen(PenStep::Move, {40, 30});
        w.window.sendPen(PenStep::Up, {40, 30});
        EXPECT_EQ(w.handler.pen, c.expected) << c.name;
    }
    // The right button is a hold at once.
    Window w;
    w.window.sendPen(PenStep::RightButton, {7, 8});
    EXPECT_EQ(w.handler.pen, std::vector<std::string>{"hold 7,8"});
}

// A window the desktop enlarges shows the screen whose picture at a whole
// factor is the largest, centred on white; the window's size never becomes
// a screen of its own.
TEST(QtWindow, AnEnlargedWindowShowsTheScreenThatFitsCentred)
{
    Window w;
    w.window.setScreens({{480, 640}, {240, 320}, {640, 480}, {320, 240}});
    w.window.resize(1280, 1000);
    QApplication::processEvents();
    EXPECT_EQ(w.window.screenSize(), (Size{640, 480}));
    EXPECT_EQ(w.window.scale(), 2);
    EXPECT_EQ(w.window.screenOrigin(), (Point{0, 20}));
    EXPECT_EQ(w.window.menuBarHeight(), 52);
    ASSERT_FALSE(w.handler.sizes.empty());
    EXPECT_EQ(w.handler.sizes.back(), (Size{640, 428}));
    const QImage shot = w.window.grabWindow();
    ASSERT_EQ(shot.size(), QSize(1280, 1000));
    EXPECT_EQ(shot.pixel(640, 10) & 0xFFFFFFu, 0xFFFFFFu); // the white margin above
    EXPECT_EQ(shot.pixel(640, 30) & 0xFFFFFFu, 0u); // the client area's first row
    EXPECT_EQ(shot.pixel(1279, 20 + 2 * 428 - 1) & 0xFFFFFFu, 0u); // ... and its bottom-right pixel
    EXPECT_EQ(shot.pixel(640, 990) & 0xFFFFFFu, 0xFFFFFFu); // the margin below the bar
    // Back to the size of a screen: that screen, unscaled, in the corner.
    w.window.resize(240, 320);
    QApplication::processEvents();
    EXPECT_EQ(w.window.screenSize(), (Size{240, 320}));
    EXPECT_EQ(w.window.scale(), 1);
    EXPECT_EQ(w.window.screenOrigin(), (Point{0, 0}));
    EXPECT_EQ(w.handler.sizes.back(), (Size{240, 294}));
}

TEST(QtWindow, ThePopupShowsItsCheckMarkAndSendsTheCommandChosen)
{
    Window w;
    Menu menu{"", "", {{"New game", 40006}, {"", 0}, {"Replay moves", 40010, true}}};
    w.window.showPopupMenu(menu, {10, 10});
    QMenu* popup = w.window.openPopup();
    ASSERT_NE(popup, nullptr);
    QAction* replay = nullptr;
    for (QAction* a : popup->actions())
        if (a->data().toInt() == 40010)
            replay = a;
    ASSERT_NE(replay, nullptr);
    EXPECT_TRUE(replay->isChecked());
    EXPECT_FALSE(popup->actions()[0]->isChecked());
    replay->trigger();
    EXPECT_EQ(w.handler.commands, std::vector<int>{40010});
    w.window.closePopup();
    QApplication::processEvents();
    EXPECT_EQ(w.window.openPopup(), nullptr);
    EXPECT_TRUE(w.window.lastPopup().items[2].checked);
}

class Content final : public ICanvasDialogContent {
public:
    std::vector<Point> penUps;
    QPoint dialogPos;
    QImage shown;
    void paint(CCanvas& dc) override { dc.fillRect({0, 0, 10, 10}, RgbBlack); }
    bool penUp(Point p) override
    {
        penUps.push_back(p);
        if (QWidget* d = QApplication::activeModalWidget()) {
            dialogPos = d->pos();
            shown = d->grab().toImage();
        }
        return p.x >= 20;
    }
    bool itemPoint(std::string_view item, Point& out) const override
    {
        if (item != "Knight")
            return false;
        out = {30, 15};
        return true;
    }
};

TEST(QtDialogs, ADialogTheProgramDrawsTakesPenUpsUntilOneEndsIt)
{
    Window w;
    w.window.move(100, 50);
    CQtDialogs dialogs(&w.window, "");
    dialogs.setScreen(2);
    const CanvasDialog info{"126", "Promotion", "Promotion", {43, 93}, {160, 100}};
    {
        Content c;
        dialogs.pushAnswer(DialogAnswer::ofTap(5, 7));
        dialogs.pushAnswer(DialogAnswer::ofItem("Knight"));
        EXPECT_TRUE(dialogs.canvasDialog(info, c));
        EXPECT_EQ(c.penUps, (std::vector<Point>{{5, 7}, {30, 15}}));
        EXPECT_EQ(c.dialogPos, w.window.mapToGlobal(QPoint(0, 0)) + QPoint(86, 186));
        // The content's 10 x 10 black corner, scaled by 2, on a white client area.
        ASSERT_GE(c.shown.width(), 320);
        EXPECT_EQ(c.shown.pixel(19, 19) & 0xFFFFFFu, 0u);
        EXPECT_EQ(c.shown.pixel(21, 21) & 0xFFFFFFu, 0xFFFFFFu);
    }
    {
        Content c;
        dialogs.pushAnswer(DialogAnswer::ofTap(1, 1));
        dialogs.pushAnswer(DialogAnswer::of(Answer::Cancel));
        EXPECT_FALSE(dialogs.canvasDialog(info, c));
        EXPECT_EQ(c.penUps.size(), 1u);
    }
    {
        // Unattended with nothing queued: closed at once without a choice.
        Content c;
        dialogs.setUnattended(true);
        EXPECT_FALSE(dialogs.canvasDialog(info, c));
        EXPECT_TRUE(c.penUps.empty());
    }
}

FormDialog lineForm()
{
    using K = DialogControl::Kind;
    FormDialog f;
    f.name = "111";
    f.title = "Add line";
    f.controls = {{K::List, 1012, "Lines:", "", {"1.e4", "1.d4"}, -1}, {K::Field, 1013, "New move:", "1.c4", {}, -1},
        {K::Button, 1014, "Add main line", "", {}, -1},
        {K::DropDown, 1028, "Change default to", "", {"Ask", "Add line"}, 0},
        {K::Button, 1009, "Don't add move", "", {}, -1}};
    return f;
}

TEST(QtDialogs, AFormIsAnsweredByItsButtonsAndChoices)
{
    Window w;
    CQtDialogs dialogs(&w.window, "");
    {
        FormDialog f = lineForm();
        DialogAnswer a = DialogAnswer::ofControl(1014);
        a.choices = {{1028, "Add line"}, {1012, "1.d4"}};
        dialogs.pushAnswer(a);
        EXPECT_EQ(dialogs.formDialog(f), 1014);
        EXPECT_EQ(f.control(1028)->selected, 1);
        EXPECT_EQ(f.control(1012)->selected, 1);
    }
    {
        FormDialog f = lineForm();
        dialogs.pushAnswer(DialogAnswer::of(Answer::Ok));
        EXPECT_EQ(dialogs.formDialog(f), FormOk);
        EXPECT_EQ(f.control(1028)->selected, 0);
        EXPECT_EQ(f.control(1012)->selected, -1); // no line chosen
        dialogs.pushAnswer(DialogAnswer::ofControl(4242)); // no such button: closed as Cancel
        EXPECT_EQ(dialogs.formDialog(f), FormCancel);
    }
    {
        FormDialog f = lineForm();
        f.listChoiceEnds = true;
        dialogs.pushAnswer(DialogAnswer::ofItem("1.d4"));
        EXPECT_EQ(dialogs.formDialog(f), 1012);
        EXPECT_EQ(f.control(1012)->selected, 1);
        // The list's id with an entry chosen ends it too.
        DialogAnswer pick = DialogAnswer::ofControl(1012);
        pick.choices = {{1012, "1.e4"}};
        dialogs.pushAnswer(pick);
        EXPECT_EQ(dialogs.formDialog(f), 1012);
        EXPECT_EQ(f.control(1012)->selected, 0);
    }
    {
        FormDialog f = lineForm();
        dialogs.setUnattended(true);
        EXPECT_EQ(dialogs.formDialog(f), FormCancel);
    }
}

// A table of a million rows asks only for the cells it shows; typed texts
// of editable fields and drop-downs come back in the form.
TEST(QtDialogs, ATableAsksOnlyForTheRowsItShowsAndTypedTextsComeBack)
{
    class Rows final : public IFormEvents {
    public:
        int asked = 0;
        int changes = 0;
        bool onControl(FormDialog&, int id) override { return id == FormOk || id == FormCancel; }
        void onChange(FormDialog&, int id) override { changes += id == 200; }
        std::string cellText(const FormDialog&, int, int row, int column) override
        {
            ++asked;
            return column == 0 ? std::to_string(row + 1) : "Player " + std::to_string(row % 7);
        }
    } rows;
    using K = DialogControl::Kind;
    FormDialog f;
    f.name = "190";
    f.title = "Games";
    f.events = &rows;
    DialogControl table = DialogControl::of(K::Table, 200, "");
    table.items = {"No.", "White"};
    table.rowCount = 1000000;
    table.topLine = 999990;
    f.controls
        = {table, DialogControl::of(K::Field, 331, "Year:", true), DialogControl::of(K::DropDown, 301, "White:", true)};
    f.control(301)->offer({"Anand", "Carlsen"}, "");

    Window w;
    CQtDialogs dialogs(&w.window, "");
    DialogAnswer a = DialogAnswer::of(Answer::Ok);
    a.choices = {{200, "12"}, {331, "1992"}, {301, "Carl"}};
    dialogs.pushAnswer(a);
    EXPECT_EQ(dialogs.formDialog(f), FormOk);
    EXPECT_EQ(f.control(200)->selected, 11);
    EXPECT_GE(rows.changes, 1);
    EXPECT_EQ(f.control(331)->text, "1992");
    EXPECT_EQ(f.control(301)->text, "Carl");
    EXPECT_EQ(f.control(301)->selected, -1);
    EXPECT_GT(rows.asked, 0);
    EXPECT_LT(rows.asked, 10000);
}

} // namespace
