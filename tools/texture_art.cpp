#include "texture_art.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "world/textures.h"

// Only +, -, *, / and square roots go into the pictures (no sines, no
// exponentials), all correctly rounded, so every compiler and library paints
// the same texels.

namespace dk::tools {

namespace {

constexpr int kSide = 64;

// ---------------------------------------------------------------- noise ----

std::uint32_t Hash(int x, int y, int seed) {
  std::uint32_t h = static_cast<std::uint32_t>(x) * 0x8DA6B343u;
  h ^= static_cast<std::uint32_t>(y) * 0xD8163841u;
  h ^= static_cast<std::uint32_t>(seed) * 0xCB1AB31Fu;
  h ^= h >> 13;
  h *= 0x85EBCA6Bu;
  h ^= h >> 16;
  h *= 0xC2B2AE35u;
  h ^= h >> 16;
  return h;
}

double Rand01(int x, int y, int seed) { return Hash(x, y, seed) / 4294967296.0; }

int Mod(int a, int m) { return ((a % m) + m) % m; }

double Smooth(double t) { return t * t * (3.0 - 2.0 * t); }

// Smooth value noise in 0..1 on a lattice of `cell` texels that repeats
// every 64 texels across, so a wall's left edge meets its right edge.
double Noise(double u, double v, int cell, int seed) {
  const int period = kSide / cell;
  const double x = u / cell, y = v / cell;
  const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  const double fx = Smooth(x - x0), fy = Smooth(y - y0);
  auto at = [&](int i, int j) { return Rand01(Mod(i, period), j, seed); };
  const double top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * fx;
  const double bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * fx;
  return top + (bottom - top) * fy;
}

// Three octaves, from `cell` texels down.
double Fbm(double u, double v, int cell, int seed) {
  double sum = 0, weight = 0, amp = 1;
  for (int k = 0; k < 3 && cell >= 1; ++k, cell /= 2, amp *= 0.5) {
    sum += amp * Noise(u, v, cell, seed + 101 * k);
    weight += amp;
  }
  return sum / weight;
}

// --------------------------------------------------------------- canvas ----

struct Canvas {
  int N;
  std::vector<char> Px;
  explicit Canvas(int n, char fill = '.') : N(n), Px(static_cast<std::size_t>(n * n), fill) {}
  char Get(int u, int v) const {
    if (u < 0 || v < 0 || u >= N || v >= N) return '.';
    return Px[static_cast<std::size_t>(v * N + u)];
  }
  void Set(int u, int v, char c) {
    if (u < 0 || v < 0 || u >= N || v >= N) return;
    Px[static_cast<std::size_t>(v * N + u)] = c;
  }
  void Wrap(int u, int v, char c) { Set(Mod(u, N), v, c); }
  template <typename F>
  void Each(F&& f) {
    for (int v = 0; v < N; ++v) {
      for (int u = 0; u < N; ++u) f(u, v, Px[static_cast<std::size_t>(v * N + u)]);
    }
  }
  // A one-texel dark edge round everything painted, so a sprite reads
  // against bright and dark walls alike.
  void Outline(char edge = 'w') {
    Canvas copy = *this;
    for (int v = 0; v < N; ++v) {
      for (int u = 0; u < N; ++u) {
        if (copy.Get(u, v) != '.') continue;
        if (copy.Get(u - 1, v) != '.' || copy.Get(u + 1, v) != '.' || copy.Get(u, v - 1) != '.' ||
            copy.Get(u, v + 1) != '.') {
          Set(u, v, edge);
        }
      }
    }
  }
  // The sprite drawer may show a sprite's first column again at its right
  // edge and its last row at its top: both stay clear.
  void ClearFrame() {
    for (int i = 0; i < N; ++i) {
      Set(0, i, '.');
      Set(N - 1, i, '.');
      Set(i, 0, '.');
      Set(i, N - 1, '.');
    }
  }
  TextureImage Image() const {
    TextureImage image(N);
    for (std::size_t i = 0; i < Px.size(); ++i) image.Texels[i] = TexelValue(static_cast<std::uint8_t>(Px[i]));
    return image;
  }
};

// --------------------------------------------------------------- shapes ----

bool InEllipse(double x, double y, double cx, double cy, double rx, double ry) {
  const double dx = (x - cx) / rx, dy = (y - cy) / ry;
  return dx * dx + dy * dy <= 1.0;
}

double EllipseValue(double x, double y, double cx, double cy, double rx, double ry) {
  const double dx = (x - cx) / rx, dy = (y - cy) / ry;
  return dx * dx + dy * dy;
}

double SegmentDistanceSq(double x, double y, double ax, double ay, double bx, double by) {
  const double dx = bx - ax, dy = by - ay;
  double t = ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy);
  t = std::clamp(t, 0.0, 1.0);
  const double px = ax + t * dx - x, py = ay + t * dy - y;
  return px * px + py * py;
}

bool InCapsule(double x, double y, double ax, double ay, double bx, double by, double r) {
  return SegmentDistanceSq(x, y, ax, ay, bx, by) <= r * r;
}

bool InRect(int u, int v, int u0, int v0, int u1, int v1) { return u >= u0 && u <= u1 && v >= v0 && v <= v1; }

// Point in a triangle (any winding).
bool InTriangle(double x, double y, double ax, double ay, double bx, double by, double cx, double cy) {
  const double d1 = (x - bx) * (ay - by) - (ax - bx) * (y - by);
  const double d2 = (x - cx) * (by - cy) - (bx - cx) * (y - cy);
  const double d3 = (x - ax) * (cy - ay) - (cx - ax) * (y - ay);
  const bool neg = d1 < 0 || d2 < 0 || d3 < 0;
  const bool pos = d1 > 0 || d2 > 0 || d3 > 0;
  return !(neg && pos);
}

// ------------------------------------------------------- wall helpers ----

// Rows of blocks of irregular widths, for stone walls: for each texel, which
// block it is in and how far it is from the block's edges.
struct Block {
  int Id = 0;
  int Left = 0, Right = 0, Top = 0, Bottom = 0;  // distances to the joints (0 on the joint itself)
  bool Joint = false;
};

class Courses {
 public:
  Courses(std::vector<int> heights, int min_width, int max_width, int seed) : heights_(std::move(heights)) {
    int row_top = 0;
    for (std::size_t row = 0; row < heights_.size(); ++row) {
      std::vector<int> cuts;
      int at = static_cast<int>(Hash(static_cast<int>(row), 0, seed) % kSide);
      const int first = at;
      for (;;) {
        cuts.push_back(at % kSide);
        const int width = min_width + static_cast<int>(Hash(static_cast<int>(row), at, seed + 1) %
                                                       static_cast<std::uint32_t>(max_width - min_width + 1));
        if (at + width > first + kSide - min_width) break;
        at += width;
      }
      std::sort(cuts.begin(), cuts.end());
      cuts_.push_back(cuts);
      tops_.push_back(row_top);
      row_top += heights_[row];
    }
  }

  Block At(int u, int v) const {
    std::size_t row = 0;
    while (row + 1 < tops_.size() && v >= tops_[row + 1]) ++row;
    const std::vector<int>& cuts = cuts_[row];
    // The block starts at the last cut at or left of u (wrapping).
    int index = -1;
    for (std::size_t i = 0; i < cuts.size(); ++i) {
      if (cuts[i] <= u) index = static_cast<int>(i);
    }
    if (index < 0) index = static_cast<int>(cuts.size()) - 1;
    const int start = cuts[static_cast<std::size_t>(index)];
    const int next = cuts[static_cast<std::size_t>((index + 1) % static_cast<int>(cuts.size()))];
    const int width = Mod(next - start, kSide) == 0 ? kSide : Mod(next - start, kSide);
    Block b;
    b.Id = static_cast<int>(row) * 97 + index;
    b.Left = Mod(u - start, kSide);
    b.Right = width - 1 - b.Left;
    b.Top = v - tops_[row];
    b.Bottom = heights_[row] - 1 - b.Top;
    b.Joint = b.Left == 0 || b.Top == 0;
    return b;
  }

 private:
  std::vector<int> heights_;
  std::vector<int> tops_;
  std::vector<std::vector<int>> cuts_;
};

// Cells around scattered points, repeating across: the nearest and the
// second-nearest distance, and the nearest point's number.
struct CellPoint {
  double X, Y;
};
struct Voronoi {
  std::vector<CellPoint> Points;
  Voronoi(int count, int seed) {
    for (int i = 0; i < count; ++i) Points.push_back({Rand01(i, 1, seed) * kSide, Rand01(i, 2, seed) * kSide});
  }
  void Near(double x, double y, double* d1, double* d2, int* id) const {
    *d1 = *d2 = 1e9;
    *id = 0;
    for (std::size_t i = 0; i < Points.size(); ++i) {
      for (int shift = -1; shift <= 1; ++shift) {
        const double dx = x - (Points[i].X + shift * kSide), dy = y - Points[i].Y;
        const double d = std::sqrt(dx * dx + dy * dy);
        if (d < *d1) {
          *d2 = *d1;
          *d1 = d;
          *id = static_cast<int>(i);
        } else if (d < *d2) {
          *d2 = d;
        }
      }
    }
  }
};

// ---------------------------------------------------------------- walls ----

// 1: red and brown bricks in running bond, grey mortar.
Canvas Brick() {
  Canvas c(kSide);
  c.Each([](int u, int v, char& px) {
    const int row = v / 8;
    const int bu = Mod(u + (row % 2) * 8 + (row % 4 == 3 ? 4 : 0), kSide);
    const int col = bu / 16;
    const int lu = bu % 16, lv = v % 8;
    if (lv == 7 || lu == 15) {
      px = Rand01(u, v, 11) < 0.12 ? 'K' : 'k';
      return;
    }
    const double tone = Rand01(col, row, 12);
    const bool red = tone < 0.7;
    const char body = red ? 'r' : 'C';
    const char light = red ? 'R' : 'o';
    const char dark = 'c';
    px = body;
    const double grime = Fbm(u, v, 8, 13);
    if (lv == 0 || lu == 0) px = Rand01(u, v, 14) < 0.6 ? light : body;
    if (lv == 6 || lu == 14) px = dark;
    if (grime > 0.68 && lv != 0) px = dark;
    if (Rand01(u, v, 15) < 0.06) px = dark;
    if (red && Rand01(u, v, 16) < 0.05) px = light;
  });
  return c;
}

// 2: grey ashlar of uneven blocks with dark joints and worn faces.
Canvas Stone() {
  Canvas c(kSide);
  const Courses courses({12, 10, 13, 9, 11, 9}, 12, 26, 21);
  c.Each([&](int u, int v, char& px) {
    const Block b = courses.At(u, v);
    if (b.Joint) {
      px = 'w';
      return;
    }
    // Mid grey with lighter patches: the light close up brightens it a long
    // way before it turns white.
    const bool pale = Rand01(b.Id, 0, 22) < 0.3;
    const double n = Fbm(u, v, 8, 23);
    px = n > (pale ? 0.5 : 0.66) ? 'K' : 'k';
    if (b.Left == 1 || b.Top == 1) px = 'K';  // lit edges
    if (pale && b.Left == 1 && b.Top == 1) px = 'W';
    if (b.Right == 0 || b.Bottom == 0) px = 'k';  // shaded edges
    if (Rand01(u, v, 24) < 0.025) px = 'w';       // pits
    // A crack across some blocks.
    if (Rand01(b.Id, 1, 25) < 0.3) {
      const int crack = 3 + static_cast<int>(Rand01(b.Id, 2, 25) * 6);
      const int wobble = static_cast<int>(Noise(u, v, 4, 26) * 3.0);
      if (b.Top + wobble == crack && b.Left > 2 && b.Right > 2) px = 'w';
    }
  });
  return c;
}

// 3: vertical planks with grain, knots, two battens and nails.
Canvas Wood() {
  Canvas c(kSide);
  c.Each([](int u, int v, char& px) {
    const int plank = u / 8, lu = u % 8;
    const bool batten = (v >= 10 && v <= 15) || (v >= 48 && v <= 53);
    if (batten) {
      const int bv = v >= 48 ? v - 48 : v - 10;
      px = 'C';
      if (bv == 0) px = 'o';
      if (bv == 5) px = 'w';
      if (bv == 4) px = 'c';
      if (Noise(u, v * 8.0, 4, 31) > 0.72) px = 'c';
      if (lu == 3 && (bv == 2 || bv == 3)) px = bv == 2 ? 'W' : 'K';  // nail heads
      if (lu == 4 && (bv == 2 || bv == 3)) px = 'k';
      return;
    }
    if (lu == 7) {
      px = 'w';
      return;
    }
    const bool pale = Rand01(plank, 0, 32) < 0.5;
    px = pale ? 'o' : 'C';
    const double grain = Noise(u * 4.0, v / 2.0, 8, 33 + plank);
    const double ring = grain * 7.0 - std::floor(grain * 7.0);
    if (ring < 0.22) px = pale ? 'C' : 'c';
    if (lu == 0) px = pale ? 'O' : 'o';
    if (lu == 6) px = 'c';
    // A knot in some planks.
    if (Rand01(plank, 1, 34) < 0.5) {
      const double kx = plank * 8 + 3.5, ky = 20 + Rand01(plank, 2, 34) * 24;
      const double e = EllipseValue(u + 0.5, v + 0.5, kx, ky, 2.2, 3.2);
      if (e < 0.35)
        px = 'w';
      else if (e < 1.0)
        px = 'c';
      else if (e < 1.8)
        px = pale ? 'C' : 'o';
    }
  });
  return c;
}

// 4: big old stones overgrown with moss from the top, lichen spots.
Canvas Moss() {
  Canvas c(kSide);
  const Courses courses({16, 15, 17, 16}, 20, 34, 41);
  c.Each([&](int u, int v, char& px) {
    const Block b = courses.At(u, v);
    const double n = Fbm(u, v, 8, 42);
    // Moss grows from the top and along the joints, and runs down in streaks.
    const double streak = Noise(u, 0.0, 4, 43);
    double moss = Fbm(u, v, 16, 44) + (64 - v) / 64.0 * 0.45 + (streak > 0.7 ? 0.25 : 0.0);
    if (b.Joint) moss += 0.2;
    if (b.Joint) {
      px = moss > 0.75 ? 'g' : 'w';
      return;
    }
    px = n > 0.6 ? 'K' : 'k';
    if (b.Left == 1 || b.Top == 1) px = 'K';
    if (Rand01(u, v, 45) < 0.04) px = 'w';
    if (moss > 0.82) px = 'g';
    if (moss > 0.92 && Rand01(u, v, 46) < 0.25) px = 'G';
    if (moss > 0.74 && moss <= 0.82 && Rand01(u, v, 47) < 0.5) px = 'g';
    if (moss < 0.8 && Rand01(u, v, 48) < 0.018) px = 'y';  // lichen
  });
  return c;
}

// 5: riveted blue steel panels with seams and brushed streaks.
Canvas Metal() {
  Canvas c(kSide);
  c.Each([](int u, int v, char& px) {
    const int pu = u % 32, pv = v % 32;
    if (pu == 0 || pv == 0) {
      px = 'w';
      return;
    }
    px = 'n';
    if (Noise(u, v * 16.0, 2, 51) < 0.18) px = 'b';  // brushed streaks
    if (Noise(u, v, 16, 52) > 0.82) px = 'b';        // stains
    if (pu == 1 || pv == 1) px = 'N';
    if (pu == 31 || pv == 31) px = 'b';
    // Rivets along the edges of each panel.
    for (int r = 5; r < 32; r += 11) {
      for (int edge : {4, 27}) {
        const bool on = (pu == r || pu == r + 1) && (pv == edge || pv == edge + 1);
        const bool on2 = (pv == r || pv == r + 1) && (pu == edge || pu == edge + 1);
        if (on || on2) {
          const bool glint = (on && pu == r && pv == edge) || (on2 && pv == r && pu == edge);
          px = glint ? 'W' : 'K';
        }
      }
    }
    // A stamped plate in the lower right panel.
    if (u >= 40 && u <= 55 && v >= 42 && v <= 53) {
      px = (u == 40 || v == 42) ? 'N' : (u == 55 || v == 53) ? 'w' : 'k';
      if (v >= 45 && v <= 50 && u >= 43 && u <= 52 && (v % 2 == 1)) px = 'w';
    }
  });
  return c;
}

// 6: yellow sandstone blocks with strata and bright grains.
Canvas Sandstone() {
  Canvas c(kSide);
  c.Each([](int u, int v, char& px) {
    const int row = v / 16;
    const int bu = Mod(u + (row % 2) * 16, kSide);
    const int lu = bu % 32, lv = v % 16;
    if (lu == 0 || lv == 0) {
      px = 'c';
      return;
    }
    const double layer = v + Noise(u, v, 16, 61) * 6.0;
    const int band = static_cast<int>(layer / 3.0) % 4;
    px = band == 1 ? 'o' : 'y';
    if (Fbm(u, v, 8, 62) > 0.7) px = 'o';
    if (Rand01(u, v, 63) < 0.02) px = 'Y';
    if (lv == 1 || lu == 1) px = 'o';
    if (lv == 15 || lu == 31) px = 'C';
    if (Rand01(u, v, 64) < 0.03) px = 'C';
  });
  return c;
}

// 7: glazed blue tiles in a chequer, each with a diamond, grey grout.
Canvas Tiles() {
  Canvas c(kSide);
  c.Each([](int u, int v, char& px) {
    const int tu = u % 16, tv = v % 16;
    if (tu == 0 || tv == 0) {
      px = 'k';
      return;
    }
    // Deep blue and bright blue tiles in a chequer, each with a diamond of the other.
    const bool dark = ((u / 16) + (v / 16)) % 2 == 0;
    px = dark ? 'b' : 'B';
    const int d = std::abs(tu - 8) + std::abs(tv - 8);
    if (d <= 4) px = dark ? 'B' : 'b';
    if (d == 5) px = 'N';
    if (d <= 1) px = 'W';
    if ((tu == 1 || tv == 1) && tu + tv < 14) px = dark ? 'B' : 'N';  // gloss on the upper left
    if (tu == 2 && tv == 2) px = 'W';
    if (tu == 15 || tv == 15) px = dark ? 'w' : 'b';
    if (Rand01(u, v, 71) < 0.02) px = 'k';  // crazing
  });
  return c;
}

// 8: black basalt split by glowing cracks.
Canvas Basalt() {
  Canvas c(kSide);
  const Voronoi cells(11, 81);
  c.Each([&](int u, int v, char& px) {
    double d1, d2;
    int id;
    cells.Near(u + 0.5, v + 0.5, &d1, &d2, &id);
    const double edge = d2 - d1 + (Noise(u, v, 4, 82) - 0.5) * 1.2;
    const double n = Fbm(u, v, 8, 83);
    // Dark brown rather than grey, so the rock stays dark even close up.
    px = n > 0.64 ? 'c' : 'w';
    if (Rand01(u, v, 87) < 0.03) px = 'k';
    if (edge < 3.2) px = Rand01(u, v, 85) < 0.5 ? 'r' : 'w';
    if (edge < 2.0) px = 'r';
    if (edge < 1.2) px = 'R';
    if (edge < 0.5) px = 'O';
    if (edge < 0.5 && Rand01(u, v, 86) < 0.3) px = 'Y';
  });
  return c;
}

// 9: dark panelling with gold mouldings and a diamond in each panel.
Canvas Panels() {
  Canvas c(kSide);
  c.Each([](int u, int v, char& px) {
    const int pu = u % 32;
    // Stiles and rails of darker wood, panels inset.
    const bool rail = v < 6 || v > 57 || (v >= 30 && v <= 33);
    const bool stile = pu < 4 || pu > 27;
    const double grain = Noise(u / 2.0, v * 4.0, 8, 91);
    if (rail || stile) {
      px = grain > 0.62 ? 'w' : 'c';
      if (v == 0 || v == 31) px = 'o';
      if (v == 63 || v == 33) px = 'w';
      return;
    }
    const int pv = v < 30 ? v - 6 : v - 34;  // 0..23 inside the panel
    const int ph = 24;
    const int lu = pu - 4;  // 0..23
    px = grain > 0.7 ? 'C' : 'c';
    if (lu == 0 || pv == 0) px = 'w';
    if (lu == 1 || pv == 1 || lu == 22 || pv == ph - 2) px = 'y';
    if ((lu == 1 || lu == 22) && (pv == 1 || pv == ph - 2)) px = 'Y';
    if (lu == 23 || pv == ph - 1) px = 'o';
    const int d = std::abs(lu * 2 - 23) / 2 + std::abs(pv * 2 - 23) / 2;
    if (d == 6) px = 'y';
    if (d <= 2) px = 'O';
    if (d == 0) px = 'Y';
  });
  return c;
}

// 15: ice: facets of blue and azure with white cracks and frost.
Canvas Ice() {
  Canvas c(kSide);
  const Voronoi cells(14, 151);
  c.Each([&](int u, int v, char& px) {
    double d1, d2;
    int id;
    cells.Near(u + 0.5, v + 0.5, &d1, &d2, &id);
    const double tone = Rand01(id, 0, 152);
    const char dark = tone < 0.3 ? 'b' : 'n';
    const char light = tone < 0.3 ? 'n' : 'N';
    const CellPoint& p = cells.Points[static_cast<std::size_t>(id)];
    double dx = u + 0.5 - p.X;
    if (dx > kSide / 2) dx -= kSide;
    if (dx < -kSide / 2) dx += kSide;
    const double lit = dx + (v + 0.5 - p.Y);  // facets catch the light on their upper left
    px = lit < -2.0 ? light : dark;
    if (Fbm(u, v, 8, 153) > 0.7 && Rand01(u, v, 156) < 0.4) px = 'W';  // frost
    const double edge = d2 - d1;
    if (edge < 1.1) px = Rand01(id, 1, 154) < 0.6 ? 'W' : 'b';
    if (Rand01(u, v, 155) < 0.025) px = 'W';
  });
  return c;
}

// -------------------------------------------------------------- sprites ----

// 10: an aid kit: a white case with a red cross and a handle.
Canvas AidKit() {
  Canvas c(kSide);
  c.Each([](int u, int v, char& px) {
    const double x = u + 0.5, y = v + 0.5;
    // Handle: an arch over the case.
    if (InRect(u, v, 23, 13, 40, 21) && !InRect(u, v, 27, 17, 36, 21)) px = v == 13 ? 'K' : 'k';
    // The case with rounded corners.
    if (!InRect(u, v, 7, 21, 56, 56)) return;
    const bool corner = (u < 10 || u > 53) && (v < 24 || v > 53);
    if (corner) {
      const double cx = u < 10 ? 10 : 54, cy = v < 24 ? 24 : 54;
      if (!InEllipse(x, y, cx, cy, 3.5, 3.5)) return;
    }
    px = 'K';
    if (v <= 23 || u <= 9) px = 'W';
    if (v >= 53 || u >= 54) px = 'k';
    if (v == 27) px = 'k';  // the lid's seam
    // The cross.
    const bool bar_v = InRect(u, v, 27, 31, 36, 52);
    const bool bar_h = InRect(u, v, 18, 37, 45, 46);
    if (bar_v || bar_h) {
      px = 'R';
      const bool shade_v = bar_v && (u == 36 || v == 52);
      const bool shade_h = bar_h && !bar_v && (v == 46 || u == 45);
      if (shade_v || shade_h) px = 'r';
    }
    // The clasp.
    if (InRect(u, v, 29, 24, 34, 29)) px = (u == 29 || v == 24) ? 'W' : 'k';
  });
  c.Outline();
  c.ClearFrame();
  return c;
}

// 11: a torch: a wooden handle, an iron band and a tall flame.
Canvas Torch() {
  Canvas c(kSide);
  c.Each([](int u, int v, char& px) {
    const double x = u + 0.5, y = v + 0.5;
    // Handle, a little thicker at the top.
    if (v >= 33 && v <= 61) {
      const double half = 4.2 - (v - 33) * 0.05;
      const double dx = x - 32.0;
      if (dx >= -half && dx <= half) {
        px = 'C';
        if (dx < -half + 1.4) px = 'o';
        if (dx > half - 1.6) px = 'c';
        if (Noise(u * 4.0, v / 2.0, 4, 111) > 0.75) px = 'c';
      }
    }
    // Iron band.
    if (v >= 29 && v <= 33 && x >= 26.5 && x <= 37.5) px = v == 29 ? 'W' : (x > 35 ? 'k' : 'K');
    // The flame, a teardrop that flickers.
    if (v >= 3 && v <= 29) {
      const double t = (y - 3.0) / 26.0;  // 0 at the tip, 1 at the band
      const double wobble = (Noise(0.0, v, 4, 112) - 0.5) * 3.0 * (1.0 - t);
      const double half = 11.0 * std::sqrt(t) * (1.15 - 0.45 * t * t);
      const double f = std::abs(x - 32.0 - wobble) / (half + 0.001);
      const double flicker = (Noise(u, v, 4, 113) - 0.5) * 0.25;
      const double g = f + flicker;
      if (g <= 1.0) {
        px = 'R';
        if (g < 0.78) px = 'O';
        if (g < 0.5 && t > 0.25) px = 'Y';
        if (g < 0.22 && t > 0.5) px = 'W';
      }
    }
  });
  c.Outline();
  // Flames have no outline at their top: only the handle keeps it.
  c.Each([](int, int v, char& px) {
    if (px == 'w' && v < 29) px = '.';
  });
  c.ClearFrame();
  return c;
}

// 12: the fire creature: a red imp with a burning crown, yellow eyes and a
// toothy grin, arms out, on two short legs.
Canvas FireCreature() {
  Canvas c(kSide);
  c.Each([](int u, int v, char& px) {
    const double x = u + 0.5, y = v + 0.5;
    // Flames of the crown, three tongues.
    const double tongue = Noise(x, 0.0, 8, 121);
    for (int i = 0; i < 5; ++i) {
      const double tx = 20.0 + i * 6.0, top = (i % 2 == 0 ? 4.0 : 9.0) + tongue * 3.0;
      if (InTriangle(x, y, tx - 4.5, 20.0, tx + 4.5, 20.0, tx + (i - 2) * 1.2, top)) {
        px = y < top + 5 ? 'Y' : 'O';
      }
    }
    auto flesh = [](double fx, double fy) {
      return InEllipse(fx, fy, 32, 22, 12, 10) || InEllipse(fx, fy, 32, 41, 15, 15) ||
             InCapsule(fx, fy, 19, 34, 8, 44, 3.6) || InCapsule(fx, fy, 45, 34, 56, 44, 3.6) ||
             InCapsule(fx, fy, 26, 52, 24, 60, 3.5) || InCapsule(fx, fy, 38, 52, 40, 60, 3.5);
    };
    const bool claw = InCapsule(x, y, 8, 44, 5, 50, 1.6) || InCapsule(x, y, 8, 44, 9, 51, 1.6) ||
                      InCapsule(x, y, 56, 44, 59, 50, 1.6) || InCapsule(x, y, 56, 44, 55, 51, 1.6);
    if (flesh(x, y)) {
      // Lit from the upper left: the far rim lies in shadow.
      px = flesh(x + 2.5, y + 2.0) ? 'R' : 'r';
    }
    if (claw) px = 'Y';
    // The glowing belly.
    const double belly = EllipseValue(x, y, 32, 44, 8, 9);
    if (belly < 1.0) px = 'O';
    if (belly < 0.45) px = 'Y';
    if (belly < 0.12) px = 'W';
    // Face: slanted eyes, brows and a grin.
    if (InEllipse(x, y, 27, 21, 3.4, 2.2) || InEllipse(x, y, 37, 21, 3.4, 2.2)) px = 'Y';
    if ((u == 27 || u == 37) && v == 21) px = 'w';
    if ((v == 17 && (u >= 24 && u <= 29)) || (v == 17 && (u >= 35 && u <= 40))) px = 'w';
    if ((v == 18 && (u == 29 || u == 35))) px = 'w';
    if (v >= 26 && v <= 28 && u >= 25 && u <= 39) {
      const int tooth = (u - 25) % 3;
      px = (v == 26 && tooth != 1) || (v == 28 && tooth == 1) ? 'W' : 'w';
    }
  });
  c.Outline();
  c.ClearFrame();
  return c;
}

// 13: the fireball: a white-hot core in a ragged corona, a few sparks.
Canvas Fireball() {
  Canvas c(kSide);
  c.Each([](int u, int v, char& px) {
    const double x = u + 0.5 - 32.0, y = v + 0.5 - 32.0;
    const double r = std::sqrt(x * x + y * y);
    const double reach = 15.0 + (Noise(u, v, 4, 131) - 0.5) * 10.0 + (Noise(u, v, 8, 132) - 0.5) * 6.0;
    if (r < reach) {
      const double t = r / reach;
      px = 'R';
      if (t < 0.8) px = 'O';
      if (t < 0.55) px = 'Y';
      if (t < 0.28) px = 'W';
    } else if (r < 27.0 && Rand01(u, v, 133) < 0.02) {
      px = Rand01(u, v, 134) < 0.5 ? 'Y' : 'O';
    }
  });
  c.ClearFrame();
  return c;
}

// 14: the heavier creature: a broad green ogre with horns, tusks and fists.
Canvas Ogre() {
  Canvas c(kSide);
  c.Each([](int u, int v, char& px) {
    const double x = u + 0.5, y = v + 0.5;
    const bool horn_l = InTriangle(x, y, 21, 15, 26, 11, 17, 2);
    const bool horn_r = InTriangle(x, y, 43, 15, 38, 11, 47, 2);
    auto flesh = [](double fx, double fy) {
      return InEllipse(fx, fy, 32, 15, 10.5, 8.5) || InEllipse(fx, fy, 32, 36, 23, 17) ||
             InCapsule(fx, fy, 12, 27, 8, 46, 5.2) || InCapsule(fx, fy, 52, 27, 56, 46, 5.2) ||
             InEllipse(fx, fy, 8, 49, 6, 5.5) || InEllipse(fx, fy, 56, 49, 6, 5.5) ||
             (fx >= 17 && fx < 28 && fy >= 48 && fy < 60) || (fx >= 36 && fx < 47 && fy >= 48 && fy < 60);
    };
    const bool body = InEllipse(x, y, 32, 36, 23, 17);
    const bool fist = InEllipse(x, y, 8, 49, 6, 5.5) || InEllipse(x, y, 56, 49, 6, 5.5);
    if (horn_l || horn_r) px = (y < 6 ? 'W' : 'K');
    if (flesh(x, y)) {
      // Lit from the upper left: a bright rim where the light falls.
      px = flesh(x - 2.0, y - 2.5) ? 'g' : 'G';
    }
    if (InEllipse(x, y, 21, 60.5, 7.5, 2.6) || InEllipse(x, y, 43, 60.5, 7.5, 2.6)) px = 'k';  // feet
    if (fist && (u % 3 == 0) && v >= 46 && v <= 47) px = 'w';                                  // fingers
    // Belly and belt.
    if (InEllipse(x, y, 32, 40, 12, 10) && !(v >= 44 && v <= 47)) px = 'y';
    if (body && v >= 44 && v <= 47) px = v == 44 ? 'o' : 'C';
    if (InRect(u, v, 29, 43, 34, 48)) px = (u == 29 || v == 43) ? 'Y' : 'y';
    // Face: red eyes under a heavy brow, a wide mouth with tusks.
    if (InRect(u, v, 25, 11, 39, 11)) px = 'w';
    if (InRect(u, v, 27, 13, 29, 14) || InRect(u, v, 35, 13, 37, 14)) px = 'R';
    if (InRect(u, v, 26, 19, 38, 20)) px = 'w';
    if ((u == 27 || u == 37) && v >= 17 && v <= 19) px = 'W';
    if ((u == 28 || u == 36) && v == 18) px = 'W';
  });
  c.Outline();
  c.ClearFrame();
  return c;
}

// 16: a bottle: green glass, a cork, a white label with a red seal.
Canvas Bottle() {
  Canvas c(kSide);
  c.Each([](int u, int v, char& px) {
    const double x = u + 0.5, y = v + 0.5;
    const double dx = std::abs(x - 32.0);
    double half = -1;
    if (v >= 10 && v <= 22) half = 4.5;
    if (v > 22 && v <= 31) {
      const double t = (y - 22.0) / 9.0;
      half = 4.5 + 8.0 * std::sqrt(t);
    }
    if (v > 31 && v <= 58) half = 12.5;
    if (v > 58 && v <= 61) half = 12.5 - (v - 58) * 1.2;
    if (half > 0 && dx <= half) {
      px = 'g';
      const double rel = (x - 32.0) / half;  // -1 left .. 1 right
      if (rel > -0.72 && rel < -0.45 && v >= 12 && v <= 57) px = 'G';
      if (rel > -0.72 && rel < -0.45 && (v == 26 || v == 27 || v == 13)) px = 'W';
      if (rel > 0.75) px = 'w';
      if (v >= 10 && v <= 11) px = v == 10 ? 'G' : 'g';  // the lip
    }
    // Cork.
    if (v >= 4 && v <= 9 && dx <= 3.8) px = v == 4 ? 'o' : (x > 34 ? 'c' : 'C');
    // Label.
    if (v >= 36 && v <= 51 && dx <= 12.0) {
      px = v == 36 ? 'W' : 'K';
      if (v == 51) px = 'k';
      if (x > 41.5) px = 'k';
      if ((v == 39 || v == 48) && dx <= 9.0) px = 'r';
      if (InEllipse(x, y, 32, 43.5, 4.5, 3.5)) px = 'R';
      if (InEllipse(x, y, 31, 42.5, 1.6, 1.1)) px = 'W';
    }
  });
  c.Outline();
  c.ClearFrame();
  return c;
}

// 17: the burning creature: a charred figure, arms thrown up, in a blaze.
Canvas Blaze() {
  Canvas c(kSide);
  c.Each([](int u, int v, char& px) {
    const double x = u + 0.5, y = v + 0.5;
    // The flames: tongues whose tops vary across, hottest low in the middle.
    const double tops = 1.0 + Noise(x, 0.0, 4, 171) * 12.0 + Noise(x, 0.0, 8, 172) * 8.0 + std::abs(x - 32.0) * 0.55;
    const double lick = (Noise(u, v, 4, 173) - 0.5) * 8.0;
    const double depth = y - tops + lick;  // how far below the flame's top
    const double spread = std::abs(x - 32.0);
    if (depth > 0 && spread < 29.0) {
      const double heat = depth / 40.0 + (1.0 - spread / 29.0) * 0.55;
      px = 'R';
      if (heat > 0.5) px = 'O';
      if (heat > 0.85) px = 'Y';
      if (heat > 1.1) px = 'W';
    }
    // The figure, seen through gaps in the fire.
    const bool figure = InEllipse(x, y, 32, 21, 7, 7.5) || InEllipse(x, y, 32, 40, 11, 14) ||
                        InCapsule(x, y, 24, 31, 15, 19, 3.2) || InCapsule(x, y, 40, 31, 49, 19, 3.2) ||
                        InCapsule(x, y, 27, 50, 25, 61, 3.4) || InCapsule(x, y, 37, 50, 39, 61, 3.4);
    if (figure && (px == '.' || Noise(u, v, 4, 174) > 0.42)) {
      px = Noise(u, v, 2, 175) > 0.6 ? 'c' : 'w';
      if (InEllipse(x, y, 29, 20, 1.6, 1.1) || InEllipse(x, y, 35, 20, 1.6, 1.1)) px = 'Y';
    }
  });
  c.ClearFrame();
  return c;
}

}  // namespace

TextureImage PaintTexture(int slot) {
  switch (slot) {
    case 1:
      return Brick().Image();
    case 2:
      return Stone().Image();
    case 3:
      return Wood().Image();
    case 4:
      return Moss().Image();
    case 5:
      return Metal().Image();
    case 6:
      return Sandstone().Image();
    case 7:
      return Tiles().Image();
    case 8:
      return Basalt().Image();
    case 9:
      return Panels().Image();
    case 10:
      return AidKit().Image();
    case 11:
      return Torch().Image();
    case 12:
      return FireCreature().Image();
    case 13:
      return Fireball().Image();
    case 14:
      return Ogre().Image();
    case 15:
      return Ice().Image();
    case 16:
      return Bottle().Image();
    case 17:
      return Blaze().Image();
    default:
      return {};
  }
}

TextureSet PaintAllTextures() {
  TextureSet set;
  for (int slot = 1; slot <= kTextureSlots; ++slot) set[static_cast<std::size_t>(slot)] = PaintTexture(slot);
  return set;
}

}  // namespace dk::tools
