// The sounds: fetched together, decoded by the browser, started by the core; blocking ones paced on the sound
// card's clock.
import { app, delay } from './shared.js';
import { SoundClock, runStart, startAfterFrame, goOnAt } from './rhythm.js';

// How long a blocking sound waits for the frame before it to be shown: a hidden tab draws no frames.
const kFrameShownTimeoutMs = 200;
// A sound whose context stalls still ends, this long after its length.
const kSoundEndGraceMs = 500;

// The next frame, or a moment when none comes (a hidden tab draws no frames).
const nextFrame = () => Promise.race([new Promise((resolve) => requestAnimationFrame(() => resolve())),
  delay(kFrameShownTimeoutMs)]);

// One clock per context: a new context starts its own.
let clock = { context: null, reading: null };
function soundNow(context) {
  if (clock.context !== context) clock = { context, reading: new SoundClock() };
  return clock.reading.now(context.currentTime, performance.now());
}

// Settles, from a task of its own, once the sound clock reaches a time (or the clock stalls).
function untilClock(context, time, guardMs) {
  return new Promise((resolve) => {
    const giveUp = performance.now() + guardMs;
    const check = () => {
      const left = time - soundNow(context);
      if (left <= 0 || context.state !== 'running' || performance.now() >= giveUp) resolve();
      else setTimeout(check, Math.max(1, left * 1000));
    };
    setTimeout(check, Math.max(0, (time - soundNow(context)) * 1000));
  });
}

export const sounds = {
  context: null,
  resuming: null,
  buffers: new Map(),
  current: null,
  // Where the last blocking sound ends on the sound clock: the next one starts there.
  runEnd: 0,
  // Fetches the sounds together; the platform decodes them. A missing or damaged one stays silent.
  async load(files) {
    const Offline = window.OfflineAudioContext || window.webkitOfflineAudioContext;
    await Promise.all(files.map(async ({ id, url }) => {
      try {
        const response = await fetch(url);
        if (!response.ok) throw new Error(`${url}: ${response.status}`);
        const image = await response.arrayBuffer();
        if (!Offline) return;
        const buffer = await new Offline(1, 1, 44100).decodeAudioData(image);
        if (buffer.length > 0) this.buffers.set(id, buffer); else console.warn(`retrax: ${url} is empty`);
      } catch (error) {
        console.warn(`retrax: ${url} is not a sound it can play:`, error);
      }
    }));
  },
  // Browsers let a page make sound only after the player acts on it, and count a touch only as it ends:
  // called from key presses and from pointer presses and releases.
  unlock() {
    if (app.ended) return;
    try {
      if (!this.context) {
        const Context = window.AudioContext || window.webkitAudioContext;
        if (!Context) return;
        this.context = new Context();
      }
      const context = this.context;
      if (context.state !== 'suspended') return;
      context.resume().catch(() => {});
      if (this.resuming) return;
      // A sound may wait this long for the context to start, once per key or touch, not per sound.
      const started = new Promise((resolve) => {
        const onChange = () => {
          if (context.state === 'suspended') return;
          context.removeEventListener('statechange', onChange);
          resolve();
        };
        context.addEventListener('statechange', onChange);
      });
      this.resuming = Promise.race([started, delay(300)]).then(() => { this.resuming = null; });
    } catch (error) {
      console.warn('retrax: no sound:', error);
      this.context = null;
    }
  },
  stop() {
    if (!this.current) return;
    const source = this.current;
    this.current = null;
    try {
      source.stop();
    } catch (error) {
      // already ended
    }
  },
  // Starts a sound now, or at a time on the sound clock, cutting the one playing then; null when it cannot.
  start(id, at) {
    const context = this.context;
    if (!context || context.state === 'closed') return null;
    const buffer = this.buffers.get(id);
    if (!buffer) return null;
    const before = this.current;
    if (at === undefined) {
      this.stop();
    } else if (before) {
      try {
        before.stop(at);
      } catch (error) {
        // already ended
      }
    }
    const source = context.createBufferSource();
    source.buffer = buffer;
    source.connect(context.destination);
    source.onended = () => {
      if (this.current === source) this.current = null;
    };
    if (at === undefined) source.start(); else source.start(at);
    this.current = source;
    return source;
  },
  play(id) {
    this.runEnd = 0;
    this.start(id);
  },
  // A blocking sound: what was drawn before it is shown in a frame before it starts, and the game goes on
  // just before it ends, so that a run of them keeps the sound's own pace.
  async playAndWait(id) {
    const context = this.context;
    const buffer = this.buffers.get(id);
    if (!context || !buffer) return;
    if (context.state !== 'running' && this.resuming) await this.resuming;
    if (context.state !== 'running') return;
    let at = runStart(this.runEnd, soundNow(context));
    await nextFrame();
    if (context.state !== 'running') return;
    at = startAfterFrame(at, context.currentTime, soundNow(context));
    if (!this.start(id, at)) return;
    const end = at + buffer.duration;
    this.runEnd = end;
    await untilClock(context, goOnAt(end),
      (end - soundNow(context)) * 1000 + kSoundEndGraceMs);
  },
  close() {
    this.stop();
    if (this.context) this.context.close().catch(() => {});
    this.context = null;
  },
};

