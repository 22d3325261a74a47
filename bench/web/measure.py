"""The web page's figures in headless Chromium, written as JSON (a measurement, not a test).

  measure.py web --url URL --floor-url URL --site DIR --runs N --out FILE
      bundle size, page load to the painted Home page over N fresh profiles, and key to presented frame of
      matched and missed keys, and of a trivial page with a full-size and a 64x64 canvas (the browser's floor)
  measure.py report --web FILE --desktop FILE
      the table: web beside the desktop figures that scripts/bench-process printed
"""
import argparse
import json
import os
import re
import statistics
import subprocess
import sys
import time
import wave

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cdp import Browser, CdpError  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
# The page's own files; its script modules are added as the site has them (the service worker is not loaded).
BUNDLE = ['retrax-core.wasm', 'retrax-core.js', 'index.html', 'retrax.css']
LOAD_SIZE = (1280, 800)
KEY_SIZE = (1920, 1080)
MATCHED_KEYS = 24
MISSED_KEYS = 12
FLOOR_KEYS = 24
# The presented frame follows the handler within a frame or two; keys further apart never share one.
KEY_GAP_S = 0.15
# EventLatency and its stages are in 'input' too; more categories cost the keys measured some 0.4 ms.
TRACE_CATEGORIES = ['input']

# Keypad keys by direction from the dot, in CSS pixels of a quarter unit.
DIRECTIONS = {'7': (-1, -1), '8': (0, -1), '9': (1, -1), '4': (-1, 0), '6': (1, 0), '1': (-1, 1), '2': (0, 1),
              '3': (1, 1)}

# Finds the figure's red dot below the count box and judges each direction a quarter unit out: a non-white
# pixel is a stroke leaving the dot (a matched key), a white one none (a missed key).
FIND_DOT_JS = r'''(() => {
  const c = document.getElementById('screen');
  const k = c.width / c.clientWidth;
  const W = c.clientWidth, H = c.clientHeight;
  const U = Math.floor(H / 32);
  const IW = W - 2 * U, IH = H - 2 * U;
  const top = U + 4 * Math.floor(IH / 26) + 2;
  const l = U + Math.floor(IW * 3 / 10), r = U + Math.floor(IW * 7 / 10);
  // The figure area and a unit around it only: the whole canvas each time would load the collector.
  const x0 = Math.max(0, Math.floor((l - U) * k)), y0 = Math.max(0, Math.floor((top - U) * k));
  const w = Math.min(c.width, Math.ceil((r + U) * k)) - x0, h = c.height - y0;
  const img = c.getContext('2d').getImageData(x0, y0, w, h).data;
  const at = (x, y) => 4 * ((Math.floor(y * k) - y0) * w + Math.floor(x * k) - x0);
  let n = 0, sx = 0, sy = 0;
  for (let y = Math.floor(top * k); y < c.height; y++) {
    for (let x = Math.floor(l * k); x < Math.floor(r * k); x++) {
      const i = 4 * ((y - y0) * w + x - x0);
      if (img[i] === 255 && img[i + 1] === 0 && img[i + 2] === 0) { n++; sx += x; sy += y; }
    }
  }
  if (n !== Math.round(9 * k * k)) return null;
  const cx = sx / n / k, cy = sy / n / k, q = Math.floor(U / 4);
  const dirs = %s;
  const matched = [], missed = [];
  for (const [key, [dx, dy]] of Object.entries(dirs)) {
    const i = at(cx + dx * q, cy + dy * q);
    (img[i] === 255 && img[i + 1] === 255 && img[i + 2] === 255 ? missed : matched).push(key);
  }
  return { dot: [cx, cy], unit: U, matched, missed, size: [W, H] };
})()''' % json.dumps(DIRECTIONS)


# Where the load's time went, on the same clock as the ready time.
NAVIGATION_JS = r'''(() => {
  const n = performance.getEntriesByType('navigation')[0];
  const wasm = performance.getEntriesByType('resource').find((r) => r.name.endsWith('.wasm'));
  return { response: n.responseEnd, domContentLoaded: n.domContentLoadedEventEnd, load: n.loadEventEnd,
           wasm: wasm ? wasm.responseEnd : null };
})()'''


def median(values):
    return statistics.median(values) if values else None


def bundle_sizes(site):
    rows = []
    modules = sorted(n for n in os.listdir(site) if n.endswith('.js') and n not in BUNDLE and n != 'sw.js')
    for name in BUNDLE + modules:
        with open(os.path.join(site, name), 'rb') as f:
            raw = f.read()
        packed = subprocess.run(['gzip', '-9', '-c'], input=raw, stdout=subprocess.PIPE, check=True).stdout
        rows.append({'file': name, 'raw': len(raw), 'gzip': len(packed)})
    return rows


def open_page(size, url, log_path):
    """A fresh browser whose page viewport is exactly size, with the hooks in place, at url; and the load's
    times."""
    width, height = size
    browser = Browser(width, height, log_path=log_path)
    try:
        browser.attach_page()
        # The headless window keeps room for a browser frame: grow it until the viewport is the asked size.
        window = browser.send('Browser.getWindowForTarget', {'targetId': browser.target}, session=False)['windowId']
        for _ in range(50):
            inner = browser.evaluate('[innerWidth, innerHeight]')
            if inner == [width, height]:
                break
            bounds = browser.send('Browser.getWindowBounds', {'windowId': window}, session=False)['bounds']
            browser.send('Browser.setWindowBounds', {'windowId': window, 'bounds': {
                'width': bounds['width'] + width - inner[0], 'height': bounds['height'] + height - inner[1]}},
                         session=False)
            time.sleep(0.05)
        browser.send('Page.enable')
        with open(os.path.join(HERE, 'hooks.js')) as f:
            browser.send('Page.addScriptToEvaluateOnNewDocument', {'source': f.read()})
        browser.drain_events()
        browser.send('Page.navigate', {'url': url})
        browser.wait_event('Page.loadEventFired')
        ready = browser.evaluate('''Promise.race([window.__retraxBench.whenReady,
          new Promise((_, reject) => setTimeout(() => reject(new Error('the page did not become ready')), 30000))])''')
        viewport = browser.evaluate('[innerWidth, innerHeight, devicePixelRatio]')
        return browser, {'ready': ready, **browser.evaluate(NAVIGATION_JS)}, viewport
    except BaseException:
        browser.close()
        raise


def page_loads(url, runs, log_path):
    loads = []
    viewport = None
    for _ in range(runs):
        browser, load, viewport = open_page(LOAD_SIZE, url, log_path)
        browser.close()
        loads.append(load)
    return {'runs': loads, 'viewport': viewport}


def key_event(browser, digit, kind):
    # rawKeyDown alone: the page cancels keypad keys, so no character follows a real one either.
    return browser.send('Input.dispatchKeyEvent', {
        'type': kind, 'code': f'Numpad{digit}', 'key': digit, 'windowsVirtualKeyCode': 0x60 + int(digit),
        'nativeVirtualKeyCode': 0x60 + int(digit), 'location': 3})


def press_end(browser):
    for kind in ('rawKeyDown', 'keyUp'):
        browser.send('Input.dispatchKeyEvent', {'type': kind, 'code': 'End', 'key': 'End',
                                                'windowsVirtualKeyCode': 0x23, 'nativeVirtualKeyCode': 0x23})
    browser.evaluate('window.retrax.settled()')


def start_tracing(browser):
    browser.send('Tracing.start', {'traceConfig': {'includedCategories': TRACE_CATEGORIES,
                                                   'recordMode': 'recordAsMuchAsPossible'},
                                   'transferMode': 'ReportEvents'}, session=False)


def stop_tracing(browser):
    browser.send('Tracing.end', session=False)
    events = []
    while True:
        event = browser.wait_event_any(('Tracing.dataCollected', 'Tracing.tracingComplete'), timeout=120)
        if event['method'] == 'Tracing.tracingComplete':
            return events
        events.extend(event['params']['value'])


def event_latencies(trace):
    """Each KEY_PRESSED EventLatency: begin and end (µs, the monotonic clock), whether a frame was presented,
    and the span of the renderer's main thread."""
    open_spans = {}
    out = []
    for e in sorted((e for e in trace if e.get('cat', '').startswith('cc,benchmark,input') and e.get('ph') in 'be'),
                    key=lambda e: e['ts']):
        track = (e['pid'], e['tid'], json.dumps(e.get('id2') or e.get('id')))
        if e['name'] == 'EventLatency' and e['ph'] == 'b':
            open_spans[track] = {'type': e['args'].get('event_latency', {}).get('event_type'), 'begin': e['ts'],
                                 'stages': {}}
        elif track in open_spans:
            span = open_spans[track]
            if e['name'] == 'EventLatency':
                span['end'] = e['ts']
                out.append(open_spans.pop(track))
            elif e['ph'] == 'b':
                span['stages'].setdefault(e['name'], [e['ts'], None])
            else:
                stage = span['stages'].get(e['name'])
                if stage:
                    stage[1] = e['ts']
    for span in out:
        span['presented'] = 'SubmitCompositorFrameToPresentationCompositorFrame' in span['stages']
        main = span['stages'].get('RendererMainProcessing')
        span['main_ms'] = (main[1] - main[0]) / 1000 if main and main[1] else None
        span['ms'] = (span['end'] - span['begin']) / 1000
        span['phases'] = phases(span)
    return [s for s in out if s['type'] == 'KEY_PRESSED']


def phases(span):
    """The span cut where the renderer's main thread starts and ends, the commit starts, and the frame is
    submitted to the display compositor (ms), when all are in the trace."""
    st = span['stages']
    try:
        marks = [span['begin'], st['RendererMainProcessing'][0], st['RendererMainProcessing'][1], st['Commit'][0],
                 st['SubmitCompositorFrameToPresentationCompositorFrame'][0], span['end']]
    except (KeyError, TypeError):
        return None
    if None in marks:
        return None
    return dict(zip(PHASES, ((b - a) / 1000 for a, b in zip(marks, marks[1:]))))


PHASES = ['to renderer main', 'renderer main', 'to commit', 'commit to submit', 'submit to presentation']


def attach_latencies(presses, trace):
    spans = event_latencies(trace)
    for press in presses:
        # The browser stamps a key as it receives it, between sending it and its acknowledgement.
        lo, hi = press['sent'] * 1e6 - 1000, press['acked'] * 1e6 + 1000
        found = [s for s in spans if lo <= s['begin'] <= hi]
        press['latency'] = found[0] if len(found) == 1 else None


def sound_lengths(site):
    lengths = {}
    for name in ('stroke', 'miss', 'win', 'loss'):
        with wave.open(os.path.join(site, 'sounds', f'{name}.wav')) as w:
            lengths[name] = w.getnframes() / w.getframerate()
    return lengths


def classify(sounds, lengths):
    """matched (no sound), missed (the miss sound), or the round's end (a win or loss sound)."""
    names = [min(lengths, key=lambda n: abs(lengths[n] - s['duration'])) for s in sounds]
    if 'win' in names or 'loss' in names:
        return 'round end'
    if 'miss' in names:
        return 'missed'
    return 'matched'


def game_keys(url, site, log_path):
    browser, _, viewport = open_page(KEY_SIZE, url, log_path)
    lengths = sound_lengths(site)
    try:
        press_end(browser)
        start_tracing(browser)
        presses = []
        want = {'matched': MATCHED_KEYS, 'missed': MISSED_KEYS}
        got = {'matched': 0, 'missed': 0}
        pattern = ['matched', 'matched', 'missed']
        deadline = time.monotonic() + 150
        while any(got[k] < want[k] for k in want) and time.monotonic() < deadline:
            plan = next(k for k in pattern[len(presses) % 3:] + pattern if got[k] < want[k])
            state = None
            for _ in range(24):
                browser.evaluate('window.retrax.settled()')
                state = browser.evaluate(FIND_DOT_JS)
                if state and state[plan]:
                    break
                time.sleep(0.25)
            if not (state and state[plan]):
                press_end(browser)
                continue
            digit = state[plan][0]
            time.sleep(0.05)
            marks = browser.evaluate('[window.__retraxBench.keys.length, window.__retraxBench.sounds.length]')
            sent = time.monotonic()
            key_event(browser, digit, 'rawKeyDown')
            acked = time.monotonic()
            browser.evaluate('window.retrax.settled()')
            time.sleep(KEY_GAP_S)
            key_event(browser, digit, 'keyUp')
            page = browser.evaluate(f'''({{
              keys: window.__retraxBench.keys.slice({marks[0]}),
              sounds: window.__retraxBench.sounds.slice({marks[1]}) }})''')
            kind = classify(page['sounds'], lengths)
            key = page['keys'][0] if page['keys'] else {}
            handler = (key['coreEnd'] - key['start']) if key.get('coreEnd') is not None else None
            presses.append({'digit': digit, 'plan': plan, 'kind': kind, 'sent': sent, 'acked': acked,
                            'handler_ms': handler,
                            'core_ms': (key['coreEnd'] - key['coreStart']) if handler is not None else None})
            if kind in got:
                got[kind] += 1
            else:
                # A won or lost round pauses before it draws the next figure, stroke by stroke.
                time.sleep(3)
                browser.evaluate('window.retrax.settled()')
                time.sleep(0.5)
        trace = stop_tracing(browser)
    finally:
        browser.close()
    attach_latencies(presses, trace)
    return {'viewport': viewport, 'presses': presses}


def floor_keys(url, log_path):
    browser, _, viewport = open_page(KEY_SIZE, url, log_path)
    try:
        start_tracing(browser)
        presses = []
        for _ in range(FLOOR_KEYS):
            sent = time.monotonic()
            key_event(browser, '5', 'rawKeyDown')
            acked = time.monotonic()
            time.sleep(KEY_GAP_S)
            key_event(browser, '5', 'keyUp')
            presses.append({'sent': sent, 'acked': acked, 'kind': 'floor'})
        trace = stop_tracing(browser)
    finally:
        browser.close()
    attach_latencies(presses, trace)
    return {'viewport': viewport, 'presses': presses}


def chromium_version():
    try:
        return subprocess.run(['/usr/bin/chromium', '--version'], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                              text=True, timeout=30).stdout.strip()
    except (OSError, subprocess.SubprocessError):
        return 'chromium'


def web(args):
    log_path = args.out + '.chromium.log'
    result = {
        'date': time.strftime('%Y-%m-%d', time.gmtime()),
        'cores': os.cpu_count(),
        'chromium': chromium_version(),
        'bundle': bundle_sizes(args.site),
        'load': page_loads(args.url, args.runs, log_path),
        'keys': game_keys(args.url, args.site, log_path),
        'floor': floor_keys(args.floor_url, log_path),
        'floor_small': floor_keys(args.floor_url + '?canvas=64x64', log_path),
    }
    with open(args.out, 'w') as f:
        json.dump(result, f, indent=1)


# ---- the table

def fmt(ms, digits=1):
    return 'n/a' if ms is None else f'{ms:.{digits}f} ms'


def presented(presses, kind):
    return [p['latency'] for p in presses if p['kind'] == kind and p.get('latency') and p['latency']['presented']]


def latency_text(presses, kind):
    chosen = [p for p in presses if p['kind'] == kind]
    shown = [s['ms'] for s in presented(presses, kind)]
    if not shown:
        return 'n/a'
    text = f'median {fmt(median(shown))}, worst {fmt(max(shown))} ({len(shown)} keys)'
    if len(chosen) > len(shown):
        text += f'; {len(chosen) - len(shown)} without a presented frame in the trace'
    return text


def phase_text(presses, kind):
    rows = [s['phases'] for s in presented(presses, kind) if s.get('phases')]
    if not rows:
        return 'n/a'
    return ', '.join(f'{name} {median([r[name] for r in rows]):.2f}' for name in PHASES) + f' ms ({len(rows)} keys)'


def spread_text(values, digits=2):
    return f'median {fmt(median(values), digits)}, worst {fmt(max(values, default=None), digits)}'


def desktop_figures(path):
    figures = {}
    try:
        with open(path) as f:
            text = f.read()
    except OSError:
        return figures
    patterns = {
        'paint': r'start to Home page painted\s+median of (\d+): ([\d.]+) ms',
        'map': r'start to window mapped\s+median of (\d+): ([\d.]+) ms',
        'key': r'key to frame, matched move\s+median ([\d.]+) ms, worst ([\d.]+) ms over (\d+) moves',
        'rss': r'resident memory, Home page\s+(\d+) kB',
    }
    for name, pattern in patterns.items():
        m = re.search(pattern, text)
        if m:
            figures[name] = m.groups()
    return figures


def report(args):
    with open(args.web) as f:
        r = json.load(f)
    d = desktop_figures(args.desktop)
    raw = sum(b['raw'] for b in r['bundle'])
    packed = sum(b['gzip'] for b in r['bundle'])
    loads = [run['ready'] for run in r['load']['runs']]
    presses = r['keys']['presses']
    floor = r['floor']['presses']
    small = r['floor_small']['presses']

    def of(kind, field):
        return [p[field] for p in presses if p['kind'] == kind and p[field] is not None]

    disagree = sum(1 for p in presses if p['kind'] in ('matched', 'missed') and p['kind'] != p['plan'])
    ends = sum(1 for p in presses if p['kind'] == 'round end')
    desktop_key = (f"median {d['key'][0]} ms, worst {d['key'][1]} ms ({d['key'][2]} moves, 1280x800)"
                   if 'key' in d else 'n/a')
    rows = [
        ('Bundle: wasm, core JS, page JS, names JS, HTML, CSS (no fonts, sounds)',
         f'{raw / 1024:.1f} KiB raw, {packed / 1024:.1f} KiB gzip -9', '', 'under 400 KB gzipped'),
        (f'Load to painted Home page, {LOAD_SIZE[0]}x{LOAD_SIZE[1]} (median, range of {len(loads)})',
         f'{fmt(median(loads))} ({min(loads):.0f}-{max(loads):.0f} ms)',
         f"{d['paint'][1]} ms (median of {d['paint'][0]})" if 'paint' in d else 'n/a', ''),
        (f'Matched key to presented frame, {KEY_SIZE[0]}x{KEY_SIZE[1]}', latency_text(presses, 'matched'),
         desktop_key, 'under 4 ms'),
        ('Missed key to presented frame', latency_text(presses, 'missed'), '', ''),
        ("Page's handler, keydown to the core call's end: matched", spread_text(of('matched', 'handler_ms')), '', ''),
        ("Page's handler, keydown to the core call's end: missed", spread_text(of('missed', 'handler_ms')), '', ''),
        ('Floor: a page whose keydown fills one 8x8 rect on a canvas filling the viewport',
         latency_text(floor, 'floor'), '', ''),
        ('Floor with a 64x64 canvas', latency_text(small, 'floor'), '', ''),
    ]
    print(f"\nWeb page figures ({r['date']}, {r['cores']} cores, {r['chromium']}, headless, software rendering)\n")
    print('| Figure | Web page | Desktop (scripts/bench-process) | Goal |')
    print('|---|---|---|---|')
    for row in rows:
        print('| ' + ' | '.join(row) + ' |')
    print('\nBundle files (bytes raw/gzip -9): ' +
          ', '.join(f"{b['file']} {b['raw']}/{b['gzip']}" for b in r['bundle']) + f' = {raw}/{packed}')
    print(f"Load runs, ready (ms): {', '.join(f'{t:.0f}' for t in loads)}; viewport {r['load']['viewport']}")
    for mark in ('response', 'wasm', 'domContentLoaded', 'load'):
        values = [run[mark] for run in r['load']['runs'] if run.get(mark)]
        if values:
            print(f'  median {mark}: {median(values):.0f} ms')
    print(f"Keys: viewport {r['keys']['viewport']}; {len(presses)} presses, {ends} ended a round (left out), "
          f"{disagree} classified otherwise than the pixels predicted")
    print(f"  core call alone: matched {spread_text(of('matched', 'core_ms'))}; "
          f"missed {spread_text(of('missed', 'core_ms'))}")
    print('Medians of the key-to-frame phases (trace):')
    for name, kind, chosen in (('matched', 'matched', presses), ('missed', 'missed', presses),
                               ('floor', 'floor', floor), ('floor, 64x64 canvas', 'floor', small)):
        print(f'  {name}: {phase_text(chosen, kind)}')
    if 'map' in d:
        print(f"Desktop: start to window mapped {d['map'][1]} ms; resident memory on Home "
              f"{d['rss'][0] if 'rss' in d else 'n/a'} kB")


def main():
    parser = argparse.ArgumentParser()
    sub = parser.add_subparsers(dest='command', required=True)
    w = sub.add_parser('web')
    w.add_argument('--url', required=True)
    w.add_argument('--floor-url', required=True)
    w.add_argument('--site', required=True)
    w.add_argument('--runs', type=int, default=5)
    w.add_argument('--out', required=True)
    p = sub.add_parser('report')
    p.add_argument('--web', required=True)
    p.add_argument('--desktop', required=True)
    args = parser.parse_args()
    try:
        (web if args.command == 'web' else report)(args)
    except CdpError as error:
        sys.exit(f'bench-web: {error}')


if __name__ == '__main__':
    main()
