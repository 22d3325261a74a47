#!/usr/bin/python3
"""The web page on a phone, offline, and from the keyboard alone, in headless Chromium.

    touch_test.py --site DIR [--artefacts DIR]

A whole game played by touch only, at 390x844 and 844x390 CSS pixels, with a real device scale of 3 and again
under DevTools device emulation: every control it touches is at least 44 CSS pixels, and the first touch
unlocks sound. The stroke sounds' start times on the sound clock (their pace, and each stroke shown in a
frame before its sound starts). File > Exit with nothing of the game showing. A reload with the network off
after one visit, which still plays a round. The menus reached with F10 and a lone Alt. Every wait is for a
state, never for a time.
"""
import argparse
import os
import shutil
import statistics
import sys
import tempfile
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import web_test as wt  # noqa: E402
from web_test import check, require, poll, log, Stop  # noqa: E402

from selenium import webdriver  # noqa: E402
from selenium.webdriver.chrome.service import Service  # noqa: E402

MIN_TARGET = 44

# Beside the shared hooks: the sound context, each sound's start time on its clock, and for each fill drawn
# the frame it was drawn after, with the sound clock at each frame.
CLOCK_HOOKS = r"""
(() => {
  const t = window.__test;
  t.starts = [];
  t.frames = [];
  t.fillFrames = [];
  t.frame = 0;
  const Base = window.AudioContext;
  window.AudioContext = class extends Base {
    constructor(...args) {
      super(...args);
      t.context = this;
    }
  };
  const start = AudioBufferSourceNode.prototype.start;
  AudioBufferSourceNode.prototype.start = function (when, ...rest) {
    const now = this.context.currentTime;
    t.starts.push({ when: when === undefined || when < now ? now : when, now, length: this.buffer.duration });
    return start.call(this, when, ...rest);
  };
  const fillRect = CanvasRenderingContext2D.prototype.fillRect;
  CanvasRenderingContext2D.prototype.fillRect = function (...args) {
    if (t.record && this.canvas.id === 'screen') t.fillFrames.push([t.sounds.length, t.frame]);
    return fillRect.apply(this, args);
  };
  document.addEventListener('click', () => { t.clicks = (t.clicks || 0) + 1; }, true);
  t.said = [];
  document.addEventListener('DOMContentLoaded', () => {
    const region = document.getElementById('announcer');
    new MutationObserver(() => t.said.push(region.textContent)).observe(region, { childList: true, characterData: true, subtree: true });
  });
  const tick = () => {
    t.frame += 1;
    if (t.record && t.context) t.frames.push([t.frame, t.context.currentTime]);
    requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
})();
"""


def open_page(url, profile, env, viewport, emulate):
    """A page at a viewport of CSS pixels and a device scale of 3: the browser's own, or DevTools'."""
    width, height = viewport
    options = webdriver.ChromeOptions()
    options.binary_location = '/usr/bin/chromium'
    for flag in ('--headless=new', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
                 '--disable-background-networking', '--disable-component-update', '--disable-sync',
                 '--disable-dev-shm-usage', f'--user-data-dir={profile}', f'--window-size={width},{height}',
                 f'--force-device-scale-factor={1 if emulate else 3}'):
        options.add_argument(flag)
    driver = webdriver.Chrome(service=Service('/usr/bin/chromedriver', env={**os.environ, **env}), options=options)
    driver.set_script_timeout(120)
    page = wt.Page.__new__(wt.Page)
    page.driver = driver
    # Headless windows keep a minimum width, so the size is set by DevTools; with the browser's own scale of 3
    # (scale 0 keeps it) or with an emulated one.
    page.cdp('Emulation.setDeviceMetricsOverride', {'width': width, 'height': height,
                                                    'deviceScaleFactor': 3 if emulate else 0, 'mobile': emulate})
    page.cdp('Emulation.setTouchEmulationEnabled', {'enabled': True, 'maxTouchPoints': 5})
    page.cdp('Page.addScriptToEvaluateOnNewDocument', {'source': wt.HOOKS})
    page.cdp('Page.addScriptToEvaluateOnNewDocument', {'source': CLOCK_HOOKS})
    driver.get(url)
    require('the page starts the game (retrax.ready)', page.wait_js('return window.retrax && window.retrax.ready'),
            page.console())
    measure(page)
    # The canvas has the pixels the screen gives it, whatever devicePixelRatio says, so the whole picture shows.
    box = page.driver.execute_async_script(
        'const done = arguments[0]; const c = document.getElementById("screen");'
        'new ResizeObserver((e, o) => { o.disconnect(); const b = e[0].devicePixelContentBoxSize;'
        ' done(b ? [b[0].inlineSize, b[0].blockSize, c.width, c.height] : null); })'
        '.observe(c, { box: "device-pixel-content-box" });')
    check(f'{width}x{height}: the canvas has as many pixels as the screen gives it', box is None
          or box[:2] == box[2:], box)
    return page


def is_home(page):
    # The panel's top right corner holds text on a narrow page: the left corner and the black frame tell.
    w, h = page.client
    fl, ft, _ = page.home_frame
    return page.pixel(1, h - 2) == wt.BLACK and page.pixel(w - 2, h // 2) == wt.BLACK and \
        page.pixel(fl + 8, ft + 8) == wt.BEIGE


def is_play(page):
    # At scale 1 a small keypad square is mostly its bevel and digit: some of it is blue.
    return page.pixel(2, 2) == wt.WHITE and page.colours(page.keypad[6]).get(wt.KEYPAD_BLUE, 0) > 0


def measure(page):
    page.client = page.js('const s = document.getElementById("stage"); return [s.clientWidth, s.clientHeight]')
    page.origin = page.js('const r = document.getElementById("stage").getBoundingClientRect(); return [r.left, r.top]')
    # The canvas' own device pixels per CSS pixel: under emulation it is not devicePixelRatio.
    page.scale = page.js('return document.getElementById("screen").width') / page.client[0]
    page.layout()
    page.is_home = lambda: is_home(page)
    page.is_play = lambda: is_play(page)


def tap_element(page, selector):
    """A tap at the middle of an element, which must be a touch target of 44 CSS pixels or more."""
    r = page.js('const e = document.querySelector(arguments[0]); if (!e) return null;'
                'const r = e.getBoundingClientRect(); return [r.left, r.top, r.width, r.height]', selector)
    require(f'{selector} is on the page', r is not None)
    left, top, w, h = r
    if w < MIN_TARGET or h < MIN_TARGET:
        check(f'{selector} is at least {MIN_TARGET} CSS px', False, f'{w:.1f} x {h:.1f}')
    point = {'x': left + w / 2, 'y': top + h / 2}
    clicks = page.js('return window.__test.clicks || 0')
    page.cdp('Input.dispatchTouchEvent', {'type': 'touchStart', 'touchPoints': [point]})
    page.cdp('Input.dispatchTouchEvent', {'type': 'touchEnd', 'touchPoints': []})
    # The browser makes the tap a click once it knows it is no double tap.
    require(f'the tap on {selector} is a click', poll(lambda: page.js('return window.__test.clicks || 0') > clicks, 20))
    return w, h


def tap_key(page, label):
    tap_element(page, f'#controls button[aria-label="{label}"]')
    page.settled()


def tap_canvas(page, x, y):
    page.touch_at(x, y)


def leaving(page, at):
    """Directions in which a stroke leaves a device point, judged a quarter unit out. A diagonal at scale 3 is a
    line one device pixel wide that can pass beside the probe: the pixels around it count too."""
    q = page.u * page.scale / 4
    r = max(1, int(page.scale))
    ways = []
    for d in wt.KEYPAD:
        x, y = int(at[0] + d[0] * q), int(at[1] + d[1] * q)
        s = page.scale
        area = ((x - r) / s, (y - r) / s, (x + r + 1) / s, (y + r + 1) / s)
        if any(p == wt.BLACK for row in page.pixels(area) for p in row):
            ways.append(d)
    return ways


def retrace_round(page, first_sound):
    """Wins the round whose figure was drawn after sound first_sound - 1, by the keypad buttons."""
    strokes = wt.strokes_of(page.hook('fills'), first_sound, first_sound + 13)
    dot = page.dot()
    require('the strokes and the dot were seen being drawn', dot and strokes)
    plan = wt.retrace(dot, strokes, page.scale)
    require('the last fourteen strokes lead back from the dot', plan)
    for k in plan[0]:
        tap_key(page, f'Keypad {k}')
    for _ in range(2):
        ways = leaving(page, page.dot())
        require('one stroke leaves the dot', len(ways) == 1, ways)
        tap_key(page, f'Keypad {wt.KEYPAD[ways[0]]}')
    return page.count() == '0'


def stroke_rhythm(page, sounds):
    """The start intervals of each run of stroke sounds, and the strokes shown late or in a shared frame."""
    starts = page.hook('starts')
    fills = page.hook('fillFrames')
    frames = dict((f, t) for f, t in page.hook('frames'))
    intervals, late = [], []
    for first, last in sounds:
        for j in range(first, last + 1):
            if j > first:
                intervals.append(starts[j]['when'] - starts[j - 1]['when'])
            drawn = [frame for tag, frame in fills if tag == j]
            if not drawn:
                late.append((j, 'not drawn'))
                continue
            shown = max(drawn) + 1
            after = [frame for tag, frame in fills if tag == j + 1]
            if shown not in frames or frames[shown] > starts[j]['when']:
                late.append((j, frames.get(shown), starts[j]['when']))
            elif after and min(after) + 1 <= shown:
                late.append((j, 'shares its frame with the next'))
    return intervals, late


def play_by_touch(page, name, first=False):
    # -- no sound before the player acts; the first touch starts it
    if first:
        check(f'{name}: no running sound before a touch',
              page.js('return !window.__test.context || window.__test.context.state !== "running"'))
    require(f'{name}: the Home page is painted', page.is_home())
    page.js('window.__test.record = true;')
    tap_key(page, 'End')
    require(f'{name}: End starts a game on the Play screen', page.is_play())
    sounds = page.hook('sounds')
    check(f'{name}: the first touch unlocks sound: fifteen stroke sounds, all playing',
          len(sounds) == 15 and all(s['state'] == 'running' for s in sounds),
          [s['state'] for s in sounds][:3])
    check(f'{name}: the keypad buttons lie on the page, clear of the canvas', page.js(
        'const c = document.getElementById("screen").getBoundingClientRect();'
        'return [...document.querySelectorAll("#controls button")].every((b) => { const r = b.getBoundingClientRect();'
        ' return r.bottom <= innerHeight + 0.5 && r.right <= innerWidth + 0.5 && r.left >= -0.5 && r.top >= -0.5'
        ' && (r.left >= c.right - 0.5 || r.top >= c.bottom - 0.5); })'))
    # -- a round won, the instructions hidden and shown, the Scores and back
    check(f'{name}: fourteen and two taps on the keypad buttons win the round', retrace_round(page, 1), page.count())
    won = poll(lambda: len(page.hook('sounds')) >= 31 and page.settled(), 60)
    require(f'{name}: the win, then round 2 with its fifteen stroke sounds', won,
            [round(s['length'], 3) for s in page.hook('sounds')])
    check(f'{name}: round 2 with 10 points', page.last_text_in(page.round_cell) == 'Round: 2'
          and page.last_text_in(page.points_cell) == 'Points: 10  (Easy)')
    said = page.hook('said')
    check(f'{name}: a screen reader hears the Trace Count, the round won with its points, and the next round',
          all(line in said for line in ('Round 1. Trace Count: 16.', 'Trace Count: 15.', 'Round 1 won. Points: 10.',
                                        'Round 2. Trace Count: 16.')), said[:4] + said[-4:])
    before = page.canvas_digest()
    tap_key(page, 'Delete')
    hidden = page.canvas_digest()
    tap_key(page, 'Insert')
    check(f'{name}: Delete hides the instructions and Insert shows them again',
          hidden != before and page.canvas_digest() == before)
    tap_key(page, 'F1')
    check(f'{name}: F1 shows the Scores', page.is_scores())
    tap_key(page, 'F1')
    check(f'{name}: F1 again goes back to the game', page.is_play())
    # -- the other rounds given up; the game ends on the Home page
    for _ in range(5):
        tap_key(page, 'End')
    check(f'{name}: giving up rounds 2 to 6 ends the game on the Home page', page.is_home())
    # -- switch player, change the names, change the difficulty, start and end a game
    title = page.title()
    tap_key(page, 'Tab')
    check(f'{name}: Tab switches the player', page.title() != title)
    tap_canvas(page, page.client[0] // 2, page.client[1] // 2)
    require(f'{name}: a tap on the Home page opens the names dialog',
            poll(lambda: page.js('return document.getElementById("names-dialog").open'), 20))
    check(f'{name}: the names dialog lies inside the page', page.js(
        'const r = document.getElementById("names-dialog").getBoundingClientRect();'
        'return r.left >= -0.5 && r.top >= -0.5 && r.right <= innerWidth + 0.5 && r.bottom <= innerHeight + 0.5'))
    for field in ('name-a', 'name-b'):
        w, h = page.js(f'const r = document.getElementById("{field}").getBoundingClientRect(); return [r.width, r.height]')
        check(f'{name}: the {field} field is a touch target', w >= MIN_TARGET and h >= MIN_TARGET, (w, h))
    page.js('document.getElementById("name-b").value = "Zed";')
    tap_element(page, '#names-ok')
    page.settled()
    check(f'{name}: OK closes the names dialog and the title names the player',
          not page.js('return document.getElementById("names-dialog").open') and page.title().endswith('Zed'),
          page.title())
    tap_element(page, '#menu-difficulty')
    require(f'{name}: the Game Difficulty menu opens by touch',
            page.js('return !document.getElementById("menu-difficulty-items").hidden'))
    tap_element(page, '#menu-difficulty-items .menu-item:nth-of-type(3)')
    page.settled()
    tap_key(page, 'End')
    check(f'{name}: a game on Hard after choosing it by touch',
          page.is_play() and page.last_text_in(page.points_cell) == 'Points: 0  (Hard)',
          page.last_text_in(page.points_cell))
    tap_key(page, 'Home')
    check(f'{name}: Home ends the game', page.is_home())
    errors = page.hook('errors')
    check(f'{name}: the page reported no error', not errors, errors[:5])


def exit_page(page):
    tap_element(page, '#menu-file')
    tap_element(page, '#menu-file-items .menu-item[data-cmd]:last-of-type')
    require('File > Exit shows the exit page', poll(lambda: page.js(
        'return !document.getElementById("exit-page").hidden'), 10))
    showing = page.js(
        'const seen = new Set(); for (let x = 5; x < innerWidth; x += 40) for (let y = 5; y < innerHeight; y += 40)'
        ' for (const e of document.elementsFromPoint(x, y)) if (e.closest("#app")) seen.add(e.id || e.className);'
        'return [...seen].concat(getComputedStyle(document.getElementById("app")).display === "none" ? [] : ["#app"])')
    check('the exit page shows nothing of the game', showing == [], showing)
    check('and nothing of the game lies under it to be touched', page.js(
        'return document.elementFromPoint(innerWidth / 2, 10).closest("#exit-page") !== null'))


def keyboard_menus(page):
    def focused():
        return page.js('const e = document.activeElement; return e ? (e.id || e.textContent) : null')

    page.key_named('F10')
    check('F10 puts the keyboard on the menu bar', focused() == 'menu-file', focused())
    page.key_named('ArrowRight')
    page.key_named('ArrowDown')
    check('Right then Down opens Game Difficulty at its first enabled item',
          page.js('return !document.getElementById("menu-difficulty-items").hidden'
                  ' && document.getElementById("menu-difficulty").getAttribute("aria-expanded") === "true"')
          and focused() == 'Medium', focused())
    page.key_named('ArrowDown')
    page.key_named('Enter')
    page.settled()
    check('Down and Enter choose Hard, and the keyboard goes back to the game',
          page.menu_enabled('menu-difficulty') == [True, True, False, True] and focused() == 'screen', focused())
    page.key_named('Alt')
    check('a lone Alt puts the keyboard on the menu bar', focused() == 'menu-file', focused())
    page.key_named('Escape')
    check('Escape gives it back to the game', focused() == 'screen', focused())
    page.key_named('F10')
    page.key_named('ArrowLeft')
    page.key_named('ArrowDown')
    page.key_named('Enter')
    require('Left wraps round to Help, and Down and Enter open About',
            poll(lambda: page.js('return document.getElementById("about-dialog").open'), 10))
    page.key_named('Enter')
    check('Enter closes About and the keyboard comes back to the game',
          not page.js('return document.getElementById("about-dialog").open') and focused() == 'screen', focused())
    page.key('End')
    page.settled()
    check('and the game takes its keys again', page.is_play())


KEY_CODES = {'F10': 0x79, 'ArrowLeft': 0x25, 'ArrowRight': 0x27, 'ArrowDown': 0x28, 'Enter': 0x0D, 'Escape': 0x1B, 'Alt': 0x12}


def key_named(self, name):
    params = {'code': 'AltLeft' if name == 'Alt' else name, 'key': name, 'windowsVirtualKeyCode': KEY_CODES[name]}
    if name == 'Enter':
        params['text'] = '\r'
    self.cdp('Input.dispatchKeyEvent', {'type': 'rawKeyDown', 'modifiers': 1 if name == 'Alt' else 0, **params})
    if 'text' in params:
        self.cdp('Input.dispatchKeyEvent', {'type': 'char', **params})
    self.cdp('Input.dispatchKeyEvent', {'type': 'keyUp', **params})


wt.Page.key_named = key_named


def names_dialog_width(page):
    page.click_at(page.client[0] // 2, page.client[1] // 2)
    require('a click on the Home page opens the names dialog',
            poll(lambda: page.js('return document.getElementById("names-dialog").open'), 20))
    heights = page.js('return ["name-a", "name-b"].map((id) => document.querySelector(`label[for=${id}]`))'
                      '.map((l) => [l.getBoundingClientRect().height, parseFloat(getComputedStyle(l).fontSize)])')
    check('each player label stands on one line', all(h < 2 * size for h, size in heights), heights)
    page.click_element('names-cancel')
    page.settled()


def failure_messages(site, url, env, work):
    """With its module missing, and without WebAssembly, the page says so in words and offers to reload."""
    broken = os.path.join(work, 'site-without-module')
    shutil.copytree(site, broken)
    os.remove(os.path.join(broken, 'retrax-core.wasm'))
    server = wt.serve(broken)
    options = webdriver.ChromeOptions()
    options.binary_location = '/usr/bin/chromium'
    for flag in ('--headless=new', '--no-sandbox', '--disable-gpu', '--no-first-run', '--window-size=1280,800',
                 f'--user-data-dir={os.path.join(work, "profile-failures")}'):
        options.add_argument(flag)
    driver = webdriver.Chrome(service=Service('/usr/bin/chromedriver', env={**os.environ, **env}), options=options)

    def said():
        return driver.execute_script(
            'const f = document.getElementById("failure");'
            'return f && !f.hidden ? [document.getElementById("failure-text").textContent,'
            ' document.body.innerText, !!document.getElementById("failure-reload")] : null')
    try:
        for what, address, script, words in (
                ('its module missing', f'http://127.0.0.1:{server.server_address[1]}/index.html', '',
                 'could not load its game files'),
                ('no WebAssembly', url, 'delete window.WebAssembly;', 'needs WebAssembly')):
            if script:
                driver.execute_cdp_cmd('Page.addScriptToEvaluateOnNewDocument', {'source': script})
            driver.get(address)
            shown = poll(said, 30)
            check(f'with {what} the page says so in words and offers to reload', bool(shown) and words in shown[0]
                  and shown[2] and not any(w in shown[1] for w in ('ASSERTIONS', 'abort', 'ReferenceError')), shown)
    finally:
        driver.quit()
        server.shutdown()


def offline(page):
    require('the page keeps its files for offline play', page.wait_js('return window.retrax.offline'))
    errors = page.cdp('Page.getInstallabilityErrors').get('installabilityErrors')
    check('Chromium finds the page installable', errors == [], errors)
    page.cdp('Network.enable')
    page.cdp('Network.emulateNetworkConditions', {'offline': True, 'latency': 0, 'downloadThroughput': -1,
                                                  'uploadThroughput': -1})
    page.driver.refresh()
    require('with the network off the page loads again', page.wait_js('return window.retrax && window.retrax.ready'),
            page.console())
    measure(page)
    page.js('window.__test.record = true;')
    page.key('End')
    page.settled()
    require('offline, End starts a game', page.is_play())
    strokes = wt.strokes_of(page.hook('fills'), 1, 14)
    plan = strokes and page.dot() and wt.retrace(page.dot(), strokes, page.scale)
    require('offline, the figure is drawn', plan)
    for k in plan[0]:
        page.key(k)
        page.settled()
    for _ in range(2):
        ways = leaving(page, page.dot())
        require('one stroke leaves the dot', len(ways) == 1, ways)
        page.key(wt.KEYPAD[ways[0]])
        page.settled()
    check('offline, a round is played to its win with its sounds', poll(
        lambda: any(abs(s['length'] - wt.WIN_S) < 0.01 for s in page.hook('sounds')) and page.settled(), 30)
        and page.last_text_in(page.points_cell) == 'Points: 10  (Easy)')


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--site', required=True)
    parser.add_argument('--artefacts')
    args = parser.parse_args()
    work = args.artefacts or tempfile.mkdtemp(prefix='retrax-touch-')
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    server = wt.serve(os.path.abspath(args.site))
    url = f'http://127.0.0.1:{server.server_address[1]}/index.html'
    log(f'serving {args.site} at {url}')
    audio = wt.AudioServer(work)
    rhythm = []
    try:
        for i, (viewport, emulate) in enumerate((((390, 844), False), ((844, 390), False),
                                                 ((390, 844), True), ((844, 390), True))):
            name = f'{viewport[0]}x{viewport[1]} {"emulated" if emulate else "scale 3"}'
            page = open_page(url, os.path.join(work, f'profile-{i}'), audio.env, viewport, emulate)
            try:
                log(f'{name}: client {page.client}, canvas scale {page.scale:.3f}')
                play_by_touch(page, name, first=True)
                intervals, late = stroke_rhythm(page, [(0, 14), (16, 30)])
                rhythm += intervals
                check(f'{name}: each stroke is shown in a frame of its own before its sound starts', not late,
                      late[:5])
                if i == 0:
                    exit_page(page)
            except Stop:
                pass
            finally:
                page.driver.save_screenshot(os.path.join(work, f'touch-{i}.png'))
                page.close()
        if rhythm:
            median = statistics.median(rhythm)
            log('stroke start intervals (ms): ' + ' '.join(f'{1000 * r:.1f}' for r in rhythm))
            log(f'stroke start intervals: median {1000 * median:.1f} ms, '
                f'min {1000 * min(rhythm):.1f}, max {1000 * max(rhythm):.1f} ms over {len(rhythm)}')
            check('the stroke sounds keep a 39 ms pace on the sound clock (median 39-41 ms)',
                  0.039 - 1e-4 <= median <= 0.041 + 1e-4, median)
        page = wt.Page(url, os.path.join(work, 'profile-desktop'), audio.env, 1)
        try:
            keyboard_menus(page)
            page.key('Home')
            page.settled()
            names_dialog_width(page)
            offline(page)
        except Stop:
            pass
        finally:
            page.driver.save_screenshot(os.path.join(work, 'desktop.png'))
            page.close()
        try:
            failure_messages(os.path.abspath(args.site), url, audio.env, work)
        except Stop:
            pass
    except Exception:
        check('the test ran to its end', False, traceback.format_exc())
    finally:
        audio.stop()
        server.shutdown()
    log(f'{wt.fails} failed checks' if wt.fails else 'all checks passed')
    if not wt.fails and not args.artefacts:
        shutil.rmtree(work, ignore_errors=True)
    elif wt.fails:
        log(f'artefacts in {work}')
    return 1 if wt.fails else 0


if __name__ == '__main__':
    sys.exit(main())
