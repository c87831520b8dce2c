// "Levels..." in the Qt dialogs on Qt's offscreen platform: tabs, spin boxes
// and drop-downs used as the user uses them, the third period switched off
// and on, the help of the page on display, and the sheet's answer.
#include "app/levels/LevelsDialog.h"
#include "platform/qt/QtDialogs.h"
#include "tests/common/QtApplication.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

using namespace qm;

namespace {

namespace Id = LevelsDialogId;

// Runs the steps once each inside the modal sheet, then nothing.
std::unique_ptr<QTimer> whileOpen(std::vector<std::function<void(QWidget&)>> steps)
{
    // The timer fires every 30 ms for as long as the caller keeps the returned pointer alive. The
    // step counter sits in a shared_ptr so that the copied, non-mutable lambda can advance it.
    auto timer = std::make_unique<QTimer>();
    auto next = std::make_shared<std::size_t>(0);
    QObject::connect(timer.get(), &QTimer::timeout, [t = timer.get(), steps, next] {
        QWidget* modal = QApplication::activeModalWidget();
        // Ticks before the sheet opens, or after the last step, do nothing. Running one step per
        // tick lets the dialog handle its events between steps.
        if (!modal || *next >= steps.size())
            return;
        steps[(*next)++](*modal);
        if (*next >= steps.size())
            t->stop();
    });
    timer->start(30);
    return timer;
}

QSpinBox& spin(QWidget& d, int id)
{
    // Controls are found by object name, which is the decimal form of the dialog id.
    auto* s = d.findChild<QSpinBox*>(QString::number(id));
    EXPECT_TRUE(s) << id;
    return *s;
}

TEST(LevelsQt, PagesSpinBoxesAndPredefinedEntries)
{
    const auto help = std::filesystem::temp_directory_path() / "qm-levels-help.htm";
    // The help file holds the Blitz and Tournament anchors, so the Help button has a page to open
    // on either tab.
    std::ofstream(help) << "<html><body><a name=\"LevelBlitz\"></a><a name=\"LevelTournament\"></a></body></html>";
    QWidget parent;
    parent.resize(480, 640);
    CQtDialogs dialogs(&parent, help);
    CLevel level;
    level.setTournament(40, 7200, 40, 3600, 20, 900);
    // setBlitz makes Blitz the mode while the tournament periods stay, so the sheet opens on tab 1
    // with the periods filled in.
    level.setBlitz(300, 0); // opens on Blitz
    CLevelsSheet sheet(level);

    int firstTab = -1;
    std::string helpOnBlitz, helpOnTournament;
    int blitzMinutes = 0, moves3Off = -1, moves3On = -1;
    bool moves3Enabled = true, moves3Reenabled = false;
    const auto steps = whileOpen({
        [&](QWidget& d) {
            auto* tabs = d.findChild<QTabWidget*>();
            ASSERT_TRUE(tabs);
            firstTab = tabs->currentIndex();
            auto* drop = d.findChild<QComboBox*>(QString::number(Id::BlitzPredefined));
            ASSERT_TRUE(drop);
            drop->setCurrentIndex(2); // "15min/game", as the user picks it
            // setCurrentIndex alone does not emit activated. Emitting it mimics the user's pick,
            // which fills the minutes box with 15.
            emit drop->activated(2);
            blitzMinutes = spin(d, Id::BlitzMinutes).value();
            d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Help)->click();
            helpOnBlitz = dialogs.helpAnchor();
        },
        [&](QWidget& d) {
            // Switching to tab 0 makes Help follow the page on display.
            d.findChild<QTabWidget*>()->setCurrentIndex(0);
            d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Help)->click();
            helpOnTournament = dialogs.helpAnchor();
            // Each setValue emits valueChanged. At 0 the third period is disabled and zeroed; at
            // 25 it is enabled again and refilled with 20 from the level.
            spin(d, Id::Moves2).setValue(0);
            moves3Enabled = spin(d, Id::Moves3).isEnabled();
            moves3Off = spin(d, Id::Moves3).value();
            spin(d, Id::Moves2).setValue(25);
            moves3Reenabled = spin(d, Id::Moves3).isEnabled();
            moves3On = spin(d, Id::Moves3).value();
            spin(d, Id::Minutes1).setValue(90);
        },
        [&](QWidget& d) { d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click(); },
    });
    // formDialog blocks until OK is clicked. The steps run from the timer inside its event loop.
    EXPECT_EQ(dialogs.formDialog(sheet.form()), FormOk);
    if (dialogs.helpWindow())
        dialogs.helpWindow()->close();
    std::filesystem::remove(help);

    EXPECT_EQ(firstTab, 1);
    EXPECT_EQ(blitzMinutes, 15);
    EXPECT_EQ(helpOnBlitz, "LevelBlitz");
    EXPECT_EQ(helpOnTournament, "LevelTournament");
    EXPECT_FALSE(moves3Enabled);
    EXPECT_EQ(moves3Off, 0);
    EXPECT_TRUE(moves3Reenabled);
    EXPECT_EQ(moves3On, 20);
    const CLevel confirmed = sheet.confirmedLevel();
    EXPECT_EQ(confirmed.mode(), LevelMode::Tournament); // the page on display
    // The Blitz page was shown, so its 15 minutes are stored as 900 s even though Tournament
    // becomes the mode. The 90 minutes give period 0 its 5400 s, and period 1 keeps its 3600 s
    // with 25 moves.
    EXPECT_EQ(confirmed.blitzSeconds(), 900);
    EXPECT_EQ(confirmed.period(0), (LevelPeriod{40, 5400}));
    EXPECT_EQ(confirmed.period(1), (LevelPeriod{25, 3600}));
    EXPECT_EQ(confirmed.period(2), (LevelPeriod{20, 900}));
}

TEST(LevelsQt, AScriptPicksAPageSetsASpinBoxAndConfirms)
{
    QWidget parent;
    // A queued answer makes the Qt dialogs apply the choices without any widget being driven. The
    // plies typed after "Advanced" override what that entry filled in.
    CQtDialogs dialogs(&parent, "missing-help.htm");
    CLevelsSheet sheet{CLevel()};
    DialogAnswer a = DialogAnswer::of(Answer::Ok);
    a.choices = {{Id::FixedPage, "Fixed"}, {Id::FixedPredefined, "Advanced"}, {Id::FixedPlies, "9"}};
    dialogs.pushAnswer(a);
    EXPECT_EQ(dialogs.formDialog(sheet.form()), FormOk);
    EXPECT_EQ(sheet.form().page, 2);
    EXPECT_EQ(levelText(sheet.confirmedLevel()), "Level 9 plies");
}

} // namespace
