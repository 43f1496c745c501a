// text_lines.h -- the game's small text files line by line: demos, the letters' metrics,
// the settings
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The line that starts at *pos, without its '\n', and *pos moved past it; false once
// the text is used up (a last '\n' ends the last line, it starts no empty one).
bool NextLine(const char *text, size_t size, size_t *pos, std::string *line);
// The line's words, split at spaces, tabs and '\r'.
void SplitWords(const std::string &line, std::vector<std::string> *words);
