// The state each module keeps for the process goes back to how a run begins
// when the tests ask for another run: the resets live beside that state, and
// none of them may be missing.
#include "platform/api/run_state.h"

#include <gtest/gtest.h>

#include "files/settings.h"
#include "launch/command_completion.h"
#include "launch/command_history.h"
#include "launch/quick_pick.h"
#include "ui/app_state.h"

TEST(RunStateTest, EveryModulesStateGoesBackToHowARunBegins) {
  appState.editIndex = 3;
  appState.menuNeedsRefresh = 0;
  settings = Settings{1, 5, 1};
  quickPickTable.entries[0].appType = 2;
  commandHistory.commands = {"xterm"};
  commandHistory.loaded = true;
  programNameIndex.names = {"xterm"};
  commandCompletion.steps = {"xterm"};

  platform::resetRunState();

  EXPECT_EQ(appState.editIndex, 0);
  EXPECT_EQ(appState.menuNeedsRefresh, 1);
  EXPECT_EQ(settings.sessionOption, 0);
  EXPECT_EQ(settings.floatInterval, 0);
  EXPECT_EQ(quickPickTable.entries[0].appType, 0);
  EXPECT_TRUE(commandHistory.commands.empty());
  EXPECT_FALSE(commandHistory.loaded);
  EXPECT_TRUE(programNameIndex.names.empty());
  EXPECT_TRUE(commandCompletion.steps.empty());
}
