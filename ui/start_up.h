// The program from start to end: start-up, the message loop and teardown.
#pragma once

#include "platform/api/resources.h"

// Runs Tarvo with the resources of the given module as its own (the
// program's resources, unless a test gives others).  0 after a normal end.
// A fatal start-up failure ends the process through the exit function with
// status 1; if that function returns, so does this one, with 1.
int runTarvo(const platform::ResourceModule& resources);

// How the process is ended after a fatal start-up failure: std::exit unless
// replaced (tests replace it to stay alive); nullptr puts std::exit back.
using ExitFunction = void (*)(int status);
void setExitFunction(ExitFunction exitFunction);
