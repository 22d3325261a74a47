// Watches what an X screen shows, from outside the program: the end-to-end tests and the benchmark read
// the game's frames off the screen with it, also a nested Wayland compositor's output window.
//
//   frame_poller watch X Y W H SECONDS
//       grabs the screen rectangle every 0.5 ms and prints "t_ms black white red" whenever one of those pixel
//       counts changes (t_ms from the first grab, CLOCK_MONOTONIC). Ends SECONDS after it started, or 300 ms
//       after red shows in a rectangle that was mostly white before (a new figure's dot).
//   frame_poller segments X Y W H DOT_X DOT_Y UNIT
//       prints how many strokes of the lattice through the dot (spacing UNIT) are drawn in black in the
//       rectangle: each one counts once, however often it was drawn.
//   frame_poller trail X Y W H DOT_X DOT_Y UNIT
//       prints a way to retrace every drawn stroke once from the dot, as directions 0-7 (0 right, then
//       clockwise, y down) on one line, or nothing when the drawn strokes have no such way.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace {

struct Counts {
  long black = 0, white = 0, red = 0;
  bool operator==(const Counts&) const = default;
};

struct Grab {
  XImage* image;
  explicit Grab(Display* d, int x, int y, int w, int h)
      : image(XGetImage(d, DefaultRootWindow(d), x, y, static_cast<unsigned>(w), static_cast<unsigned>(h),
                        AllPlanes, ZPixmap)) {}
  ~Grab() {
    if (image) XDestroyImage(image);
  }
  // Xvfb at depth 24 hands out 32-bit pixels; read them directly, a grab at a time is tens of thousands.
  unsigned long rgb(int x, int y) const {
    if (image->bits_per_pixel != 32) return XGetPixel(image, x, y) & 0xFFFFFFUL;
    const auto* row = reinterpret_cast<const unsigned*>(image->data + long{y} * image->bytes_per_line);
    return row[x] & 0xFFFFFFUL;
  }
};

Counts count(const Grab& g) {
  Counts c;
  for (int y = 0; y < g.image->height; ++y) {
    for (int x = 0; x < g.image->width; ++x) {
      const unsigned long p = g.rgb(x, y);
      if (p == 0) ++c.black;
      else if (p == 0xFFFFFFUL) ++c.white;
      else if (p == 0xFF0000UL) ++c.red;
    }
  }
  return c;
}

int watch(Display* d, int x, int y, int w, int h, double seconds) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  auto ms = [&] { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); };
  Counts last{-1, -1, -1};
  bool wasWhite = false;
  double endAt = seconds * 1000;
  while (ms() < endAt) {
    const double t = ms();
    Grab g(d, x, y, w, h);
    if (!g.image) return 1;
    const Counts c = count(g);
    if (!(c == last)) {
      std::printf("%.1f %ld %ld %ld\n", t, c.black, c.white, c.red);
      std::fflush(stdout);
      last = c;
      if (c.white * 2 > long{w} * h && c.red == 0) wasWhite = true;
      if (wasWhite && c.red > 0 && endAt > t + 300) endAt = t + 300;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  return 0;
}

// The lattice through the dot: every vertex in the rectangle, and the strokes drawn between them.
struct Lattice {
  int x0, y0, columns, rows;
  // Per vertex and direction 0-7: is the stroke from it drawn.
  std::vector<std::array<bool, 8>> drawn;
  int at(int c, int r) const { return r * columns + c; }
};

constexpr int kDx[8] = {1, 1, 0, -1, -1, -1, 0, 1};
constexpr int kDy[8] = {0, 1, 1, 1, 0, -1, -1, -1};

Lattice readLattice(Display* d, int x, int y, int w, int h, int dotX, int dotY, int unit) {
  Lattice l{dotX - (dotX - x) / unit * unit, dotY - (dotY - y) / unit * unit, 0, 0, {}};
  l.columns = (x + w - 1 - l.x0) / unit + 1;
  l.rows = (y + h - 1 - l.y0) / unit + 1;
  l.drawn.assign(static_cast<size_t>(l.columns * l.rows), {});
  Grab g(d, x, y, w, h);
  if (!g.image) return l;
  auto black = [&](int px, int py) {
    px -= x;
    py -= y;
    return px >= 0 && py >= 0 && px < w && py < h && g.rgb(px, py) == 0;
  };
  // A sample point on each of the four strokes that leave a vertex rightwards or downwards; the diagonals'
  // points are a quarter along, where no other stroke of the lattice passes.
  const int q = unit / 4, half = unit / 2;
  for (int r = 0; r < l.rows; ++r) {
    for (int c = 0; c < l.columns; ++c) {
      const int vx = l.x0 + c * unit, vy = l.y0 + r * unit;
      const std::pair<int, bool> strokes[] = {{0, black(vx + half, vy)},
                                              {1, black(vx + q, vy + q)},
                                              {2, black(vx, vy + half)},
                                              {3, black(vx - q, vy + q)}};
      for (auto [dir, on] : strokes) {
        const int c2 = c + kDx[dir], r2 = r + kDy[dir];
        if (!on || c2 < 0 || r2 < 0 || c2 >= l.columns || r2 >= l.rows) continue;
        l.drawn[static_cast<size_t>(l.at(c, r))][static_cast<size_t>(dir)] = true;
        l.drawn[static_cast<size_t>(l.at(c2, r2))][static_cast<size_t>((dir + 4) % 8)] = true;
      }
    }
  }
  return l;
}

long strokeCount(const Lattice& l) {
  long n = 0;
  for (const auto& v : l.drawn)
    for (bool on : v) n += on;
  return n / 2;
}

// Vertices reachable from v over drawn strokes.
long reachableStrokes(const Lattice& l, int v) {
  std::vector<bool> seen(l.drawn.size());
  std::vector<int> stack{v};
  seen[static_cast<size_t>(v)] = true;
  long ends = 0;
  while (!stack.empty()) {
    const int u = stack.back();
    stack.pop_back();
    for (int dir = 0; dir < 8; ++dir) {
      if (!l.drawn[static_cast<size_t>(u)][static_cast<size_t>(dir)]) continue;
      ++ends;
      const int w = u + kDy[dir] * l.columns + kDx[dir];
      if (!seen[static_cast<size_t>(w)]) {
        seen[static_cast<size_t>(w)] = true;
        stack.push_back(w);
      }
    }
  }
  return ends / 2;
}

// Fleury's rule: never cross a stroke that cuts the rest off while another is there.
std::vector<int> trail(Lattice l, int start) {
  std::vector<int> out;
  const long total = strokeCount(l);
  int v = start;
  for (long step = 0; step < total; ++step) {
    int chosen = -1;
    for (int dir = 0; dir < 8 && chosen < 0; ++dir) {
      if (!l.drawn[static_cast<size_t>(v)][static_cast<size_t>(dir)]) continue;
      const int w = v + kDy[dir] * l.columns + kDx[dir];
      l.drawn[static_cast<size_t>(v)][static_cast<size_t>(dir)] = false;
      l.drawn[static_cast<size_t>(w)][static_cast<size_t>((dir + 4) % 8)] = false;
      if (reachableStrokes(l, w) == total - step - 1) chosen = dir;
      l.drawn[static_cast<size_t>(v)][static_cast<size_t>(dir)] = true;
      l.drawn[static_cast<size_t>(w)][static_cast<size_t>((dir + 4) % 8)] = true;
    }
    if (chosen < 0) return {};
    const int w = v + kDy[chosen] * l.columns + kDx[chosen];
    l.drawn[static_cast<size_t>(v)][static_cast<size_t>(chosen)] = false;
    l.drawn[static_cast<size_t>(w)][static_cast<size_t>((chosen + 4) % 8)] = false;
    out.push_back(chosen);
    v = w;
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    std::fprintf(stderr, "frame_poller: no display\n");
    return 2;
  }
  auto arg = [&](int i) { return std::atoi(argv[i]); };
  int status = 2;
  if (argc == 7 && std::string_view(argv[1]) == "watch") {
    status = watch(d, arg(2), arg(3), arg(4), arg(5), std::atof(argv[6]));
  } else if (argc == 9 && arg(8) >= 8 &&
             (std::string_view(argv[1]) == "segments" || std::string_view(argv[1]) == "trail")) {
    const Lattice l = readLattice(d, arg(2), arg(3), arg(4), arg(5), arg(6), arg(7), arg(8));
    if (std::string_view(argv[1]) == "segments") {
      std::printf("%ld\n", strokeCount(l));
    } else {
      const int dot = l.at((arg(6) - l.x0) / arg(8), (arg(7) - l.y0) / arg(8));
      for (int dir : trail(l, dot)) std::printf("%d ", dir);
      std::printf("\n");
    }
    status = 0;
  } else {
    std::fprintf(stderr, "usage: frame_poller watch X Y W H SECONDS | segments|trail X Y W H DOT_X DOT_Y UNIT\n");
  }
  XCloseDisplay(d);
  return status;
}
