#pragma once

// A stop from outside (SIGTERM from a logout or a shutdown, SIGINT from Ctrl+C in a terminal,
// SIGHUP from a closed terminal) ends the game as a closed window does: the handlers only note
// the request, and the frame loops end at their next turn, so the settings and a won race are
// saved and the device is dropped normally (which gives the desktop its screen mode back).
// A signal the game was started to ignore (under nohup, as a background job) stays ignored.
void installQuitSignalHandlers();

// True once one of those signals has arrived.
bool quitSignalled();
