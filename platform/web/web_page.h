// web_page.h -- what the browser backend asks of the page around the canvas (index.html)
#pragma once

#include <string>

std::string WebPageArguments(); // the address's query turned into the game's options
void WebPageShowError(const char *caption, const char *text); // the page's message panel
void WebPageGameEnded(int code); // the game's loop has returned and will not come back
// A file of the page's memory to the console, if there is one, each line after `prefix`.
void WebPagePrintLines(const char *path, const char *prefix);
void WebPageFramePresented();    // counts frames for the page (Module.framesPresented)
void WebYield();                 // lets the browser run its tasks, then comes back at once
void WebWaitFrame(double until); // comes back at the first animation frame at or past `until`

// Work for the time a paced frame leaves before its tick: `step` does a piece and says
// whether more is left. The program hands it the content read-ahead (no threads here).
void WebSetIdleWork(bool (*step)());
