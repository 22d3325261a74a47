#!/usr/bin/python3
"""A first visit to the web page on a slow connection: bytes transferred until the game is ready, and the time
until the Home page's first text is drawn. A measurement, not a test.

    first_visit.py SITE [SITE...] [--runs N]

Each SITE is served from localhost, with a file's precompressed .gz copy when there is one and gzip on the fly
otherwise, as a host that compresses would; Chromium's DevTools network emulation gives 1.6 Mbit/s down,
750 kbit/s up and 150 ms round trips, with an empty cache each run.
"""
import argparse
import functools
import gzip
import http.server
import io
import json
import os
import statistics
import tempfile
import threading

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

VERBOSE = os.environ.get('VERBOSE') == '1'

FIRST_TEXT = r"""
(() => {
  const fillText = CanvasRenderingContext2D.prototype.fillText;
  CanvasRenderingContext2D.prototype.fillText = function (...args) {
    if (this.canvas.id === 'screen' && window.__painted === undefined) window.__painted = performance.now();
    return fillText.apply(this, args);
  };
})();
"""


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, '.wasm': 'application/wasm',
                      '.woff2': 'font/woff2', '.webmanifest': 'application/manifest+json'}

    def log_message(self, *args):
        pass

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, 'index.html')
        if 'gzip' not in self.headers.get('Accept-Encoding', '') or not os.path.isfile(path) \
                or path.endswith(('.woff2', '.png')):
            return super().send_head()
        if os.path.isfile(path + '.gz'):
            with open(path + '.gz', 'rb') as f:
                body = f.read()
        else:
            with open(path, 'rb') as f:
                body = gzip.compress(f.read(), 9)
        self.send_response(200)
        self.send_header('Content-Type', self.guess_type(path))
        self.send_header('Content-Encoding', 'gzip')
        self.send_header('Content-Length', str(len(body)))
        self.end_headers()
        return io.BytesIO(body)


def visit(url):
    options = webdriver.ChromeOptions()
    options.binary_location = '/usr/bin/chromium'
    profile = tempfile.mkdtemp(prefix='retrax-visit-')
    for flag in ('--headless=new', '--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-quic',
                 '--disable-background-networking', '--disable-component-update', f'--user-data-dir={profile}',
                 '--window-size=1280,800'):
        options.add_argument(flag)
    options.set_capability('goog:loggingPrefs', {'performance': 'ALL'})
    driver = webdriver.Chrome(service=Service('/usr/bin/chromedriver'), options=options)
    try:
        driver.execute_cdp_cmd('Network.enable', {})
        driver.execute_cdp_cmd('Network.setCacheDisabled', {'cacheDisabled': True})
        driver.execute_cdp_cmd('Network.emulateNetworkConditions', {
            'offline': False, 'latency': 150, 'downloadThroughput': 1_600_000 / 8, 'uploadThroughput': 750_000 / 8})
        driver.execute_cdp_cmd('Page.addScriptToEvaluateOnNewDocument', {'source': FIRST_TEXT})
        driver.get(url)
        driver.set_script_timeout(120)
        driver.execute_async_script('const done = arguments[0]; window.retrax.ready.then(() => done(true));')
        painted = driver.execute_script('return window.__painted')
        ready = driver.execute_script('return performance.now()')
        total = 0
        urls = {}
        for entry in driver.get_log('performance'):
            message = json.loads(entry['message'])['message']
            if message['method'] == 'Network.requestWillBeSent':
                urls[message['params']['requestId']] = message['params']['request']['url']
            # The page's own files only, not the browser's own pages.
            if message['method'] == 'Network.loadingFinished' and \
                    urls.get(message['params']['requestId'], '').startswith(url.rsplit('/', 1)[0]):
                total += message['params']['encodedDataLength']
                if VERBOSE:
                    print(urls.get(message['params']['requestId']), message['params']['encodedDataLength'])
        return painted, ready, total
    finally:
        driver.quit()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('sites', nargs='+')
    parser.add_argument('--runs', type=int, default=3)
    args = parser.parse_args()
    for site in args.sites:
        server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), functools.partial(Handler, directory=site))
        threading.Thread(target=server.serve_forever, daemon=True).start()
        url = f'http://127.0.0.1:{server.server_address[1]}/index.html'
        runs = [visit(url) for _ in range(args.runs)]
        server.shutdown()
        print(f'{site}: bytes {statistics.median(r[2] for r in runs):.0f}, Home page text drawn at '
              f'{statistics.median(r[0] for r in runs):.0f} ms (median of {args.runs}; '
              f'{", ".join(f"{r[0]:.0f}" for r in runs)}), ready at {statistics.median(r[1] for r in runs):.0f} ms')


if __name__ == '__main__':
    main()
