"""A headless Chromium driven over the DevTools protocol on a pipe (--remote-debugging-pipe).

The pipe needs no port and no WebSocket client: messages are JSON, each ended by a NUL byte, on the child's
file descriptors 3 (to the browser) and 4 (from it).
"""
import json
import os
import queue
import shutil
import subprocess
import tempfile
import threading
import time

CHROMIUM = '/usr/bin/chromium'

# The flags every run takes: root needs --no-sandbox, and the machine's network is closed.
BASE_FLAGS = [
    '--headless=new', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--no-default-browser-check', '--force-device-scale-factor=1', '--hide-scrollbars', '--mute-audio',
]


class CdpError(RuntimeError):
    pass


class Browser:
    def __init__(self, width, height, extra_flags=(), log_path=None):
        self.profile = tempfile.mkdtemp(prefix='retrax-bench-profile-')
        to_child_r, self._to_child = os.pipe()
        self._from_child, from_child_w = os.pipe()

        def place_pipes():
            # Moved out of the way first, in case either already sits on 3 or 4.
            a, b = os.dup(to_child_r), os.dup(from_child_w)
            os.dup2(a, 3)
            os.dup2(b, 4)

        log = open(log_path or os.devnull, 'ab')
        args = [CHROMIUM, *BASE_FLAGS, f'--user-data-dir={self.profile}', f'--window-size={width},{height}',
                '--remote-debugging-pipe', *extra_flags, 'about:blank']
        self.proc = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                                     preexec_fn=place_pipes, close_fds=False)
        log.close()
        os.close(to_child_r)
        os.close(from_child_w)
        self._next_id = 0
        self._lock = threading.Lock()
        self._replies = {}
        self._reply_ready = threading.Condition(self._lock)
        self.events = queue.Queue()
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()
        self.session = None
        self.target = None

    def _read(self):
        pending = b''
        while True:
            try:
                chunk = os.read(self._from_child, 1 << 20)
            except OSError:
                chunk = b''
            if not chunk:
                with self._lock:
                    self._replies[None] = 'closed'
                    self._reply_ready.notify_all()
                return
            pending += chunk
            *messages, pending = pending.split(b'\0')
            for raw in messages:
                message = json.loads(raw)
                if 'id' in message:
                    with self._lock:
                        self._replies[message['id']] = message
                        self._reply_ready.notify_all()
                else:
                    self.events.put(message)

    def send(self, method, params=None, session=True, timeout=60):
        with self._lock:
            self._next_id += 1
            ident = self._next_id
        message = {'id': ident, 'method': method, 'params': params or {}}
        if session and self.session:
            message['sessionId'] = self.session
        data = json.dumps(message).encode() + b'\0'
        while data:
            data = data[os.write(self._to_child, data):]
        deadline = time.monotonic() + timeout
        with self._lock:
            while ident not in self._replies:
                if None in self._replies:
                    raise CdpError(f'{method}: the browser closed the pipe')
                left = deadline - time.monotonic()
                if left <= 0:
                    raise CdpError(f'{method}: no reply in {timeout} s')
                self._reply_ready.wait(left)
            reply = self._replies.pop(ident)
        if 'error' in reply:
            raise CdpError(f"{method}: {reply['error']}")
        return reply.get('result', {})

    def attach_page(self):
        targets = self.send('Target.getTargets', session=False)['targetInfos']
        page = next(t for t in targets if t['type'] == 'page')
        self.target = page['targetId']
        self.session = self.send('Target.attachToTarget', {'targetId': page['targetId'], 'flatten': True},
                                 session=False)['sessionId']
        return self.session

    def wait_event(self, method, timeout=60):
        return self.wait_event_any((method,), timeout)

    def wait_event_any(self, methods, timeout=60):
        deadline = time.monotonic() + timeout
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                raise CdpError(f"no {' or '.join(methods)} in {timeout} s")
            try:
                event = self.events.get(timeout=left)
            except queue.Empty:
                continue
            if event.get('method') in methods:
                return event

    def drain_events(self):
        while True:
            try:
                self.events.get_nowait()
            except queue.Empty:
                return

    def evaluate(self, expression, timeout=60):
        """The value of a page expression; a Promise is awaited."""
        result = self.send('Runtime.evaluate', {'expression': expression, 'awaitPromise': True,
                                                'returnByValue': True}, timeout=timeout)
        if 'exceptionDetails' in result:
            raise CdpError(f"page: {result['exceptionDetails']}")
        return result['result'].get('value')

    def close(self):
        try:
            self.send('Browser.close', session=False, timeout=5)
        except CdpError:
            pass
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        for fd in (self._to_child, self._from_child):
            try:
                os.close(fd)
            except OSError:
                pass
        shutil.rmtree(self.profile, ignore_errors=True)
