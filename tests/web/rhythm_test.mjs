// The pace of blocking sounds on the sound clock (web/rhythm.js): run by Node.js.
import assert from 'node:assert/strict';
import { test as check } from 'node:test';

import { SoundClock, runStart, startAfterFrame, goOnAt, kScheduleLead } from '../../web/rhythm.js';


const near = (a, b) => Math.abs(a - b) < 1e-9;

check('a run of 39 ms sounds keeps its pace when the game goes on in time, and restarts ahead when late', () => {
  // [run end, clock now, start]
  for (const [runEnd, now, start] of [[1.039, 1.0, 1.039], [1.039, 1.019, 1.039], [0, 5.0, 5.0 + kScheduleLead],
    [1.039, 1.03, 1.05], [1.039, 2.0, 2.0 + kScheduleLead]]) {
    assert.ok(near(runStart(runEnd, now), start), `${runEnd} ${now}`);
  }
});

check('a start its frame came too close to is moved on; one still ahead stands', () => {
  // [start, render time after the frame, clock now, start then]
  for (const [at, render, now, then] of [[1.039, 1.0, 1.0, 1.039], [1.039, 1.036, 1.036, 1.039],
    [1.039, 1.038, 1.04, 1.04 + kScheduleLead], [1.039, 1.05, 1.05, 1.05 + kScheduleLead]]) {
    assert.ok(near(startAfterFrame(at, render, now), then), `${at} ${render}`);
  }
});

check('the game goes on before a stroke sound starts, and just before a long one ends', () => {
  const stroke = { at: 1.0, length: 0.039 };
  assert.ok(goOnAt(stroke.at + stroke.length) < stroke.at + 0.001);
  assert.ok(goOnAt(stroke.at + stroke.length) > stroke.at - stroke.length, 'no earlier than the sound before it');
  const win = { at: 1.0, length: 1.04 };
  assert.ok(goOnAt(win.at + win.length) > win.at + 0.9);
});

check('the clock between the context\'s steps: the time since the last step, up to a bound', () => {
  const clock = new SoundClock(0.05);
  // [currentTime, performance.now() ms, now]
  for (const [time, ms, now] of [[1.0, 1000, 1.0], [1.0, 1010, 1.01], [1.0, 1030, 1.03], [1.0, 1500, 1.05],
    [1.06, 1501, 1.06], [1.06, 1500, 1.06]]) {
    assert.ok(near(clock.now(time, ms), now), `${time} ${ms}`);
  }
});

