// The canvas backend: the core's drawing calls on the page's canvas, in device pixels, and the canvas' size
// and resolution.
import { app, $ } from './shared.js';
import { post } from './events.js';

// The size of the default font, when a painter selects none.
const kDefaultFontSize = 12;

// The faces the painters name and what stands in for them, served with the page.
const kLiberation = 'RETRAX Liberation Sans';
const kGothic = 'RETRAX URW Gothic';
export const fontFiles = [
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

export const canvas = $('screen');
export const stage = $('stage');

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

export const backend = {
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
};

// Draws what is held back and leaves any clip: an event or a wait ends here.
export function releaseHeld() {
  retained.release();
  pen.unclip();
}

// Device pixels per CSS pixel of the canvas, as the core maps them.
export const deviceScale = () => scale;
export const flushCount = () => flushes;

// ---- size and resolution

let observedDevice = null;

// The canvas covers the stage in whole CSS pixels (the game's logical pixels) at the device's resolution.
// A new size keeps the old pixels at the top left and is white elsewhere, as the game expects.
export function resizeCanvas() {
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
  app.core._retraxResize(width, height, deviceWidth, deviceHeight, scale);
}

export function watchSize() {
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

