// The event queue: keys, clicks, commands, timer ticks and resizes reach the core one at a time, in order;
// while it waits on a sound or a dialog, the ones that arrive meanwhile queue up behind it, as they would in a
// desktop program's message queue.
import { app, $ } from './shared.js';
import { releaseHeld, resizeCanvas } from './canvas.js';
import { showModal } from './dialogs.js';
import { sounds } from './sounds.js';
import { menus } from './menus.js';

const kMaxQueuedEvents = 1000;

const queue = [];
let running = false;

export function post(kind, ...args) {
  if (app.ended || !app.core) return;
  // A resize or a timer tick already waiting stands for the next one too.
  if ((kind === 'resize' || kind === 'timer') && queue.some((e) => e.kind === kind)) return;
  // A key held down through a long wait must not pile up without end; a full queue drops input.
  if (queue.length >= kMaxQueuedEvents && (kind === 'key' || kind === 'click')) return;
  queue.push({ kind, args });
  pump();
}

async function pump() {
  if (running) return;
  running = true;
  while (queue.length && !app.ended) {
    const event = queue.shift();
    try {
      await handle(event);
    } catch (error) {
      console.error('retrax:', error);
    }
    releaseHeld();
    announcer.update();
  }
  running = false;
  for (const waiter of idleWaiters.splice(0)) waiter();
}

const idleWaiters = [];
export const idle = () => !running && queue.length === 0;

function call(name, ...args) {
  return app.core.ccall(name, null, args.map(() => 'number'), args, { async: true });
}

function handle({ kind, args }) {
  switch (kind) {
    case 'key': return call('retraxKey', ...args);
    case 'click': return call('retraxClick', ...args);
    case 'timer': return call('retraxTimer');
    case 'command': return command(args[0]);
    case 'resize':
      resizeCanvas();
      return call('retraxPaint');
    default: return undefined;
  }
}

function command(id) {
  if (id === app.cmd.AppExit) return exitGame();
  // The box is modal to the player, not to the game: a round's timer still runs behind it.
  if (id === app.cmd.AppAbout) {
    showModal($('about-dialog'));
    return undefined;
  }
  return call('retraxCommand', id);
}

// Resolves when the game has handled every event posted so far.
export const settled = () => (idle() ? Promise.resolve() : new Promise((resolve) => idleWaiters.push(resolve)));

// ---- the round timer

export const roundTimer = {
  id: 0,
  start() {
    this.stop();
    this.id = setInterval(() => post('timer'), app.tables.roundPauseMs);
  },
  stop() {
    if (this.id) clearInterval(this.id);
    this.id = 0;
  },
};

// ---- what a screen reader hears

// The Trace Count as it changes, a round won or lost with the points, a new round: said politely.
const announcer = {
  last: null,
  update() {
    if (!app.core) return;
    const [, count, round, points, over] = app.core.ccall('retraxStatus', 'string', [], []).split(' ').map(Number);
    const last = this.last;
    this.last = { count, round, points, over };
    if (!last) return;
    let text = '';
    if (over && !last.over) {
      text = `Round ${round} ${points > last.points ? 'won' : 'lost'}. Points: ${points}.`;
    } else if (round !== last.round && round > 0 && !over) {
      text = `Round ${round}. Trace Count: ${count}.`;
    } else if (count !== last.count && round > 0) {
      text = `Trace Count: ${count}.`;
    }
    if (text) $('announcer').textContent = text;
  },
};

// ---- exit

export function exitGame() {
  app.ended = true;
  queue.length = 0;
  roundTimer.stop();
  sounds.close();
  menus.close();
  $('app').hidden = true;
  $('exit-page').hidden = false;
  $('play-again').focus();
}

