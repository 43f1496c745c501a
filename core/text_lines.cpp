// text_lines.cpp -- the game's small text files line by line
#include "core/text_lines.h"

// Cuts text into lines by moving the caller's offset, and lines into words by scanning each run of
// non-blanks; nothing is kept between calls.
bool NextLine(const char *text, size_t size, size_t *pos, std::string *line)
{
    if (*pos >= size)
        return false;
    size_t end = *pos;
    while (end < size && text[end] != '\n')
        end++;
    // When the last line has no '\n', end equals size and *pos becomes size + 1, which the test at
    // the top also takes as used up.
    line->assign(text + *pos, end - *pos);
    *pos = end + 1;
    return true;
}

static bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

void SplitWords(const std::string &line, std::vector<std::string> *words)
{
    words->clear();
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsSpace(line[i]))
            i++;
        size_t j = i;
        while (j < line.size() && !IsSpace(line[j]))
            j++;
        if (j > i)
            words->push_back(line.substr(i, j - i));
        i = j;
    }
}
