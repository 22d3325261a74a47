#!/usr/bin/python3
"""The web page as a player meets it, in headless Chromium with a private audio server.

    web_test.py --site DIR [--artefacts DIR]

Serves DIR (what `scripts/web --build-only` leaves) on localhost and drives the page with real input events
through the DevTools protocol: the Home page's pixels and title, a game started with End, a round won with
keypad keys, clicks and a touch, a missed key, the count box, the Scores screen, the names dialog, the menus
and their enable rules, About and Exit; then the figure's pixels and a click at 150 %. Sounds are checked from
a hook on the page's audio nodes (which started, in order, and their lengths) and from what reached the
audio server's sink. Every wait is for a state, never for a time.
"""
import argparse
import functools
import http.server
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time
import traceback

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

WHITE, BLACK, RED = (255, 255, 255), (0, 0, 0), (255, 0, 0)
BEIGE, PINK, KEYPAD_BLUE = (248, 232, 212), (255, 222, 255), (0, 201, 255)
GREEN, YELLOW = (0, 255, 0), (255, 255, 0)

STROKE_S, MISS_S, WIN_S, LOSS_S = 0.039, 0.250, 1.040, 1.000

# Keypad key by direction (dx, dy), with its DevTools key code.
KEYPAD = {(-1, -1): 7, (0, -1): 8, (1, -1): 9, (-1, 0): 4, (1, 0): 6, (-1, 1): 1, (0, 1): 2, (1, 1): 3}
DIRECTION = {k: d for d, k in KEYPAD.items()}
NAMED_KEYS = {'End': 0x23, 'Home': 0x24, 'Tab': 0x09, 'F1': 0x70, 'Insert': 0x2D, 'Delete': 0x2E}

TITLE = re.compile(r'^RETRAX, the Retracing Challenge -- \d\d/\d\d/\d\d \d\d:\d\d:\d\d -- Version ZU604  '
                   r'~~~~~  Active Player:  (.*)$')

# Records, from before the page's own script runs: each sound started (its length), each fill and text drawn
# on the game's canvas tagged with the number of sounds started before it, and whether each key's default
# action was prevented.
HOOKS = r"""
(() => {
  const t = window.__test = { sounds: [], fills: [], texts: [], keys: [], errors: [], record: false };
  const error = console.error;
  console.error = (...args) => {
    t.errors.push(args.map(String).join(' '));
    return error.apply(console, args);
  };
  window.addEventListener('error', (e) => t.errors.push(String(e.message)));
  window.addEventListener('unhandledrejection', (e) => t.errors.push(String(e.reason)));
  const start = AudioBufferSourceNode.prototype.start;
  AudioBufferSourceNode.prototype.start = function (...args) {
    t.sounds.push({ length: this.buffer ? this.buffer.duration : -1, state: this.context.state });
    return start.apply(this, args);
  };
  const fillRect = CanvasRenderingContext2D.prototype.fillRect;
  CanvasRenderingContext2D.prototype.fillRect = function (x, y, w, h) {
    if (t.record && this.canvas.id === 'screen') t.fills.push([t.sounds.length, this.fillStyle, x, y, w, h]);
    return fillRect.call(this, x, y, w, h);
  };
  const fillText = CanvasRenderingContext2D.prototype.fillText;
  CanvasRenderingContext2D.prototype.fillText = function (text, x, y, ...rest) {
    if (this.canvas.id === 'screen') t.texts.push([t.sounds.length, String(text), x, y]);
    return fillText.call(this, text, x, y, ...rest);
  };
  window.addEventListener('keydown', (e) => setTimeout(() => t.keys.push([e.code, e.defaultPrevented])), true);
})();
"""

fails = 0


def log(message):
    print(f'[{time.strftime("%H:%M:%S")}] {message}', flush=True)


def check(what, ok, detail=''):
    global fails
    if ok:
        log(f'ok    {what}')
    else:
        fails += 1
        log(f'FAIL  {what}' + (f': {detail}' if detail else ''))
    return ok


class Stop(Exception):
    pass


def require(what, ok, detail=''):
    if not check(what, ok, detail):
        raise Stop(what)


def poll(condition, timeout=60, step=0.05):
    """Waits for a state; the timeout only stops a hung page, it is no measure of speed."""
    end = time.monotonic() + timeout
    while True:
        value = condition()
        if value or time.monotonic() > end:
            return value
        time.sleep(step)


# ---- servers ---------------------------------------------------------------------------------------------

class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, '.wasm': 'application/wasm'}

    def log_message(self, *args):
        pass


def serve(site):
    server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), functools.partial(QuietHandler, directory=site))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


class AudioServer:
    """The project's private PulseAudio with a null sink, and a recording of its monitor."""

    def __init__(self, work):
        self.dir = os.path.join(work, 'pulse')
        self.script = os.path.join(ROOT, 'tests', 'support', 'audio-server.sh')
        out = subprocess.run(['bash', self.script, 'start', self.dir], check=True, capture_output=True, text=True,
                             env={**os.environ, 'AUDIO_SERVER': 'pulseaudio', 'AUDIO_SERVER_FEEDER': '0',
                                  'AUDIO_SERVER_OWNER': str(os.getpid())}).stdout
        self.env = dict(line.split('=', 1) for line in out.splitlines() if '=' in line)
        self.recording = None

    def record(self, path):
        self.path = path
        self.recording = subprocess.Popen(
            # Room to spare: a recorder late on a busy machine loses what its buffer cannot hold.
            ['parec', '--latency-msec=100', '-d', self.env['RETRAX_NULL_SINK'] + '.monitor', '--raw',
             '--format=s16le', '--rate=22050', '--channels=1'], stdout=open(path, 'wb'),
            stderr=subprocess.DEVNULL, env={**os.environ, **self.env})
        poll(lambda: os.path.getsize(path) > 0, 10)

    def stop_recording(self):
        if self.recording:
            time.sleep(0.3)  # what the server still holds of the recording
            self.recording.terminate()
            self.recording.wait(10)
            self.recording = None
        with open(self.path, 'rb') as f:
            data = f.read()
        return [abs(int.from_bytes(data[i:i + 2], 'little', signed=True)) for i in range(0, len(data) - 1, 2)]

    def stop(self):
        if self.recording:
            self.recording.kill()
        subprocess.run(['bash', self.script, 'stop', self.dir], capture_output=True)


def loud_stretches(samples, rate=22050, threshold=600, gap_ms=30):
    """The loud stretches of a recording, quiet gaps shorter than gap_ms inside: for each, the seconds in it
    that were loud. A busy machine's audio server may leave holes in a sound; a wide gap_ms joins the pieces,
    and the loud time still tells a second-long sound from a run of short ones."""
    window = rate // 1000
    peaks = [max(samples[i:i + window]) for i in range(0, len(samples) - window + 1, window)]
    stretches, loud, quiet = [], 0, 0
    for peak in peaks + [0] * (gap_ms + 1):
        if peak >= threshold:
            loud += 1
            quiet = 0
        elif loud:
            quiet += 1
            if quiet > gap_ms:
                stretches.append(loud / 1000)
                loud, quiet = 0, 0
    return stretches


# ---- the browser -----------------------------------------------------------------------------------------

class Page:
    def __init__(self, url, profile, env, scale, size=(1280, 800)):
        options = webdriver.ChromeOptions()
        options.binary_location = '/usr/bin/chromium'
        for flag in ('--headless=new', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
                     '--disable-background-networking', '--disable-component-update', '--disable-sync',
                     '--disable-dev-shm-usage', f'--user-data-dir={profile}', f'--window-size={size[0]},{size[1]}',
                     f'--force-device-scale-factor={scale}'):
            options.add_argument(flag)
        service = Service('/usr/bin/chromedriver', env={**os.environ, **env})
        self.driver = webdriver.Chrome(service=service, options=options)
        self.driver.set_script_timeout(120)
        self.cdp('Page.addScriptToEvaluateOnNewDocument', {'source': HOOKS})
        self.driver.get(url)
        require('the page starts the game (retrax.ready)',
                self.wait_js('return window.retrax && window.retrax.ready'), self.console())
        self.scale = self.js('return window.devicePixelRatio')
        self.client = self.js('const s = document.getElementById("stage"); return [s.clientWidth, s.clientHeight]')
        self.origin = self.js('const r = document.getElementById("stage").getBoundingClientRect();'
                              'return [r.left, r.top]')
        self.layout()

    def close(self):
        try:
            self.driver.quit()
        except Exception:
            pass

    def cdp(self, command, params=None):
        return self.driver.execute_cdp_cmd(command, params or {})

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def wait_js(self, expression):
        """Awaits a promise-valued expression (given as `return ...`) in the page."""
        return self.driver.execute_async_script(
            'const done = arguments[arguments.length - 1];'
            f'Promise.resolve((() => {{ {expression}; }})()).then(() => done(true), (e) => done(String(e)));') is True

    def settled(self):
        return self.wait_js('return window.retrax.settled()')

    def console(self):
        try:
            return self.js('return document.body.innerText.slice(0, 300)')
        except Exception as error:
            return str(error)

    # The game's layout arithmetic, in client (CSS) pixels, for the present client size.
    def layout(self):
        w, h = self.client
        u = h // 32
        self.u = u
        il, it, ir, ib = u, u, w - u, h - u
        iw, ih = ir - il, ib - it
        kb = ib - 3
        kt = kb - u + 2
        kx = il + (iw * 7) // 10 + 2 * u
        self.keypad = {
            7: (kx - 2 * u, kt - u, kx - u - 2, kt - 2), 8: (kx - u, kt - u, kx - 2, kt - 2),
            9: (kx, kt - u, kx + u - 2, kt - 2), 4: (kx - 2 * u, kt, kx - u - 2, kb), 6: (kx, kt, kx + u - 2, kb),
            1: (kx - 2 * u, kb + 2, kx - u - 2, kb + u), 2: (kx - u, kb + 2, kx - 2, kb + u),
            3: (kx, kb + 2, kx + u - 2, kb + u)}
        cb = ih // 26
        cl, cr = il + (iw * 3) // 10 + 2, il + (iw * 7) // 10 - 6
        self.count_label = (cl, it, cr, it + cb)
        self.count_value = (cl, it + cb, cr, it + 2 * cb)
        self.round_cell = (cl, it + 2 * cb, cr, it + 3 * cb)
        self.points_cell = (cl, it + 3 * cb, cr, it + 4 * cb)
        self.figure_area = (il + (iw * 3) // 10, it + 4 * cb + 2, il + (iw * 7) // 10, ib)
        fl, fr = w // 24, w - w // 24
        self.home_frame = (fl, ((fr - fl) // 33 * 3) // 2, fr)

    # ---- input, as the browser receives it from a keyboard, mouse or touch screen

    def key(self, name):
        if isinstance(name, int):
            params = {'code': f'Numpad{name}', 'key': str(name), 'windowsVirtualKeyCode': 0x60 + name,
                      'location': 3}
        else:
            params = {'code': name, 'key': name, 'windowsVirtualKeyCode': NAMED_KEYS[name]}
        self.cdp('Input.dispatchKeyEvent', {'type': 'rawKeyDown', **params})
        self.cdp('Input.dispatchKeyEvent', {'type': 'keyUp', **params})

    def click_page(self, x, y):
        """A left click at a point of the page (CSS pixels)."""
        for kind in ('mouseMoved', 'mousePressed', 'mouseReleased'):
            self.cdp('Input.dispatchMouseEvent', {'type': kind, 'x': x, 'y': y, 'button': 'left', 'clickCount': 1})

    def click_at(self, x, y):
        """A left click at a client point of the view."""
        self.click_page(self.origin[0] + x, self.origin[1] + y)

    def click_element(self, selector):
        """A left click at the middle of an element (an id, or a CSS selector)."""
        if selector[0].isalpha():
            selector = '#' + selector
        r = self.js('const r = document.querySelector(arguments[0]).getBoundingClientRect();'
                    'return [r.left + r.width / 2, r.top + r.height / 2]', selector)
        self.click_page(*r)

    def touch_at(self, x, y):
        point = {'x': self.origin[0] + x, 'y': self.origin[1] + y}
        self.cdp('Input.dispatchTouchEvent', {'type': 'touchStart', 'touchPoints': [point]})
        self.cdp('Input.dispatchTouchEvent', {'type': 'touchEnd', 'touchPoints': []})

    # ---- what the canvas shows, in device pixels read back from it

    def pixels(self, area=None):
        """RGB rows of a client rectangle of the canvas, at device resolution."""
        s = self.scale
        l, t, r, b = area or (0, 0, self.client[0], self.client[1])
        data = self.js(
            'const c = document.getElementById("screen"); const [x, y, w, h] = arguments;'
            'const d = c.getContext("2d").getImageData(x, y, w, h).data;'
            'let out = ""; for (let i = 0; i < d.length; i += 4) out += String.fromCharCode(d[i], d[i + 1], d[i + 2]);'
            'return [w, out];', round(l * s), round(t * s), round((r - l) * s), round((b - t) * s))
        width, raw = data
        raw = raw.encode('latin-1')
        rows = []
        for y in range(len(raw) // (3 * width)):
            row = raw[3 * width * y:3 * width * (y + 1)]
            rows.append([tuple(row[i:i + 3]) for i in range(0, len(row), 3)])
        return rows

    def pixel(self, x, y):
        """The colour at a client point (the device pixel at its top left)."""
        return self.pixels((x, y, x + 1 / self.scale, y + 1 / self.scale))[0][0]

    def device_pixel(self, x, y):
        return self.pixels((x / self.scale, y / self.scale, (x + 1) / self.scale, (y + 1) / self.scale))[0][0]

    def colours(self, area):
        found = {}
        for row in self.pixels(area):
            for p in row:
                found[p] = found.get(p, 0) + 1
        return found

    def canvas_digest(self):
        return self.js('const c = document.getElementById("screen");'
                       'const d = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;'
                       'let h = 2166136261; for (let i = 0; i < d.length; ++i) h = Math.imul(h ^ d[i], 16777619);'
                       'return [c.width, c.height, h >>> 0].join(":");')

    def is_home(self):
        w, h = self.client
        fl, ft, fr = self.home_frame
        return (self.pixel(1, h - 2) == BLACK and self.pixel(w - 2, h // 2) == BLACK
                and self.pixel(fl + 8, ft + 8) == BEIGE and self.pixel(fr - 8, ft + 8) == BEIGE)

    def is_play(self):
        k = self.keypad[6]
        return self.pixel(2, 2) == WHITE and self.pixel(k[0] + 1, k[1] + 1) == KEYPAD_BLUE

    def is_scores(self):
        w, h = self.client
        return self.pixel(2, 2) == PINK and self.pixel(w - 3, h - 3) == PINK

    def menu_enabled(self, menu):
        """Opens a menu, reads which of its items are enabled, and closes it."""
        self.click_element(menu)
        enabled = self.js(f'return [...document.querySelectorAll("#{menu}-items .menu-item")].map((b) => !b.disabled)')
        self.click_element(menu)
        return enabled

    def title(self):
        # document.title collapses runs of spaces; the element keeps the text as the game set it.
        return self.js('return document.querySelector("title").textContent')

    def hook(self, what):
        return self.js(f'return window.__test.{what}')

    def sounds(self):
        return [s['length'] for s in self.hook('sounds')]

    def last_text_in(self, area):
        """The last text the game drew with its origin inside a client rectangle."""
        s = self.scale
        l, t, r, b = (v * s for v in area)
        found = [text for _, text, x, y in self.hook('texts') if l <= x < r and t <= y <= b + 2 * s]
        return found[-1] if found else None

    def count(self):
        return self.last_text_in(self.count_value)

    def dot(self):
        """The device-pixel centre of the red dot last drawn: nine pixel squares, its own first."""
        s = self.scale
        squares = [f for f in self.hook('fills') if f[1] == '#ff0000' and f[4] <= s + 1 and f[5] <= s + 1]
        if len(squares) < 9:
            return None
        first = squares[-9]
        return (first[2] + first[4] / 2, first[3] + first[5] / 2)


def same_lengths(found, wanted, tolerance=0.01):
    return len(found) == len(wanted) and all(abs(f - w) <= tolerance for f, w in zip(found, wanted))


def strokes_of(fills, first_sound, last_sound):
    """The device-pixel bounds of each stroke drawn between the sounds with those numbers: a stroke's line is
    drawn, then its sound starts."""
    strokes = []
    for tag in range(first_sound, last_sound + 1):
        rects = [f for f in fills if f[0] == tag]
        if not rects:
            return None
        strokes.append((min(f[2] for f in rects), min(f[3] for f in rects),
                        max(f[2] + f[4] for f in rects), max(f[3] + f[5] for f in rects)))
    return strokes


def retrace(dot, strokes, scale):
    """The keypad keys that retrace strokes (last first) from the dot, device-pixel centre."""
    x, y = dot
    keys = []
    for left, top, right, bottom in reversed(strokes):
        step = []
        for lo, hi, at in ((left, right, x), (top, bottom, y)):
            if hi - lo <= 3 * scale:
                step.append((0, at))
            else:
                far = hi - scale / 2 if abs(at - lo) < abs(at - hi) else lo + scale / 2
                step.append((1 if far > at else -1, far))
        (dx, x), (dy, y) = step
        if (dx, dy) not in KEYPAD:
            return None
        keys.append(KEYPAD[(dx, dy)])
    return keys, (x, y)


def leaving(page, at):
    """Directions in which a stroke leaves a device point, judged a quarter unit out."""
    q = page.u * page.scale / 4
    return [d for d in KEYPAD if page.device_pixel(int(at[0] + d[0] * q), int(at[1] + d[1] * q)) != WHITE]


# ---- the tests -------------------------------------------------------------------------------------------

def play_at_100(page, audio, work):
    # -- the Home page
    require('the Home page is painted: black around the beige panel', page.is_home())
    m = TITLE.match(page.title())
    check('the title names the game, the time, the version and player A', bool(m) and m.group(1) == 'A',
          page.title())
    home_colours = page.colours((0, 0) + tuple(page.client))
    check('the Home page has only solid colours where it has no text',
          BLACK in home_colours and BEIGE in home_colours and home_colours[BLACK] > page.client[0] * 10)

    # -- menus on the Home page: the enable rules are the game's
    page.click_element('menu-file')
    enabled = page.js('return [...document.querySelectorAll("#menu-file-items .menu-item")]'
                      '.map((b) => [b.textContent, !b.disabled, !b.closest("[hidden]")])')
    check('File shows Print, Print Preview and Print Setup disabled and Exit enabled',
          [e[1] for e in enabled] == [False, False, False, True] and all(e[2] for e in enabled), enabled)
    page.key('End')  # a key while a menu is open belongs to the menu, never to the game
    page.settled()
    check('a key while a menu is open does not reach the game', page.is_home())
    page.click_at(page.client[0] // 2, page.client[1] // 2)
    check('a click outside the menu only closes it', page.js(
        'return document.getElementById("menu-file-items").hidden && !document.querySelector("dialog[open]")'))
    difficulty = page.menu_enabled('menu-difficulty')
    check('on the Home page the difficulties other than Easy are enabled', difficulty == [False, True, True, True],
          difficulty)

    # -- End starts a game: the screen, then fifteen strokes each with its click, then the dot
    page.js('window.__test.record = true; window.__test.fills.length = 0;')
    audio.record(os.path.join(work, 'round1.raw'))
    page.key('End')
    require('End is handled', page.settled())
    sounds = page.sounds()
    check('fifteen stroke sounds after End, one per stroke after the first', same_lengths(sounds, [STROKE_S] * 15),
          sounds)
    check('the first sound is allowed to play: End unlocked the audio',
          page.hook('sounds') and page.hook('sounds')[0]['state'] == 'running', page.hook('sounds')[:1])
    require('the Play screen shows: white with the blue keypad', page.is_play())
    check('the count box: label and count beige, round green, points yellow',
          page.pixel(page.count_label[0] + 3, page.count_label[1] + 3) == BEIGE
          and page.pixel(page.count_value[0] + 3, page.count_value[1] + 3) == BEIGE
          and page.pixel(page.round_cell[0] + 3, page.round_cell[1] + 3) == GREEN
          and page.pixel(page.points_cell[0] + 3, page.points_cell[1] + 3) == YELLOW)
    check('the count box shows a Trace Count of 16, round 1 and no points on Easy',
          page.count() == '16' and page.last_text_in(page.round_cell) == 'Round: 1'
          and page.last_text_in(page.points_cell) == 'Points: 0  (Easy)',
          [page.count(), page.last_text_in(page.round_cell), page.last_text_in(page.points_cell)])
    for k, (l, t, r, b) in page.keypad.items():
        inside = page.colours((l, t, r, b)).get(KEYPAD_BLUE, 0)
        check(f'keypad square {k} is blue', inside * 100 >= (r - l) * (b - t) * 60 * page.scale ** 2)
    figure = page.colours(page.figure_area)
    check('the figure is drawn in solid colours only: no antialiasing',
          set(figure) <= {WHITE, BLACK, RED, (0, 0, 255)} and RED in figure, sorted(figure.items())[:8])

    strokes = strokes_of(page.hook('fills'), 1, 14)
    dot = page.dot()
    require('the strokes and the dot were seen being drawn', dot and strokes)
    plan = retrace(dot, strokes, page.scale)
    require('the last fourteen strokes lead back from the dot', plan)
    keys, _ = plan

    # -- retrace: keys first, then clicks on the keypad, then a touch
    expected = 16
    for i, k in enumerate(keys):
        if i < 8:
            page.key(k)
        else:
            l, t, r, b = page.keypad[k]
            page.click_at((l + r) / 2, (t + b) / 2)
        page.settled()
        expected -= 1
        if page.count() != str(expected):
            check(f'move {i + 1} ({"key" if i < 8 else "click"} {k}) counts down to {expected}', False, page.count())
            break
    else:
        check('fourteen retraced strokes, eight by key and six by click, each cost one', True)
    check('no miss among them', page.sounds()[15:] == [], page.sounds()[15:])
    for i in range(2):
        ways = leaving(page, page.dot())
        if len(ways) != 1:
            check(f'one stroke leaves the dot with {2 - i} left', False, ways)
            break
        k = KEYPAD[ways[0]]
        l, t, r, b = page.keypad[k]
        if i == 0:
            page.cdp('Emulation.setTouchEmulationEnabled', {'enabled': True, 'maxTouchPoints': 1})
            page.touch_at((l + r) / 2, (t + b) / 2)
            page.cdp('Emulation.setTouchEmulationEnabled', {'enabled': False})
        else:
            page.key(k)
        page.settled()
    check('the touch and the last key retrace the first two strokes', page.count() == '0', page.count())
    won = poll(lambda: len(page.sounds()) >= 16 + 15 and page.settled(), 60)
    sounds = page.sounds()
    check('the win sound, then after the pause round 2 with fifteen stroke sounds',
          won and same_lengths(sounds, [STROKE_S] * 15 + [WIN_S] + [STROKE_S] * 15), sounds)
    check('round 2 on Easy with 10 points', page.last_text_in(page.round_cell) == 'Round: 2'
          and page.last_text_in(page.points_cell) == 'Points: 10  (Easy)' and page.count() == '16',
          [page.count(), page.last_text_in(page.round_cell), page.last_text_in(page.points_cell)])
    # Loud for: the win 0.86 s, a figure's fifteen strokes 0.47 s even when joined into one stretch.
    heard = loud_stretches(audio.stop_recording(), gap_ms=300)
    check('the audio server heard the strokes and a second-long win',
          len(heard) >= 3 and any(0.6 <= h <= 1.2 for h in heard), heard[:40])

    # -- a miss: a key towards no stroke plays the miss sound and still costs one
    dot = page.dot()
    require('round 2 has its dot', dot)
    free = [d for d in KEYPAD if d not in leaving(page, dot)]
    require('some direction leads to no stroke', free)
    page.key(KEYPAD[free[0]])
    page.settled()
    check('a missed key plays the miss sound', same_lengths(page.sounds()[31:], [MISS_S]), page.sounds()[31:])
    check('and costs one', page.count() == '15', page.count())

    # -- the browser acts on none of the game's keys
    page.key('Delete')
    page.settled()
    page.key('Insert')
    page.settled()
    prevented = page.hook('keys')
    check('the game keys are kept from the browser (preventDefault)',
          prevented and all(p for _, p in prevented), [k for k in prevented if not k[1]])

    # -- a resize and back paints the same picture
    before = page.canvas_digest()
    size = page.driver.get_window_size()
    page.driver.set_window_size(size['width'] - 300, size['height'] - 200)
    poll(lambda: page.js('return document.getElementById("stage").clientWidth') < page.client[0] and page.settled(),
         30)
    page.driver.set_window_size(size['width'], size['height'])
    poll(lambda: page.js('return document.getElementById("stage").clientWidth') == page.client[0]
         and page.settled() and page.canvas_digest() == before, 30)
    check('after a resize and back the screen is as it was', page.canvas_digest() == before)
    # A window shrunk to next to nothing still plays.
    page.driver.set_window_size(300, 200)
    require('the window shrinks', poll(lambda: page.js('return document.getElementById("stage").clientHeight') < 60
                                       and page.settled(), 30))
    page.key(6)
    page.settled()
    page.driver.set_window_size(size['width'], size['height'])
    poll(lambda: page.js('return document.getElementById("stage").clientWidth') == page.client[0]
         and page.settled(), 30)
    check('a key in a tiny window counts, and the Play screen comes back whole',
          page.count() == '14' and page.is_play(), page.count())

    # -- Home ends the game; the Scores screen and back
    page.key('Home')
    page.settled()
    require('Home ends the game', page.is_home())
    difficulty = page.menu_enabled('menu-difficulty')
    check('the difficulties are enabled again on the Home page', difficulty == [False, True, True, True])
    page.key('F1')
    page.settled()
    check('F1 shows the Scores screen', page.is_scores())
    page.key('F1')
    page.settled()
    check('F1 again goes back to the Home page', page.is_home())

    # -- the names dialog: placed at the client's right edge, limited to 20 characters, and the title follows
    page.click_at(page.client[0] // 2, page.client[1] // 2)
    require('a click on the Home page opens the names dialog',
            poll(lambda: page.js('return document.getElementById("names-dialog").open'), 20))
    box = page.js('const r = document.getElementById("names-dialog").getBoundingClientRect();'
                  'return [r.right, r.bottom, window.innerHeight]')
    right = page.origin[0] + page.client[0]
    check('its right edge is at the client width and it lies inside the page',
          abs(box[0] - right) <= 1 and box[1] <= box[2] + 0.5, box)
    edit_a = page.driver.find_element('id', 'name-a')
    edit_b = page.driver.find_element('id', 'name-b')
    edit_a.clear()
    edit_a.send_keys('Ann' + 'x' * 30)
    check('a name stops at 20 characters', len(edit_a.get_attribute('value')) == 20, edit_a.get_attribute('value'))
    edit_a.clear()
    edit_a.send_keys('Ann \u00e9t\u00e9')
    edit_b.clear()
    edit_b.send_keys('Bob')
    page.click_element('names-ok')
    page.settled()
    check('OK closes the dialog', not page.js('return document.getElementById("names-dialog").open'))
    m = TITLE.match(page.title())
    names = ['Ann \u00e9t\u00e9', 'Bob']
    check('the title names the active player by the new name', bool(m) and m.group(1) in names, page.title())
    page.key('Tab')
    page.settled()
    m2 = TITLE.match(page.title())
    check('Tab makes the other player active', bool(m and m2) and {m.group(1), m2.group(1)} == set(names),
          page.title())

    # -- About is modal to the player
    page.click_element('menu-help')
    page.click_element('#menu-help-items .menu-item')
    check('Help > About opens its dialog', poll(lambda: page.js(
        'return document.getElementById("about-dialog").open'), 10))
    about = page.js('return [document.getElementById("about-version").textContent, '
                    'document.getElementById("about-notice").textContent]')
    check('it names the version and gives the notice the desktop gives', about[0] == 'RETRAX Version ZU604' and
          about[1] == 'A retracing puzzle. MIT licence.', about)
    page.key('End')
    page.settled()
    check('the game takes no key while it is open', page.is_home())
    page.click_element('about-ok')
    check('OK closes it', not page.js('return document.getElementById("about-dialog").open'))

    # -- Exit ends the game on a page that offers to play again
    page.click_element('menu-file')
    page.click_element('#menu-file-items .menu-item[data-cmd="57665"]')
    shown = poll(lambda: page.js('return !document.getElementById("exit-page").hidden'
                                 ' && document.getElementById("app").hidden'), 10)
    check('File > Exit shows the exit page with Play again', shown and page.js(
        'return document.getElementById("play-again").textContent') == 'Play again')
    page.click_element('play-again')

    def fresh_page():
        try:
            return page.js('return !!window.retrax && !document.getElementById("app").hidden') and \
                page.wait_js('return window.retrax.ready') and page.is_home()
        except Exception:
            return False  # between the two pages
    errors = page.hook('errors')
    check('the page reported no error', not errors, errors[:5])
    check('Play again loads a new game on its Home page', poll(fresh_page, 30))


def play_at_150(page):
    require('at 150 % the canvas has the device resolution',
            page.js('return document.getElementById("screen").width') == round(page.client[0] * 1.5), page.client)
    require('the Home page is painted at 150 %', page.is_home())
    page.js('window.__test.record = true;')
    page.key('End')
    page.settled()
    require('End shows the Play screen at 150 %', page.is_play())
    figure = page.colours(page.figure_area)
    check('the figure at 150 % is drawn in solid colours only', set(figure) <= {WHITE, BLACK, RED, (0, 0, 255)}
          and RED in figure, sorted(figure.items())[:8])
    check('the dot is drawn', page.dot() is not None)
    l, t, r, b = page.keypad[4]
    page.click_at(l + 1, t + 1)
    page.settled()
    check('a click at the corner of a keypad square counts at 150 %', page.count() == '15', page.count())
    errors = page.hook('errors')
    check('the page reported no error at 150 %', not errors, errors[:5])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--site', required=True)
    parser.add_argument('--artefacts')
    args = parser.parse_args()
    work = args.artefacts or tempfile.mkdtemp(prefix='retrax-web-')
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    server = serve(os.path.abspath(args.site))
    url = f'http://127.0.0.1:{server.server_address[1]}/index.html'
    log(f'serving {args.site} at {url}')
    audio = AudioServer(work)
    pages = []
    try:
        page = Page(url, os.path.join(work, 'profile-100'), audio.env, 1)
        pages.append(page)
        log(f'client {page.client}, scale {page.scale}, unit {page.u}')
        try:
            play_at_100(page, audio, work)
        finally:
            page.driver.save_screenshot(os.path.join(work, 'at-100.png'))
        page.close()
        page = Page(url, os.path.join(work, 'profile-150'), audio.env, 1.5)
        pages.append(page)
        try:
            play_at_150(page)
        finally:
            page.driver.save_screenshot(os.path.join(work, 'at-150.png'))
    except Stop:
        pass
    except Exception:
        check('the test ran to its end', False, traceback.format_exc())
    finally:
        for page in pages:
            page.close()
        audio.stop()
        server.shutdown()
    log(f'{fails} failed checks' if fails else 'all checks passed')
    if not fails and not args.artefacts:
        shutil.rmtree(work, ignore_errors=True)
    elif fails:
        log(f'artefacts in {work}')
    return 1 if fails else 0


if __name__ == '__main__':
    sys.exit(main())
