// Up, Down, Tab and Shift+Tab in the command field: the command history and
// completion, beside the field's own editing keys.
#pragma once

#include "platform/api/pm_win.h"

// A key the command field passed on to the main window.  True when it was
// one of the four keys and the field has the keyboard focus: the key has
// been acted on (or has beeped).
bool recallOrCompleteCommand(MPARAM mp1, MPARAM mp2);

// Enter was pressed in the field: the command went to the session manager,
// and when it started (started true) it enters the history.  Stepping
// through the history starts afresh either way.
void noteTypedCommandStart(const char* command, bool started);

// The field's text changed (EN_CHANGE): the first time, the history gets
// ready for the start that is likely to follow.
void noteCommandFieldEdited();
