// printable.h -- text from outside the game made safe to show on a terminal or in a box
#pragma once

#include <string>

// The text with every byte a terminal would act on written out as \xNN: the control
// characters (below 0x20, and 0x7f), the C1 controls U+0080..U+009F, and bytes that are
// no UTF-8. Letters of any script pass as they are. For whatever a file, the command
// line or the environment gave, wherever a message shows it.
std::string Printable(const std::string &text);
