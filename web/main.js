// Start-up: the module, the fonts and the sounds fetched together, the tables read, the page's parts built and
// wired, and the Home page painted; then the files kept for offline play.
import { app, $ } from './shared.js';
import { fontFiles, watchSize, flushCount, canvas } from './canvas.js';
import { frontend } from './imports.js';
import { post, idle, settled } from './events.js';
import { sounds } from './sounds.js';
import { onKeyDown, onKeyUp, onPointerDown, buildControls } from './input.js';
import { menus } from './menus.js';
import { namesDialog } from './dialogs.js';
import { keyTranslator, acceleratorOf, soundFiles } from './tables.js';

function fail(text) {
  $('loading').hidden = true;
  $('failure-text').textContent = text;
  $('failure').hidden = false;
}

async function loadFonts() {
  if (!document.fonts || typeof FontFace !== 'function') return;
  await Promise.all(fontFiles.map(async ([family, url, weight]) => {
    try {
      // The menus show in a stand-in face until it arrives; the canvas waits for it.
      const face = new FontFace(family, `url(${url})`, { weight, display: 'swap' });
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
  settled,
  flushes: flushCount,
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
  app.core = module;
  const exported = JSON.parse(app.core.ccall('retraxTables', 'string', [], []));
  app.tables = exported.tables;
  app.cmd.AppAbout = exported.aboutCommand;
  app.cmd.AppExit = app.tables.close.command;
  $('about-version').textContent = `RETRAX Version ${app.tables.version}`;
  $('about-notice').textContent = app.tables.aboutNotice;
  app.translateKey = keyTranslator(app.tables);
  app.acceleratorOf = acceleratorOf(app.tables);
  const soundsLoaded = sounds.load(soundFiles(app.tables, 'sounds'));
  const seed = new Uint32Array(2);
  crypto.getRandomValues(seed);
  app.core._retraxCreate(seed[0], seed[1]);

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
  await settled();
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
