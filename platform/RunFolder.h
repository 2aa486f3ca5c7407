#pragma once
#include <string>

// Makes the folder that holds the game's binary the working folder, whatever folder the game was
// started from (a desktop icon, a file manager, a terminal elsewhere), and gives that folder; ""
// when the system cannot tell where the binary lies or that folder cannot be entered (the working
// folder then stays as it was).
std::string enterRunFolder();

// Whether `folder` holds the game's own files (data/ and missions/).
bool holdsGameFiles(const std::string& folder);
