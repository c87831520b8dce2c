// "Moves" and "Comment move" in the Qt dialogs on Qt's offscreen platform:
// a pen tap in the text picks the move under it, the selection the user
// drags grows to the move it ends in, check and radio buttons act at once.
#include "app/settings/RegistrySettings.h"
#include "platform/qt/QtDialogs.h"
#include "tests/common/QtApplication.h"
#include "tests/common/TempDir.h"
#include "tests/gamemoves/GameMovesFixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <cstdlib>
#include <functional>
#include <memory>

using namespace qm;
using namespace qm::test;

namespace {

// Runs `steps` one after the other inside the modal dialogs as they open:
// a step runs again (every 30 ms, at most 300 times) until it returns true.
using Step = std::function<bool(QWidget&)>;
std::unique_ptr<QTimer> whileOpen(std::vector<Step> steps)
{
    auto shared = std::make_shared<std::vector<Step>>(std::move(steps));
    auto index = std::make_shared<std::size_t>(0);
    auto tries = std::make_shared<int>(0);
    auto timer = std::make_unique<QTimer>();
    QObject::connect(timer.get(), &QTimer::timeout, [timer = timer.get(), shared, index, tries] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        if (*index >= shared->size()) {
            timer->stop();
            return;
        }
        if ((*shared)[*index](*modal) || ++*tries >= 300) {
            ++*index;
            *tries = 0;
        }
    });
    timer->start(30);
    return timer;
}

void tapAt(QPlainTextEdit& view, int position)
{
    QTextCursor cursor = view.textCursor();
    cursor.setPosition(position + 1);
    const QPoint at = view.cursorRect(cursor).center() - QPoint(2, 0);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, at, view.viewport()->mapToGlobal(at), Qt::LeftButton,
            type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &event);
    }
}

// The selected text, a line break in it as a blank.
QString selected(QPlainTextEdit& view)
{
    return view.textCursor().selectedText().replace(QChar(0x2029), ' ');
}

class GameMovesQt : public ::testing::Test {
protected:
    void SetUp() override
    {
        parent.resize(480, 640);
        host = std::make_unique<CHost>(dialogs, readGame(Sicilian));
        moves = std::make_unique<CGameMovesDialogs>(dialogs, settings, *host, commands);
    }
    CTempDir dir{"qm-moves-qt"};
    CRegistrySettings settings{dir.path(), "software\\Test"};
    QWidget parent;
    CQtDialogs dialogs{&parent, "missing-help.htm"};
    CCommandTable commands;
    std::unique_ptr<CHost> host;
    std::unique_ptr<CGameMovesDialogs> moves;
};

} // namespace

TEST_F(GameMovesQt, TapDragAndTheChecksInTheMovesText)
{
    host->current = find(*host->game(), {"e4", "c5", "Nf3"});
    QString afterTap, afterDrag, withLines, commentField;
    const auto steps = whileOpen({
        [&](QWidget& d) {
            auto* view = d.findChild<QPlainTextEdit*>("370");
            if (!view)
                return false;
            EXPECT_EQ(selected(*view), "2. Nf3");
            tapAt(*view, int(view->toPlainText().indexOf("Nxd4")));
            afterTap = selected(*view);
            // A selection dragged over part of a move grows to the whole move.
            QTextCursor cursor = view->textCursor();
            const int nf6 = int(view->toPlainText().indexOf("Nf6"));
            cursor.setPosition(nf6 - 3);
            cursor.setPosition(nf6 + 1, QTextCursor::KeepAnchor);
            view->setTextCursor(cursor);
            return true;
        },
        [&](QWidget& d) {
            // The dialog's timer has to see the new selection first.
            afterDrag = selected(*d.findChild<QPlainTextEdit*>("370"));
            return afterDrag == "Nf6";
        },
        [&](QWidget& d) {
            d.findChild<QCheckBox*>("372")->click(); // "Lines"
            withLines = d.findChild<QPlainTextEdit*>("370")->toPlainText();
            return true;
        },
        [&](QWidget& d) {
            auto* view = d.findChild<QPlainTextEdit*>("370");
            tapAt(*view, int(view->toPlainText().indexOf("g3")));
            EXPECT_EQ(selected(*view), "3. g3");
            // Comment the selected move: "Comment move" opens over "Moves"
            // (clicked from the event loop, where the steps' timer can go on).
            QTimer::singleShot(0, d.findChild<QPushButton*>("375"), &QPushButton::click);
            return true;
        },
        [&](QWidget& d) {
            if (d.windowTitle() != "Comment move")
                return false;
            d.findChild<QPlainTextEdit*>("452")->setPlainText("fianchetto");
            d.findChild<QRadioButton*>("458")->click(); // "!?"
            commentField = d.findChild<QLineEdit*>("451")->text();
            d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
            return true;
        },
        [&](QWidget& d) {
            if (d.windowTitle() != "Moves")
                return false;
            static_cast<QDialog&>(d).reject();
            return true;
        },
    });
    moves->showGameMoves();
    EXPECT_EQ(afterTap, "4. Nxd4");
    EXPECT_EQ(afterDrag, "Nf6");
    EXPECT_NE(withLines.indexOf("(2. Nc3"), -1);
    CGameNode* g3 = find(*host->game(), {"e4", "c5", "Nc3", "Nc6", "g3"});
    ASSERT_TRUE(g3);
    EXPECT_EQ(host->current, g3); // the comment button went there
    EXPECT_EQ(g3->nag, 5);
    EXPECT_EQ(g3->comment, "fianchetto");
    EXPECT_EQ(commentField, "3.g3!?");
    std::int32_t lines = 0;
    EXPECT_TRUE(settings.getInt("IDC_CBGAMEVARIATIONS", lines));
    EXPECT_EQ(lines, 1);
}
