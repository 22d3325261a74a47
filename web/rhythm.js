// The pace of blocking sounds on the sound card's clock, apart from the page: tested under Node.js.
//
// Stroke sounds run on the sound clock: each is scheduled to start as the one before it ends, and the game goes
// on to draw the next stroke a little before that end (for a stroke, just before its own sound starts: its
// frame is already shown), so that the next stroke reaches the screen in a frame of its own before its sound
// starts. A sound that starts a run starts a little ahead of the clock.

export const kGoOnAhead = 0.045;
export const kScheduleLead = 0.02;
// A sound whose frame came later than this before its start is moved on rather than cut short.
export const kFrameMargin = 0.002;

// Where a blocking sound starts: where the run before it ends, or just ahead of the clock when that is past.
export function runStart(runEnd, now) {
  return Math.max(runEnd, now + kScheduleLead);
}

// The start again once its frame is shown: moved on if the clock has come too close to it.
export function startAfterFrame(at, renderTime, now) {
  return at < renderTime + kFrameMargin ? now + kScheduleLead : at;
}

// When the game goes on after a blocking sound that ends at end.
export const goOnAt = (end) => end - kGoOnAhead;

// The sound clock now. A context's currentTime moves on once per block the audio device takes, some
// milliseconds apart: between two steps, the time since the last one is added, up to a bound.
export class SoundClock {
  constructor(maxGap = 0.05) {
    this.maxGap = maxGap;
    this.seen = -1;
    this.since = 0;
  }

  // currentTime as the context gives it, and the page's clock in milliseconds.
  now(currentTime, performanceNow) {
    if (currentTime !== this.seen) {
      this.seen = currentTime;
      this.since = performanceNow;
      return currentTime;
    }
    return currentTime + Math.min(this.maxGap, Math.max(0, performanceNow - this.since) / 1000);
  }
}
