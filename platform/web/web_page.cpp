// web_page.cpp -- the calls between the game and its page: the address's options,
// messages, and the waits that hand the browser its turn
#include "platform/web/web_page.h"

#include <emscripten.h>

// clang-format off
EM_JS(void, WebQuery, (char *buf, int size), {
    stringToUTF8(location.search, buf, size);
});

EM_JS(void, WebShowErrorJs, (const char *caption, const char *text), {
    var c = UTF8ToString(caption), t = UTF8ToString(text);
    console.error(c + ": " + t);
    if (Module.showMessage)
        Module.showMessage(c, t);
});

EM_JS(void, WebPrintLinesJs, (const char *path, const char *prefix), {
    var text, p = UTF8ToString(prefix);
    try {
        text = FS.readFile(UTF8ToString(path), {encoding: "utf8"});
    } catch (e) {
        return;
    }
    var lines = text.split("\n");
    if (lines.length && lines[lines.length - 1] === "")
        lines.pop();
    lines.forEach(function(line) { console.log(p + line); });
});

// The page's tests and figures read these: how many frames were shown, when the first
// one was (on the page's clock, from the start of its loading), the longest time between
// two, and how many came half a frame or more late (the first 200 of them in lateList,
// as [frame, milliseconds since the frame before]).
EM_JS(void, WebFramePresentedJs, (), {
    var now = performance.now();
    Module.framesPresented = (Module.framesPresented || 0) + 1;
    if (Module.framesPresented == 1) {
        Module.firstFrameTime = now;
        Module.longestGap = 0;
        Module.lateFrames = 0;
        Module.lateList = [];
    } else {
        var gap = now - Module.lastPresent;
        Module.longestGap = Math.max(Module.longestGap, gap);
        if (gap > 1.5 * 1000 / 60) {
            Module.lateFrames++;
            if (Module.lateList.length < 200)
                Module.lateList.push([ Module.framesPresented, Math.round(gap) ]);
        }
    }
    Module.lastPresent = now;
});

EM_JS(void, WebEndedJs, (int code), {
    if (Module.gameEnded)
        Module.gameEnded(code);
});

// A message to the page's own window comes back sooner than a timer, which browsers
// hold to 4 ms or more once timers nest.
EM_JS(void, WebYieldJs, (), {
    Asyncify.handleSleep(function(wakeUp) {
        if (!Module.yieldChannel) {
            Module.yieldChannel = new MessageChannel();
            Module.yieldChannel.port1.onmessage = function() {
                var w = Module.yieldWake;
                Module.yieldWake = null;
                if (w)
                    w();
            };
        }
        Module.yieldWake = wakeUp;
        Module.yieldChannel.port2.postMessage(0);
    });
});

EM_JS(void, WebWaitFrameJs, (double until), {
    Asyncify.handleSleep(function(wakeUp) {
        function frame(now) {
            if (performance.now() >= until)
                wakeUp();
            else
                requestAnimationFrame(frame);
        }
        requestAnimationFrame(frame);
    });
});
// clang-format on

std::string WebPageArguments()
{
    static char query[4096]; // longer addresses are cut, and then fail to parse
    WebQuery(query, sizeof query);
    return query;
}

void WebPageShowError(const char *caption, const char *text)
{
    WebShowErrorJs(caption, text);
}

void WebPageGameEnded(int code)
{
    WebEndedJs(code);
}

void WebPagePrintLines(const char *path, const char *prefix)
{
    WebPrintLinesJs(path, prefix);
}

void WebPageFramePresented()
{
    WebFramePresentedJs();
}

void WebYield()
{
    WebYieldJs();
}

void WebWaitFrame(double until)
{
    WebWaitFrameJs(until);
}
