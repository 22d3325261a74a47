// The page around the game core: the canvas backend, sounds, menus, dialogs, keys, clicks and the round
// timer. Events reach the core one at a time, in order; while it waits on a sound or a dialog, the ones that
// arrive meanwhile queue up behind it, as they would in a desktop program's message queue.
'use strict';

(() => {
  // How long a blocking sound waits for the frame before it to be shown: a hidden tab draws no frames.
  const kFrameShownTimeoutMs = 200;
  // A sound whose context stalls still ends, this long after its length.
  const kSoundEndGraceMs = 500;
  const kMaxNameCharacters = 20;
  const kBelowClientBottom = 40;
  const kMaxQueuedEvents = 1000;
  // The size of the default font, when a painter selects none.
  const kDefaultFontSize = 12;

  // Stroke sounds run on the sound clock: each is scheduled to start as the one before it ends, and the game
  // goes on to draw the next stroke this long before that end (for a stroke, just before its own sound
  // starts: its frame is already shown), so that the next stroke reaches the screen in a frame of its own
  // before its sound starts. A sound that starts a run starts this far ahead of the clock.
  const kGoOnAhead = 0.045;
  const kScheduleLead = 0.02;
  // A sound whose frame came later than this before its start is moved on rather than cut short.
  const kFrameMargin = 0.002;

  // Filled from the core's tables once it has loaded.
  let tables = null;
  let translateKey = () => 0;
  let acceleratorOf = () => 0;
  const cmd = { AppAbout: 0, AppExit: 0 };

  // The faces the painters name and what stands in for them, served with the page.
  const kLiberation = 'RETRAX Liberation Sans';
  const kGothic = 'RETRAX URW Gothic';
  const fontFiles = [
    [kLiberation, 'fonts/LiberationSans-Regular.woff2', '400'],
    [kLiberation, 'fonts/LiberationSans-Bold.woff2', '700'],
    [kGothic, 'fonts/URWGothic-Book.woff2', '400'],
  ];
  // Ascent and descent per pixel of size as the desktop's font engine reads these faces (FreeType through
  // Qt), so that a cell height gives the same glyph size here: browsers read URW Gothic's ascent from
  // another table, a quarter smaller.
  const liberationMetrics = { ascent: 0.9053, descent: 0.2119 };
  const faces = {
    'Arial Bold': { family: kLiberation, weight: 700, metrics: liberationMetrics },
    'Century Gothic': { family: kGothic, weight: 400, metrics: { ascent: 1.019, descent: 0.26 } },
    'Microsoft Sans Serif': { family: kLiberation, weight: 400, metrics: liberationMetrics },
    'MS Sans Serif': { family: kLiberation, weight: 400, metrics: liberationMetrics },
  };
  const faceOf = (name) => faces[name] || { family: kLiberation, weight: 400, metrics: liberationMetrics };

  const $ = (id) => document.getElementById(id);
  const canvas = $('screen');
  const stage = $('stage');
  const delay = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

  let core = null;
  let ended = false;

  // ---- the canvas backend

  const screen = canvas.getContext('2d', { alpha: false });
  const measuring = document.createElement('canvas').getContext('2d');
  let measuringFont = '';
  let scale = 1;
  let flushes = 0;

  function colourOf(rgb) {
    return '#' + (rgb >>> 0).toString(16).padStart(6, '0');
  }

  function prepareText(ctx) {
    // Advances add up run by run only without kerning and ligatures.
    ctx.fontKerning = 'none';
    ctx.textRendering = 'optimizeSpeed';
    ctx.textBaseline = 'alphabetic';
    ctx.textAlign = 'left';
  }
  prepareText(measuring);

  const metricsOf = (name) => faceOf(name).metrics;

  const cellAt = (m, size) => Math.round(m.ascent * size) + Math.round(m.descent * size);

  // The largest size whose cell (ascent and descent, each rounded) is not taller than the asked height.
  const sizes = new Map();
  function sizeFor(name, height) {
    if (!(height > 0)) return kDefaultFontSize;
    const key = name + '\u0000' + height;
    let size = sizes.get(key);
    if (size === undefined) {
      const m = metricsOf(name);
      let lo = 0.25;
      let hi = height / Math.max(0.1, m.ascent + m.descent) + 2;
      if (cellAt(m, lo) <= height) {
        while (hi - lo > 0.01) {
          const mid = (lo + hi) / 2;
          if (cellAt(m, mid) <= height) lo = mid; else hi = mid;
        }
      }
      size = lo;
      if (sizes.size > 512) sizes.clear();
      sizes.set(key, size);
    }
    return size;
  }

  function cssFont(name, size) {
    const face = faceOf(name);
    return `${face.weight} ${size}px "${face.family}"`;
  }

  // The screen's fill, font and clip, set only when they change: a move redraws some 70 lines of instructions
  // in one font, colour and clip, and setting each anew for every line costs more than drawing them.
  const pen = {
    fill: '',
    font: '',
    clip: '',
    setFill(rgb) {
      const colour = colourOf(rgb);
      if (colour !== this.fill) {
        screen.fillStyle = colour;
        this.fill = colour;
      }
    },
    setFont(font) {
      if (font !== this.font) {
        screen.font = font;
        this.font = font;
      }
    },
    clipTo(left, top, right, bottom) {
      const clip = `${left},${top},${right},${bottom}`;
      if (clip === this.clip) return;
      this.unclip();
      screen.save();
      screen.beginPath();
      screen.rect(left, top, right - left, bottom - top);
      screen.clip();
      this.clip = clip;
    },
    // Fills are never clipped. Leaving the clip restores the fill and font from before it.
    unclip() {
      if (!this.clip) return;
      screen.restore();
      this.clip = '';
      this.fill = '';
      this.font = '';
    },
    // A canvas that changed size has lost its whole state.
    reset() {
      this.clip = '';
      this.fill = '';
      this.font = '';
      prepareText(screen);
    },
  };
  prepareText(screen);

  // Large fills, and whatever is drawn inside them after them, are held back until something else draws over
  // them or the screen is flushed. A rectangle whose drawing is exactly what it already shows is then not
  // drawn again: a move redraws both instruction columns and the keypad, most of its drawing, and changes none.
  const kRetainedMinArea = 4096;
  const intersects = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
  const retained = {
    open: [],
    // What each such rectangle shows, by its rectangle, while nothing else has drawn on it.
    shown: new Map(),
    // Whatever it covers stays known until it is drawn: it may yet prove to change nothing.
    start(area, rgb, draw) {
      if (this.open.some((held) => intersects(held.area, area))) this.release(area);
      this.open.push({ area, name: `${area.left},${area.top},${area.right},${area.bottom}`, keys: [`${rgb}`],
        draws: [draw] });
    },
    // The held rectangle that wholly contains area, if any.
    holding(area) {
      for (let i = this.open.length - 1; i >= 0; --i) {
        const a = this.open[i].area;
        if (a.left <= area.left && a.top <= area.top && area.right <= a.right && area.bottom <= a.bottom) {
          return this.open[i];
        }
      }
      return null;
    },
    // A drawing on area: held with the rectangle that contains it, or drawn now.
    put(area, key, draw) {
      const held = this.holding(area);
      if (held) {
        held.keys.push(key);
        held.draws.push(draw);
      } else {
        this.touch(area);
        draw();
      }
    },
    // Something is drawn on area now: what is held under it goes first, and what it covered is no longer known.
    touch(area) {
      if (this.open.some((held) => intersects(held.area, area))) this.release(area);
      for (const [name, shown] of this.shown) {
        if (intersects(shown.area, area)) this.shown.delete(name);
      }
    },
    // Draws what is held (under area, or all of it), in order, skipping what is already on screen.
    release(area) {
      const keep = [];
      const due = [];
      for (const held of this.open) (area && !intersects(held.area, area) ? keep : due).push(held);
      this.open = keep;
      for (const held of due) {
        const key = held.keys.join('\n');
        const shown = this.shown.get(held.name);
        if (shown && shown.key === key) continue;
        for (const [name, other] of this.shown) {
          if (intersects(other.area, held.area)) this.shown.delete(name);
        }
        for (const draw of held.draws) draw();
        this.shown.set(held.name, { area: held.area, key });
      }
    },
    // The canvas changed size: nothing on it is known any more.
    forget() {
      this.open = [];
      this.shown.clear();
    },
  };

  function fillRect(left, top, right, bottom, rgb, small) {
    const draw = () => {
      pen.unclip();
      pen.setFill(rgb);
      screen.fillRect(left, top, right - left, bottom - top);
    };
    const area = { left, top, right, bottom };
    if (!small && (right - left) * (bottom - top) >= kRetainedMinArea && !retained.holding(area)) {
      retained.start(area, rgb, draw);
    } else {
      retained.put(area, `${rgb}|${left},${top},${right},${bottom}`, draw);
    }
  }

  const utf16Decoder = new TextDecoder('utf-16le');
  let shownTitle = null;

  const frontend = {
    utf16(heap16, index, length) {
      return utf16Decoder.decode(heap16.subarray(index, index + length));
    },
    fillRects(heap32, index, count, rgb) {
      if (count === 1) {
        const [left, top, right, bottom] = heap32.subarray(index, index + 4);
        if (right > left && bottom > top) fillRect(left, top, right, bottom, rgb);
        return;
      }
      for (let i = index, end = index + 4 * count; i < end; i += 4) {
        fillRect(heap32[i], heap32[i + 1], heap32[i + 2], heap32[i + 3], rgb, true);
      }
    },
    measureText(name, height, text) {
      // The layout measures word by word in one font: parsing a font string costs more than a measure.
      const font = cssFont(name, sizeFor(name, height));
      if (font !== measuringFont) {
        measuring.font = font;
        measuringFont = font;
      }
      return measuring.measureText(text).width;
    },
    fontAscent(name, height) {
      return Math.round(metricsOf(name).ascent * sizeFor(name, height));
    },
    defaultFontHeight(name) {
      return cellAt(metricsOf(name), kDefaultFontSize);
    },
    drawText(name, height, text, x, y, rgb, left, top, right, bottom) {
      const size = sizeFor(name, height);
      const font = cssFont(name, size * scale);
      const baseline = y + Math.round(metricsOf(name).ascent * size) * scale;
      const draw = () => {
        pen.clipTo(left, top, right, bottom);
        pen.setFont(font);
        pen.setFill(rgb);
        screen.fillText(text, x, baseline);
      };
      retained.put({ left, top, right, bottom },
        `${font}|${rgb}|${x},${baseline}|${left},${top},${right},${bottom}|${text}`, draw);
    },
    // The browser shows what was drawn when the event returns; the count lets a benchmark see frames drawn.
    flush() {
      retained.release();
      pen.unclip();
      flushes += 1;
    },
    // The game sets its title at every move; the browser passes each change on to its window.
    setTitle(text) {
      if (text === shownTitle) return;
      document.title = text;
      shownTitle = text;
    },
    playAsync(id) {
      sounds.play(id);
    },
    playSync(id) {
      retained.release();
      return sounds.playAndWait(id);
    },
    startTimer() {
      roundTimer.start();
      return true;
    },
    stopTimer() {
      roundTimer.stop();
    },
    namesDialog(nameA, nameB, clientWidth, clientHeight) {
      retained.release();
      return namesDialog.run(nameA, nameB, clientWidth, clientHeight);
    },
  };

  // ---- the event queue

  const queue = [];
  let running = false;

  function post(kind, ...args) {
    if (ended || !core) return;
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
    while (queue.length && !ended) {
      const event = queue.shift();
      try {
        await handle(event);
      } catch (error) {
        console.error('retrax:', error);
      }
      retained.release();
      pen.unclip();
      announcer.update();
    }
    running = false;
    for (const waiter of idleWaiters.splice(0)) waiter();
  }

  const idleWaiters = [];
  const idle = () => !running && queue.length === 0;

  function call(name, ...args) {
    return core.ccall(name, null, args.map(() => 'number'), args, { async: true });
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
    if (id === cmd.AppExit) return exitGame();
    // The box is modal to the player, not to the game: a round's timer still runs behind it.
    if (id === cmd.AppAbout) {
      showModal($('about-dialog'));
      return undefined;
    }
    return call('retraxCommand', id);
  }

  // ---- what a screen reader hears

  // The Trace Count as it changes, a round won or lost with the points, a new round: said politely.
  const announcer = {
    last: null,
    update() {
      if (!core) return;
      const [, count, round, points, over] = core.ccall('retraxStatus', 'string', [], []).split(' ').map(Number);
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

  // ---- size and resolution

  let observedDevice = null;

  // The canvas covers the stage in whole CSS pixels (the game's logical pixels) at the device's resolution.
  // A new size keeps the old pixels at the top left and is white elsewhere, as the game expects.
  function resizeCanvas() {
    const width = Math.max(0, Math.floor(stage.clientWidth));
    const height = Math.max(0, Math.floor(stage.clientHeight));
    const ratio = window.devicePixelRatio > 0 ? window.devicePixelRatio : 1;
    scale = ratio;
    let deviceWidth = Math.round(width * scale);
    let deviceHeight = Math.round(height * scale);
    if (observedDevice && observedDevice.css === `${width}x${height}`) {
      deviceWidth = observedDevice.width;
      deviceHeight = observedDevice.height;
      // The box the browser really gives: under device emulation it is not devicePixelRatio times the CSS
      // size. Within rounding of it, the ratio stands.
      const observed = width > 0 ? deviceWidth / width : height > 0 ? deviceHeight / height : ratio;
      if (Math.abs(observed - ratio) * Math.max(width, height) >= 2 && observed > 0) scale = observed;
    }
    canvas.style.width = `${width}px`;
    canvas.style.height = `${height}px`;
    if (canvas.width !== deviceWidth || canvas.height !== deviceHeight) {
      let old = null;
      if (canvas.width > 0 && canvas.height > 0) {
        old = document.createElement('canvas');
        old.width = canvas.width;
        old.height = canvas.height;
        old.getContext('2d').drawImage(canvas, 0, 0);
      }
      retained.release();
      canvas.width = deviceWidth;
      canvas.height = deviceHeight;
      retained.forget();
      pen.reset();
      pen.setFill(0xffffff);
      screen.fillRect(0, 0, deviceWidth, deviceHeight);
      if (old) screen.drawImage(old, 0, 0);
    }
    core._retraxResize(width, height, deviceWidth, deviceHeight, scale);
  }

  function watchSize() {
    window.addEventListener('resize', () => post('resize'));
    // The device pixels the browser really gives the canvas, which rounding CSS pixels can miss by one.
    if (typeof ResizeObserver === 'function') {
      const observer = new ResizeObserver((entries) => {
        const box = entries[0].devicePixelContentBoxSize;
        if (!box || !box[0]) return;
        const css = `${Math.floor(parseFloat(canvas.style.width))}x${Math.floor(parseFloat(canvas.style.height))}`;
        const device = { css, width: box[0].inlineSize, height: box[0].blockSize };
        const changed = device.width !== canvas.width || device.height !== canvas.height;
        observedDevice = device;
        if (changed) post('resize');
      });
      try {
        observer.observe(canvas, { box: 'device-pixel-content-box' });
      } catch (error) {
        observer.observe(canvas);
      }
    }
    // A zoom or a move to another screen changes the resolution without always resizing the window.
    const watchResolution = () => {
      const query = window.matchMedia(`(resolution: ${window.devicePixelRatio}dppx)`);
      query.addEventListener('change', () => {
        post('resize');
        watchResolution();
      }, { once: true });
    };
    watchResolution();
  }

  // ---- the round timer

  const roundTimer = {
    id: 0,
    start() {
      this.stop();
      this.id = setInterval(() => post('timer'), tables.roundPauseMs);
    },
    stop() {
      if (this.id) clearInterval(this.id);
      this.id = 0;
    },
  };

  // ---- sounds

  // The next frame, or a moment when none comes (a hidden tab draws no frames).
  const nextFrame = () => Promise.race([new Promise((resolve) => requestAnimationFrame(() => resolve())),
    delay(kFrameShownTimeoutMs)]);

  // The sound clock now. Its currentTime moves on once per block the audio device takes, some milliseconds
  // apart: between two steps, the time since the last one is added, up to a bound.
  const clock = {
    context: null,
    seen: -1,
    since: 0,
    now(context) {
      const time = context.currentTime;
      const at = performance.now();
      if (context !== this.context || time !== this.seen) {
        this.context = context;
        this.seen = time;
        this.since = at;
        return time;
      }
      return time + Math.min(0.05, (at - this.since) / 1000);
    },
  };

  // Settles, from a task of its own, once the sound clock reaches a time (or the clock stalls).
  function untilClock(context, time, guardMs) {
    return new Promise((resolve) => {
      const giveUp = performance.now() + guardMs;
      const check = () => {
        const left = time - clock.now(context);
        if (left <= 0 || context.state !== 'running' || performance.now() >= giveUp) resolve();
        else setTimeout(check, Math.max(1, left * 1000));
      };
      setTimeout(check, Math.max(0, (time - clock.now(context)) * 1000));
    });
  }

  const sounds = {
    context: null,
    resuming: null,
    images: new Map(),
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
      if (ended) return;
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
      let at = Math.max(this.runEnd, clock.now(context) + kScheduleLead);
      await nextFrame();
      if (context.state !== 'running') return;
      if (at < context.currentTime + kFrameMargin) at = clock.now(context) + kScheduleLead;
      if (!this.start(id, at)) return;
      const end = at + buffer.duration;
      this.runEnd = end;
      await untilClock(context, end - kGoOnAhead,
        (end - clock.now(context)) * 1000 + kSoundEndGraceMs);
    },
    close() {
      this.stop();
      if (this.context) this.context.close().catch(() => {});
      this.context = null;
    },
  };

  // ---- keys and clicks

  const dialogOpen = () => document.querySelector('dialog[open]') !== null;

  function onKeyDown(e) {
    if (ended || dialogOpen()) return;
    menus.altAlone = e.key === 'Alt' && !e.ctrlKey && !e.shiftKey && !e.metaKey && !e.repeat;
    // The menu bar, and an open menu, have the keyboard, as a desktop menu does.
    if (menus.active()) {
      menus.onKey(e);
      return;
    }
    if (e.key === 'F10' && !e.altKey && !e.ctrlKey && !e.metaKey) {
      e.preventDefault();
      menus.enter();
      return;
    }
    // The system's keys (menus, Alt+F4) are never the game's.
    if (e.altKey || e.metaKey) return;
    sounds.unlock();
    // The accelerators consume their keys and do nothing, as on the desktop.
    if (acceleratorOf(e)) {
      e.preventDefault();
      return;
    }
    const code = translateKey(e);
    // The browser must not act on the game's keys (F1 help, Tab focus, Home and End scrolling).
    if (code !== 0 || e.code.startsWith('Numpad')) e.preventDefault();
    post('key', code);
  }

  // Alt pressed and let go with no other key puts the keyboard on the menu bar, or takes it off.
  function onKeyUp(e) {
    if (ended || dialogOpen() || e.key !== 'Alt' || !menus.altAlone) return;
    menus.altAlone = false;
    e.preventDefault();
    if (menus.active()) menus.leave(); else menus.enter();
  }

  function onPointerDown(e) {
    if (ended || e.button !== 0 || !e.isPrimary) return;
    e.preventDefault();
    sounds.unlock();
    if (menus.active()) menus.leave();
    // The device pixel under the pointer, as the core maps device pixels to its logical ones.
    const rect = canvas.getBoundingClientRect();
    const x = Math.floor((e.clientX - rect.left) * scale + 1e-3);
    const y = Math.floor((e.clientY - rect.top) * scale + 1e-3);
    post('click', x, y);
  }

  // ---- menus

  // The menu bar, built from the core's menu table. A click opens a menu; F10 or a lone Alt press puts the
  // keyboard on the bar, where the arrows move, Enter, Space or Down open and press, and Escape leaves.
  const menus = {
    open: null,
    // Where the keyboard was before the bar took it, given back when it leaves.
    returnFocus: null,
    altAlone: false,
    build() {
      const bar = $('menubar');
      for (const menu of RetraxTables.menus(tables)) {
        const wrapper = document.createElement('div');
        wrapper.className = 'menu';
        wrapper.setAttribute('role', 'none');
        const title = document.createElement('button');
        title.type = 'button';
        title.className = 'menu-title';
        title.id = `menu-${menu.name}`;
        title.setAttribute('role', 'menuitem');
        title.setAttribute('aria-haspopup', 'menu');
        title.setAttribute('aria-expanded', 'false');
        title.setAttribute('aria-controls', `${title.id}-items`);
        title.tabIndex = -1;
        title.append(labelled(menu.title));
        const list = document.createElement('div');
        list.className = 'menu-items';
        list.id = `${title.id}-items`;
        list.setAttribute('role', 'menu');
        list.setAttribute('aria-labelledby', title.id);
        list.hidden = true;
        for (const item of menu.items) {
          if (item.separator) {
            const line = document.createElement('hr');
            line.setAttribute('role', 'separator');
            list.append(line);
            continue;
          }
          const button = document.createElement('button');
          button.type = 'button';
          button.className = 'menu-item';
          button.setAttribute('role', 'menuitem');
          button.tabIndex = -1;
          button.dataset.cmd = String(item.command);
          button.append(labelled(item.label));
          if (item.shortcut) {
            const shortcut = document.createElement('span');
            shortcut.className = 'shortcut';
            shortcut.textContent = item.shortcut;
            button.append(shortcut);
            button.setAttribute('aria-keyshortcuts', item.shortcut.replace(/\s/g, ''));
          }
          list.append(button);
        }
        wrapper.append(title, list);
        bar.append(wrapper);
      }
      this.init();
    },
    titles() {
      return [...document.querySelectorAll('.menu-title')];
    },
    init() {
      for (const title of this.titles()) {
        title.addEventListener('pointerdown', (e) => {
          if (e.button !== 0) return;
          e.preventDefault();
          if (this.open === title) this.close(); else this.show(title);
        });
        title.addEventListener('click', (e) => {
          // Keyboard activation of the title (pointer presses are handled above).
          if (e.detail === 0) {
            if (this.open === title) this.close(); else this.show(title, true);
          }
        });
        title.addEventListener('pointerenter', (e) => {
          if (e.pointerType === 'mouse' && this.open && this.open !== title) this.show(title);
        });
      }
      for (const item of document.querySelectorAll('.menu-item')) {
        item.addEventListener('click', () => {
          const id = Number(item.dataset.cmd);
          this.close();
          if (!item.disabled) post('command', id);
        });
      }
      // A press outside an open menu only closes it, as a desktop menu takes that click for itself.
      document.addEventListener('pointerdown', (e) => {
        if (this.open && !e.target.closest('.menu')) {
          this.close();
          e.stopPropagation();
          e.preventDefault();
        }
      }, true);
    },
    itemsOf(title) {
      return $(`${title.id}-items`);
    },
    // The keyboard is on the bar: a title has focus, with or without its menu open.
    active() {
      return this.open !== null || (document.activeElement && document.activeElement.classList.contains('menu-title'));
    },
    enter() {
      if (this.active()) return;
      const first = this.titles()[0];
      if (!first) return;
      this.returnFocus = document.activeElement;
      first.tabIndex = 0;
      first.focus();
    },
    leave() {
      this.close(false);
      for (const title of this.titles()) title.tabIndex = -1;
      const back = this.returnFocus && this.returnFocus.isConnected ? this.returnFocus : canvas;
      this.returnFocus = null;
      back.focus({ preventScroll: true });
    },
    // The enable rules are asked as the menu opens, as the desktop asks them.
    show(title, byKey) {
      if (!this.returnFocus && !this.active()) this.returnFocus = document.activeElement;
      this.close(false);
      for (const item of this.itemsOf(title).querySelectorAll('.menu-item')) {
        item.disabled = !core || core._retraxCommandEnabled(Number(item.dataset.cmd)) === 0;
        item.setAttribute('aria-disabled', String(item.disabled));
      }
      this.itemsOf(title).hidden = false;
      title.classList.add('open');
      title.setAttribute('aria-expanded', 'true');
      this.open = title;
      if (byKey) {
        const first = this.itemsOf(title).querySelector('.menu-item:not(:disabled)');
        (first || title).focus();
      }
    },
    // Closes the open menu; the keyboard goes back where it was unless it stays on the bar.
    close(giveBack = true) {
      if (this.open) {
        this.itemsOf(this.open).hidden = true;
        this.open.classList.remove('open');
        this.open.setAttribute('aria-expanded', 'false');
        this.open = null;
      }
      if (giveBack) this.leave();
    },
    // Escape closes, the arrows move; Enter and Space press the item in focus. Other keys do nothing here.
    onKey(e) {
      const titles = this.titles();
      const title = this.open || document.activeElement;
      const at = titles.indexOf(title);
      const step = (d) => titles[(at + d + titles.length) % titles.length];
      if (e.key === 'Alt') return;
      if (e.key === 'Escape' || e.key === 'F10') {
        if (this.open) {
          const was = this.open;
          this.close(false);
          was.focus();
        } else {
          this.leave();
        }
      } else if (e.key === 'ArrowLeft' || e.key === 'ArrowRight') {
        const next = step(e.key === 'ArrowRight' ? 1 : -1);
        if (this.open) {
          this.show(next, true);
        } else {
          for (const t of titles) t.tabIndex = t === next ? 0 : -1;
          next.focus();
        }
      } else if (!this.open && (e.key === 'ArrowDown' || e.key === 'Enter' || e.key === ' ')) {
        if (at >= 0) this.show(titles[at], true);
      } else if (this.open && (e.key === 'ArrowDown' || e.key === 'ArrowUp')) {
        const items = [...this.itemsOf(this.open).querySelectorAll('.menu-item:not(:disabled)')];
        const now = items.indexOf(document.activeElement);
        if (items.length) items[(now + (e.key === 'ArrowDown' ? 1 : items.length - 1) + items.length) % items.length].focus();
      } else if ((e.key === 'Enter' || e.key === ' ') && document.activeElement.classList.contains('menu-item')) {
        return;
      }
      e.preventDefault();
    },
  };

  // A label with its mnemonic underlined.
  function labelled({ text, mnemonic }) {
    const span = document.createElement('span');
    if (mnemonic < 0) {
      span.textContent = text;
    } else {
      const u = document.createElement('u');
      u.textContent = text[mnemonic];
      span.append(text.slice(0, mnemonic), u, text.slice(mnemonic + 1));
    }
    return span;
  }

  // ---- dialogs

  // Shows a modal dialog and settles when it closes; the game waits on it as on the desktop's modal loop.
  // The keyboard goes back where it was.
  function showModal(dialog, place) {
    const before = document.activeElement;
    return new Promise((resolve) => {
      dialog.addEventListener('close', () => {
        const back = before && before !== document.body && before.isConnected ? before : canvas;
        back.focus({ preventScroll: true });
        resolve(dialog.returnValue);
      }, { once: true });
      dialog.returnValue = '';
      dialog.showModal();
      if (place) place(dialog);
    });
  }

  const { limitNameEdit, characterCount } = RetraxNames;

  const namesDialog = {
    init() {
      for (const edit of [$('name-a'), $('name-b')]) {
        edit.dataset.accepted = '';
        edit.addEventListener('input', () => {
          const limited = limitNameEdit(edit.dataset.accepted, edit.value, kMaxNameCharacters, edit.selectionStart);
          if (limited.text !== edit.value) {
            edit.value = limited.text;
            edit.setSelectionRange(limited.cursor, limited.cursor);
          }
          edit.dataset.accepted = edit.value;
        });
      }
      $('names-cancel').addEventListener('click', () => $('names-dialog').close('cancel'));
      $('names-ok').addEventListener('click', async (e) => {
        // Names given to the dialog longer than the limit stay as they are until OK refuses them.
        for (const edit of [$('name-a'), $('name-b')]) {
          if (characterCount(edit.value) > kMaxNameCharacters) {
            e.preventDefault();
            await showModal($('names-limit'));
            edit.focus();
            edit.select();
            return;
          }
        }
      });
    },
    async run(nameA, nameB, clientWidth, clientHeight) {
      const dialog = $('names-dialog');
      for (const [edit, name] of [[$('name-a'), nameA], [$('name-b'), nameB]]) {
        edit.value = name;
        edit.dataset.accepted = name;
      }
      // Its right edge at the client width and its bottom edge 40 pixels below the client height, moved as
      // little as needed to lie inside the page so that its buttons can be reached.
      const place = (d) => {
        const origin = stage.getBoundingClientRect();
        const x = origin.left + clientWidth - d.offsetWidth;
        const y = origin.top + clientHeight + kBelowClientBottom - d.offsetHeight;
        d.style.left = `${Math.max(0, Math.min(x, window.innerWidth - d.offsetWidth))}px`;
        d.style.top = `${Math.max(0, Math.min(y, window.innerHeight - d.offsetHeight))}px`;
        $('name-a').focus();
      };
      const result = await showModal(dialog, place);
      return result === 'ok' ? [$('name-a').value, $('name-b').value] : null;
    },
  };

  // ---- exit

  function exitGame() {
    ended = true;
    queue.length = 0;
    roundTimer.stop();
    sounds.close();
    menus.close();
    $('app').hidden = true;
    $('exit-page').hidden = false;
    $('play-again').focus();
  }

  // ---- the touch controls

  // The game's keys as buttons around the canvas, for a player with no keyboard: the named keys, then the
  // keypad. They send the same keys; the canvas stays the desktop's picture.
  function buildControls() {
    const { named, pad } = RetraxTables.controlKeys(tables);
    const button = (key, text) => {
      const b = document.createElement('button');
      b.type = 'button';
      b.className = 'control';
      b.textContent = text;
      b.dataset.vk = String(key.vk);
      b.setAttribute('aria-label', key.label);
      b.addEventListener('click', () => {
        sounds.unlock();
        post('key', key.vk);
      });
      return b;
    };
    $('control-keys').append(...named.map((k) => button(k, k.label)));
    $('control-pad').append(...pad.map((k) => button(k, String(k.digit))));
  }

  // ---- start

  function fail(text) {
    $('loading').hidden = true;
    $('failure-text').textContent = text;
    $('failure').hidden = false;
  }

  async function loadFonts() {
    if (!document.fonts || typeof FontFace !== 'function') return;
    await Promise.all(fontFiles.map(async ([family, url, weight]) => {
      try {
        const face = new FontFace(family, `url(${url})`, { weight });
        document.fonts.add(face);
        await face.load();
      } catch (error) {
        console.warn(`retrax: ${url}:`, error);
      }
    }));
  }

  class LoadError extends Error {}

  // The module, fetched as the page's preload asked, so that a missing file says so in plain words.
  function loadCore() {
    const wasm = fetch('retrax-core.wasm').then((response) => {
      if (!response.ok) throw new LoadError(`retrax-core.wasm: ${response.status}`);
      return response.arrayBuffer();
    });
    return new Promise((resolve, reject) => {
      createRetraxCore({
        frontend,
        locateFile: (path) => path,
        print: (text) => console.log(text),
        printErr: (text) => console.warn(text),
        onAbort: (what) => reject(new LoadError(String(what))),
        instantiateWasm(imports, receive) {
          wasm.then((bytes) => WebAssembly.instantiate(bytes, imports))
            .then((result) => receive(result.instance, result.module), reject);
          return {};
        },
      }).then(resolve, reject);
    });
  }

  let markReady;
  const ready = new Promise((resolve) => { markReady = resolve; });

  window.retrax = {
    ready,
    idle,
    // Resolves when the game has handled every event posted so far.
    settled: () => (idle() ? Promise.resolve() : new Promise((resolve) => idleWaiters.push(resolve))),
    flushes: () => flushes,
  };

  async function start() {
    if (typeof WebAssembly !== 'object' || typeof createRetraxCore !== 'function') {
      fail(typeof WebAssembly !== 'object'
        ? 'RETRAX needs WebAssembly, which this browser does not offer or has turned off. Try another browser, or turn WebAssembly on.'
        : 'RETRAX could not load its game files. Check the connection and reload the page.');
      return;
    }
    let module;
    try {
      [module] = await Promise.all([loadCore(), loadFonts()]);
    } catch (error) {
      console.warn('retrax: the game could not load:', error);
      fail('RETRAX could not load its game files. Check the connection and reload the page.');
      return;
    }
    core = module;
    tables = JSON.parse(core.ccall('retraxTables', 'string', [], []));
    cmd.AppAbout = tables.aboutCommand;
    tables = tables.tables;
    cmd.AppExit = tables.close.command;
    translateKey = RetraxTables.keyTranslator(tables);
    acceleratorOf = RetraxTables.acceleratorOf(tables);
    const soundsLoaded = sounds.load(RetraxTables.soundFiles(tables, 'sounds'));
    const seed = new Uint32Array(2);
    crypto.getRandomValues(seed);
    core._retraxCreate(seed[0], seed[1]);

    menus.build();
    buildControls();
    namesDialog.init();
    $('about-ok').addEventListener('click', () => {});
    $('play-again').addEventListener('click', () => window.location.reload());
    window.addEventListener('keydown', onKeyDown);
    window.addEventListener('keyup', onKeyUp);
    // A touch counts as the player's act only as it ends.
    for (const kind of ['pointerup', 'touchend', 'click']) window.addEventListener(kind, () => sounds.unlock(), true);
    canvas.addEventListener('pointerdown', onPointerDown);
    canvas.addEventListener('contextmenu', (e) => e.preventDefault());
    canvas.tabIndex = 0;
    watchSize();
    post('resize');
    await window.retrax.settled();
    $('loading').hidden = true;
    canvas.focus({ preventScroll: true });
    await soundsLoaded;
    markReady();
    keepOffline();
  }

  // After the first visit the page loads and plays with no network. Asked for once the game is up, so that
  // keeping the files does not slow the first visit.
  let markOffline;
  window.retrax.offline = new Promise((resolve) => { markOffline = resolve; });
  function keepOffline() {
    if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
    navigator.serviceWorker.register('sw.js').then(() => navigator.serviceWorker.ready)
      .then(() => markOffline(true), (error) => console.warn('retrax: no offline play:', error));
  }

  $('failure-reload').addEventListener('click', () => window.location.reload());
  start().catch((error) => {
    console.error('retrax: the game could not start:', error);
    fail('RETRAX could not start in this browser.');
  });
})();
