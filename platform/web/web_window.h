// web_window.h -- the page as the game's window
#pragma once

struct Window;

Window *WebWindowBackend();  // keyboard, gamepads, focus and full screen of the page
Window *WebHeadlessWindow(); // the headless twin that lets the page breathe now and then
