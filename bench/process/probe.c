/* Times what a player waits for, from outside the program: start to window map and first painted pixel, and a
 * key press to the frame that answers it. Polls the X server's framebuffer; used by scripts/bench-process.
 *
 *   probe launch X Y RRGGBB PROGRAM [ARGS...]
 *       starts PROGRAM and prints "pid=P map_ms=M paint_ms=T": M when its first window of at least 100x100
 *       pixels is mapped, T when the screen pixel (X, Y) first shows the colour RRGGBB.
 *   probe key KEYCODE X Y W H
 *       presses and releases KEYCODE through XTEST and prints "key_ms=T": when the screen rectangle first
 *       differs from how it looked before the press.
 *   probe figure KEYCODE X Y W H
 *       presses and releases KEYCODE and watches the screen rectangle every 2 ms until it has held no pure red
 *       pixel and then holds one again (the new figure's dot); prints "dot_ms=T flushes=F1,F2,...": when the
 *       dot first showed, and when each change of the rectangle in between was first seen (the cleared
 *       screen, then each stroke drawn and flushed), from the press.
 *
 * All give up after 10 s (printing -1). Times come from CLOCK_MONOTONIC; the framebuffer is polled every
 * 0.2 ms, so a figure is late by at most that plus one round trip to the server.
 */
#define _POSIX_C_SOURCE 200809L
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

/* From libXtst, whose header is not installed with its library. */
extern int XTestFakeKeyEvent(Display* display, unsigned int keycode, Bool is_press, unsigned long delay);

static double nowMs(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static void pause200us(void) {
  struct timespec t = {0, 200000};
  nanosleep(&t, NULL);
}

static unsigned long pixelAt(Display* d, Window root, int x, int y) {
  XImage* image = XGetImage(d, root, x, y, 1, 1, AllPlanes, ZPixmap);
  if (!image) return ~0UL;
  unsigned long p = XGetPixel(image, 0, 0) & 0xFFFFFFUL;
  XDestroyImage(image);
  return p;
}

static int launch(Display* d, Window root, int x, int y, unsigned long colour, char** argv) {
  XSelectInput(d, root, SubstructureNotifyMask);
  XSync(d, False);
  const double start = nowMs();
  const pid_t pid = fork();
  if (pid < 0) return 1;
  if (pid == 0) {
    /* The caller reads this probe's output to its end: the program must not hold it open. */
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, STDOUT_FILENO);
    execvp(argv[0], argv);
    _exit(127);
  }
  double mapped = -1, painted = -1;
  while (nowMs() - start < 10000 && (mapped < 0 || painted < 0)) {
    while (XPending(d)) {
      XEvent e;
      XNextEvent(d, &e);
      if (e.type == MapNotify && mapped < 0) {
        XWindowAttributes a;
        if (XGetWindowAttributes(d, e.xmap.window, &a) && a.width >= 100 && a.height >= 100) {
          mapped = nowMs() - start;
        }
      }
    }
    if (painted < 0 && pixelAt(d, root, x, y) == colour) painted = nowMs() - start;
    pause200us();
  }
  printf("pid=%d map_ms=%.1f paint_ms=%.1f\n", (int)pid, mapped, painted);
  return 0;
}

static unsigned long digest(Display* d, Window root, int x, int y, int w, int h) {
  XImage* image = XGetImage(d, root, x, y, (unsigned)w, (unsigned)h, AllPlanes, ZPixmap);
  if (!image) return 0;
  unsigned long sum = 1469598103UL;
  for (int j = 0; j < h; ++j) {
    for (int i = 0; i < w; ++i) sum = (sum ^ XGetPixel(image, i, j)) * 1099511628211UL;
  }
  XDestroyImage(image);
  return sum;
}

static int key(Display* d, Window root, unsigned keycode, int x, int y, int w, int h) {
  const unsigned long before = digest(d, root, x, y, w, h);
  const double start = nowMs();
  XTestFakeKeyEvent(d, keycode, True, 0);
  XTestFakeKeyEvent(d, keycode, False, 0);
  XFlush(d);
  double answered = -1;
  while (nowMs() - start < 10000) {
    if (digest(d, root, x, y, w, h) != before) {
      answered = nowMs() - start;
      break;
    }
    pause200us();
  }
  printf("key_ms=%.1f\n", answered);
  return 0;
}

/* A digest of the rectangle and whether it holds a pure red pixel, straight from the image's memory. */
static int look(Display* d, Window root, int x, int y, int w, int h, unsigned long* sum) {
  XImage* image = XGetImage(d, root, x, y, (unsigned)w, (unsigned)h, AllPlanes, ZPixmap);
  if (!image) return -1;
  int red = 0;
  unsigned long s = 1469598103UL;
  for (int j = 0; j < h; ++j) {
    const unsigned char* row = (const unsigned char*)image->data + (size_t)j * (size_t)image->bytes_per_line;
    if (image->bits_per_pixel == 32) {
      const unsigned int* p = (const unsigned int*)row;
      for (int i = 0; i < w; ++i) {
        const unsigned int v = p[i] & 0xFFFFFFu;
        s = (s ^ v) * 1099511628211UL;
        red |= v == 0xFF0000u;
      }
    } else {
      for (int i = 0; i < w; ++i) {
        const unsigned long v = XGetPixel(image, i, j) & 0xFFFFFFUL;
        s = (s ^ v) * 1099511628211UL;
        red |= v == 0xFF0000UL;
      }
    }
  }
  XDestroyImage(image);
  *sum = s;
  return red;
}

static int figure(Display* d, Window root, unsigned keycode, int x, int y, int w, int h) {
  unsigned long last = 0;
  look(d, root, x, y, w, h, &last);
  const double start = nowMs();
  XTestFakeKeyEvent(d, keycode, True, 0);
  XTestFakeKeyEvent(d, keycode, False, 0);
  XFlush(d);
  double dot = -1;
  static double flushes[1024];
  int n = 0;
  int cleared = 0;
  for (double next = start; nowMs() - start < 10000;) {
    unsigned long sum = 0;
    const int red = look(d, root, x, y, w, h, &sum);
    const double t = nowMs() - start;
    if (red > 0 && cleared) {
      dot = t;
      break;
    }
    if (red == 0 && !cleared) cleared = 1;
    if (red == 0 && sum != last && n < 1024) flushes[n++] = t;
    if (red == 0) last = sum;
    next += 2.0;
    const double wait = next - nowMs();
    if (wait > 0) {
      struct timespec ts = {0, (long)(wait * 1e6)};
      nanosleep(&ts, NULL);
    } else {
      next = nowMs();
    }
  }
  printf("dot_ms=%.1f flushes=", dot);
  for (int i = 0; i < n; ++i) printf("%s%.1f", i ? "," : "", flushes[i]);
  printf("\n");
  return 0;
}

int main(int argc, char** argv) {
  Display* d = XOpenDisplay(NULL);
  if (!d) {
    fprintf(stderr, "probe: cannot open the display\n");
    return 1;
  }
  const Window root = DefaultRootWindow(d);
  if (argc >= 6 && strcmp(argv[1], "launch") == 0) {
    return launch(d, root, atoi(argv[2]), atoi(argv[3]), strtoul(argv[4], NULL, 16), argv + 5);
  }
  if (argc == 7 && strcmp(argv[1], "key") == 0) {
    return key(d, root, (unsigned)atoi(argv[2]), atoi(argv[3]), atoi(argv[4]), atoi(argv[5]), atoi(argv[6]));
  }
  if (argc == 7 && strcmp(argv[1], "figure") == 0) {
    return figure(d, root, (unsigned)atoi(argv[2]), atoi(argv[3]), atoi(argv[4]), atoi(argv[5]), atoi(argv[6]));
  }
  fprintf(stderr, "usage: probe launch X Y RRGGBB PROGRAM [ARGS...] | probe key|figure KEYCODE X Y W H\n");
  return 2;
}
