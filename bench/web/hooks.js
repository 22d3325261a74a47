// Injected before the page's own scripts: watches the page without changing what it does.
// window.__retraxBench gathers, on the page's clock (performance.now()):
//   readyAt  when window.retrax.ready resolved (the Home page painted)
//   keys     per keydown: its timeStamp, when it reached the window, and when the core's key call began and ended
//   sounds   per sound started: when, and the length of its buffer (which tells the sounds apart)
'use strict';
(() => {
  let markReady;
  const bench = { readyAt: null, keys: [], sounds: [], whenReady: new Promise((resolve) => { markReady = resolve; }) };
  Object.defineProperty(window, '__retraxBench', { value: bench });

  let api;
  Object.defineProperty(window, 'retrax', {
    configurable: true,
    get: () => api,
    set(value) {
      api = value;
      if (value && value.ready) {
        value.ready.then(() => {
          bench.readyAt = performance.now();
          markReady(bench.readyAt);
        });
      }
    },
  });

  // Capturing on the window: the first listener any key reaches.
  window.addEventListener('keydown', (e) => {
    bench.keys.push({ code: e.code, stamp: e.timeStamp, start: performance.now(), coreStart: null, coreEnd: null });
  }, true);

  // The core's ccall, wrapped as the module is made: the key call's span, to its end even if it suspends.
  function wrapCcall(module) {
    const ccall = module.ccall;
    module.ccall = function (name, ...rest) {
      const key = name === 'retraxKey' ? bench.keys[bench.keys.length - 1] : null;
      if (key) key.coreStart = performance.now();
      const result = ccall.call(this, name, ...rest);
      if (key) {
        const end = () => { key.coreEnd = performance.now(); };
        if (result && typeof result.then === 'function') result.then(end, end); else end();
        key.coreReturned = performance.now();
      }
      return result;
    };
    return module;
  }
  let create;
  Object.defineProperty(window, 'createRetraxCore', {
    configurable: true,
    get: () => create,
    set(factory) {
      create = typeof factory === 'function'
        ? (...args) => Promise.resolve(factory(...args)).then(wrapCcall)
        : factory;
    },
  });

  if (typeof AudioBufferSourceNode === 'function') {
    const start = AudioBufferSourceNode.prototype.start;
    AudioBufferSourceNode.prototype.start = function (...args) {
      bench.sounds.push({ at: performance.now(), duration: this.buffer ? this.buffer.duration : -1 });
      return start.apply(this, args);
    };
  }
})();
