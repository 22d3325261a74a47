// The page around the game core: the canvas backend, sounds, menus, dialogs, keys, clicks and the round
// timer. Events reach the core one at a time, in order; while it waits on a sound or a dialog, the ones that
// arrive meanwhile queue up behind it, as they would in a desktop program's message queue.
'use strict';

(() => {
  const kRoundTimerMs = 2000;
  // How long a blocking sound waits for the frame before it to be shown: a hidden tab draws no frames.
  const kFrameShownTimeoutMs = 200;
  // A sound whose context stalls still ends, this long after its length.
  const kSoundEndGraceMs = 500;
  const kMaxNameCharacters = 20;
  const kBelowClientBottom = 40;
  const kMaxQueuedEvents = 1000;
  // The size of the default font, when a painter selects none.
  const kDefaultFontSize = 12;

  const vk = {
    Tab: 0x09, End: 0x23, Home: 0x24, Insert: 0x2d, Delete: 0x2e, Numpad1: 0x61, F1: 0x70, None: 0,
  };
  const cmd = { AppAbout: 57664, AppExit: 57665 };
  const soundFiles = { 101: 'sounds/stroke.wav', 102: 'sounds/miss.wav', 103: 'sounds/win.wav', 104: 'sounds/loss.wav' };

  // The faces the painters name and what stands in for them, served with the page.
  const kLiberation = 'RETRAX Liberation Sans';
  const kGothic = 'RETRAX URW Gothic';
  const fontFiles = [
    [kLiberation, 'fonts/LiberationSans-Regular.ttf', '400'],
    [kLiberation, 'fonts/LiberationSans-Bold.ttf', '700'],
    [kGothic, 'fonts/URWGothic-Book.otf', '400'],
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

  // ---- size and resolution

  let observedDevice = null;

  // The canvas covers the stage in whole CSS pixels (the game's logical pixels) at the device's resolution.
  // A new size keeps the old pixels at the top left and is white elsewhere, as the game expects.
  function resizeCanvas() {
    const width = Math.max(0, Math.floor(stage.clientWidth));
    const height = Math.max(0, Math.floor(stage.clientHeight));
    scale = window.devicePixelRatio > 0 ? window.devicePixelRatio : 1;
    let deviceWidth = Math.round(width * scale);
    let deviceHeight = Math.round(height * scale);
    if (observedDevice && observedDevice.css === `${width}x${height}`) {
      deviceWidth = observedDevice.width;
      deviceHeight = observedDevice.height;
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
      this.id = setInterval(() => post('timer'), kRoundTimerMs);
    },
    stop() {
      if (this.id) clearInterval(this.id);
      this.id = 0;
    },
  };

  // ---- sounds

  const sounds = {
    context: null,
    resuming: null,
    pcm: new Map(),
    buffers: new Map(),
    current: null,
    // Reads the WAV images with the game's own RIFF reader; a damaged one stays silent.
    async load() {
      await Promise.all(Object.entries(soundFiles).map(async ([id, url]) => {
        try {
          const response = await fetch(url);
          if (!response.ok) throw new Error(`${url}: ${response.status}`);
          const pcm = decodeWav(new Uint8Array(await response.arrayBuffer()));
          if (pcm) this.pcm.set(Number(id), pcm); else console.warn(`retrax: ${url} is not a sound it can play`);
        } catch (error) {
          console.warn('retrax:', error);
        }
      }));
    },
    // Browsers let a page make sound only after the player acts on it: called from key and pointer events.
    unlock() {
      if (ended) return;
      try {
        if (!this.context) {
          const Context = window.AudioContext || window.webkitAudioContext;
          if (!Context) return;
          this.context = new Context();
        }
        if (this.context.state === 'suspended') {
          // A sound may wait this long for the context to start, once per key or click, not per sound.
          this.resuming = Promise.race([this.context.resume().catch(() => {}), delay(300)])
            .then(() => { this.resuming = null; });
        }
      } catch (error) {
        console.warn('retrax: no sound:', error);
        this.context = null;
      }
    },
    buffer(id) {
      let buffer = this.buffers.get(id);
      if (!buffer && this.context && this.pcm.has(id)) {
        const pcm = this.pcm.get(id);
        try {
          buffer = this.context.createBuffer(pcm.channels.length, pcm.channels[0].length, pcm.rate);
          pcm.channels.forEach((samples, c) => buffer.copyToChannel(samples, c));
          this.buffers.set(id, buffer);
        } catch (error) {
          console.warn('retrax:', error);
          return null;
        }
      }
      return buffer || null;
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
      if (source.finish) source.finish();
    },
    // Starts a sound, cutting the one playing; null when it cannot play.
    start(id) {
      const context = this.context;
      if (!context || context.state === 'closed') return null;
      const buffer = this.buffer(id);
      if (!buffer) return null;
      this.stop();
      const source = context.createBufferSource();
      source.buffer = buffer;
      source.connect(context.destination);
      source.start();
      this.current = source;
      return source;
    },
    play(id) {
      this.start(id);
    },
    async playAndWait(id) {
      if (!this.context || !this.buffer(id)) return;
      if (this.context.state !== 'running' && this.resuming) await this.resuming;
      if (this.context.state !== 'running') return;
      // What was drawn before the sound is on screen before it starts.
      await Promise.race([new Promise((resolve) => requestAnimationFrame(() => resolve())),
        delay(kFrameShownTimeoutMs)]);
      const source = this.start(id);
      if (!source) return;
      await new Promise((resolve) => {
        const guard = setTimeout(resolve, source.buffer.duration * 1000 + kSoundEndGraceMs);
        source.finish = () => {
          clearTimeout(guard);
          resolve();
        };
        source.onended = () => {
          if (this.current === source) this.current = null;
          source.finish();
        };
      });
    },
    close() {
      this.stop();
      if (this.context) this.context.close().catch(() => {});
      this.context = null;
    },
  };

  // The samples of a WAV image as floats per channel, laid out as the core's reader finds them.
  function decodeWav(bytes) {
    const image = core._malloc(bytes.length);
    const out = core._malloc(6 * 4);
    if (!image || !out) return null;
    try {
      core.HEAPU8.set(bytes, image);
      if (!core._retraxParseWav(image, bytes.length, out)) return null;
      const [channelCount, rate, bits, blockAlign, offset, frames] = core.HEAP32.subarray(out >> 2, (out >> 2) + 6);
      if (frames <= 0 || rate < 3000 || rate > 768000) return null;
      const channels = Array.from({ length: channelCount }, () => new Float32Array(frames));
      const view = new DataView(bytes.buffer, bytes.byteOffset + offset, frames * blockAlign);
      for (let f = 0; f < frames; ++f) {
        for (let c = 0; c < channelCount; ++c) {
          channels[c][f] = bits === 8 ? (view.getUint8(f * blockAlign + c) - 128) / 128
            : view.getInt16(f * blockAlign + 2 * c, true) / 32768;
        }
      }
      return { rate, channels };
    } finally {
      core._free(image);
      core._free(out);
    }
  }

  // ---- keys and clicks

  const dialogOpen = () => document.querySelector('dialog[open]') !== null;

  // Keys other programs would act on that the game's window consumes without acting: its accelerators.
  function isAccelerator(e) {
    const key = e.key;
    if (e.ctrlKey && !e.shiftKey && /^[nospzxcv]$/i.test(key)) return true;
    if (e.ctrlKey && key === 'Insert') return true;
    if (e.shiftKey && !e.ctrlKey && (key === 'Insert' || key === 'Delete')) return true;
    return key === 'F6';
  }

  // KeyboardEvent to the virtual-key code the game acts on; keypad keys by their place on the keypad.
  function translateKey(e) {
    const numpad = /^Numpad([0-9])$/.exec(e.code);
    if (numpad) {
      if (/^[1-9]$/.test(e.key)) return vk.Numpad1 + Number(e.key) - 1;
      // Num Lock off: the keypad's Home, End, Insert and Delete are those keys; its arrows are nothing.
      switch (e.key) {
        case 'Home': return vk.Home;
        case 'End': return vk.End;
        case 'Insert': return vk.Insert;
        case 'Delete': return vk.Delete;
        default: return vk.None;
      }
    }
    if (e.code === 'NumpadDecimal' && e.key === 'Delete') return vk.Delete;
    switch (e.key) {
      case 'Tab': return vk.Tab;
      case 'F1': return vk.F1;
      case 'End': return vk.End;
      case 'Home': return vk.Home;
      case 'Insert': return vk.Insert;
      case 'Delete': return vk.Delete;
      default: return vk.None;
    }
  }

  function onKeyDown(e) {
    if (ended || dialogOpen()) return;
    // An open menu has the keyboard, as a desktop menu does.
    if (menus.open) {
      menus.onKey(e);
      return;
    }
    // The system's keys (menus, Alt+F4) are never the game's.
    if (e.altKey || e.metaKey) return;
    sounds.unlock();
    if (isAccelerator(e)) {
      e.preventDefault();
      return;
    }
    const code = translateKey(e);
    // The browser must not act on the game's keys (F1 help, Tab focus, Home and End scrolling).
    if (code !== vk.None || e.code.startsWith('Numpad')) e.preventDefault();
    post('key', code);
  }

  function onPointerDown(e) {
    if (ended || e.button !== 0 || !e.isPrimary) return;
    e.preventDefault();
    sounds.unlock();
    // The device pixel under the pointer, as the core maps device pixels to its logical ones.
    const rect = canvas.getBoundingClientRect();
    const x = Math.floor((e.clientX - rect.left) * scale + 1e-3);
    const y = Math.floor((e.clientY - rect.top) * scale + 1e-3);
    post('click', x, y);
  }

  // ---- menus

  const menus = {
    open: null,
    init() {
      for (const title of document.querySelectorAll('.menu-title')) {
        title.addEventListener('pointerdown', (e) => {
          e.preventDefault();
          sounds.unlock();
          if (this.open === title) this.close(); else this.show(title);
        });
        title.addEventListener('click', (e) => {
          // Keyboard activation of the title (pointer presses are handled above).
          if (e.detail === 0) {
            if (this.open === title) this.close(); else this.show(title);
          }
        });
        title.addEventListener('pointerenter', () => {
          if (this.open && this.open !== title) this.show(title);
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
    // The enable rules are asked as the menu opens, as the desktop asks them.
    show(title) {
      this.close();
      for (const item of this.itemsOf(title).querySelectorAll('.menu-item')) {
        item.disabled = !core || core._retraxCommandEnabled(Number(item.dataset.cmd)) === 0;
      }
      this.itemsOf(title).hidden = false;
      title.classList.add('open');
      this.open = title;
    },
    close() {
      if (!this.open) return;
      this.itemsOf(this.open).hidden = true;
      this.open.classList.remove('open');
      this.open = null;
      canvas.focus({ preventScroll: true });
    },
    // Escape closes, the arrows move; Enter and Space press the item in focus. Other keys do nothing here.
    onKey(e) {
      const items = [...this.itemsOf(this.open).querySelectorAll('.menu-item:not(:disabled)')];
      const at = items.indexOf(document.activeElement);
      if (e.key === 'Escape') {
        this.close();
      } else if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
        if (items.length) items[(at + (e.key === 'ArrowDown' ? 1 : items.length - 1) + items.length) % items.length].focus();
      } else if ((e.key === 'Enter' || e.key === ' ') && at >= 0) {
        return;
      }
      e.preventDefault();
    },
  };

  // ---- dialogs

  // Shows a modal dialog and settles when it closes; the game waits on it as on the desktop's modal loop.
  function showModal(dialog, place) {
    return new Promise((resolve) => {
      dialog.addEventListener('close', () => {
        canvas.focus({ preventScroll: true });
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

  // ---- start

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
    const [module] = await Promise.all([
      createRetraxCore({ frontend, locateFile: (path) => path }),
      loadFonts(),
    ]);
    core = module;
    await sounds.load();
    const seed = new Uint32Array(2);
    crypto.getRandomValues(seed);
    core._retraxCreate(seed[0], seed[1]);

    menus.init();
    namesDialog.init();
    $('about-ok').addEventListener('click', () => {});
    $('play-again').addEventListener('click', () => window.location.reload());
    window.addEventListener('keydown', onKeyDown);
    canvas.addEventListener('pointerdown', onPointerDown);
    canvas.addEventListener('contextmenu', (e) => e.preventDefault());
    canvas.tabIndex = 0;
    watchSize();
    post('resize');
    await window.retrax.settled();
    canvas.focus({ preventScroll: true });
    markReady();
  }

  start().catch((error) => {
    console.error('retrax: the game could not start:', error);
    document.body.textContent = 'RETRAX could not start in this browser: ' + error;
  });
})();
