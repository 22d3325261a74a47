// The core's imports: what web/core.cpp declares with EM_JS and EM_ASYNC_JS, on Module.frontend. Drawing is the
// canvas backend's; the asynchronous ones (a blocking sound, the names dialog) return promises the core awaits.
import { backend, releaseHeld } from './canvas.js';
import { sounds } from './sounds.js';
import { roundTimer } from './events.js';
import { namesDialog } from './dialogs.js';

let shownTitle = null;

export const frontend = {
  // void jsFillRects(const int32_t* rects, int32_t count, uint32_t rgb);
  // double jsMeasureText(const char* face, int32_t height, const char16_t* text, int32_t length);
  // int32_t jsFontAscent(const char* face, int32_t height);
  // int32_t jsDefaultFontHeight(const char* face);
  // void jsDrawText(const char* face, int32_t height, const char16_t* text, int32_t length, int32_t x, int32_t y,
  //                 uint32_t rgb, const int32_t* clip);
  // void jsFlush();
  ...backend,
  // void jsSetTitle(const char16_t* text, int32_t length);
  // The game sets its title at every move; the browser passes each change on to its window.
  setTitle(text) {
    if (text === shownTitle) return;
    document.title = text;
    shownTitle = text;
  },
  // void jsPlayAsync(int32_t id);
  playAsync(id) {
    sounds.play(id);
  },
  // void jsPlaySync(int32_t id), asynchronous: settles as the sound lets the game go on.
  playSync(id) {
    releaseHeld();
    return sounds.playAndWait(id);
  },
  // int32_t jsStartTimer();
  startTimer() {
    roundTimer.start();
    return true;
  },
  // void jsStopTimer();
  stopTimer() {
    roundTimer.stop();
  },
  // char* jsNamesDialog(const char* nameA, const char* nameB, int32_t clientWidth, int32_t clientHeight),
  // asynchronous: the two names, or null for Cancel.
  namesDialog(nameA, nameB, clientWidth, clientHeight) {
    releaseHeld();
    return namesDialog.run(nameA, nameB, clientWidth, clientHeight);
  },
};

