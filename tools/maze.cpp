#include "maze.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <queue>

#include "tool_random.h"

namespace dk::tools {

namespace {

constexpr int kN = kMapSize;
constexpr int kLast = kN - 1;  // the outer wall runs along row/column 0 and 63
constexpr int kLattice = 61;   // the last odd row/column a room or corridor may use

constexpr std::uint8_t kIce = 15;
constexpr std::array<std::uint8_t, 4> kGalleryWalls = {12, 14, 13, 17};
constexpr std::array<std::uint8_t, 2> kNicheWalls = {10, 16};  // an aid cabinet, a bottle
constexpr std::uint8_t kTorch = 11;

constexpr int kDr[4] = {-1, 0, 1, 0};
constexpr int kDc[4] = {0, 1, 0, -1};

// Doors and cut-through cells belong to no room, so filling dead ends can
// take back a door that has come to lead nowhere.
constexpr int kPassage = 1 << 20;

// The working grid: which cells are open and which room or corridor system
// each open cell belongs to (-1 for rock).
struct Grid {
  std::array<int, kMapCells> Region;
  Grid() { Region.fill(-1); }
  int& At(int r, int c) { return Region[static_cast<std::size_t>(CellIndex(r, c))]; }
  int At(int r, int c) const { return Region[static_cast<std::size_t>(CellIndex(r, c))]; }
  bool Open(int r, int c) const { return r >= 0 && r < kN && c >= 0 && c < kN && At(r, c) >= 0; }
  int OpenNeighbours(int r, int c) const {
    int n = 0;
    for (int d = 0; d < 4; ++d) n += Open(r + kDr[d], c + kDc[d]) ? 1 : 0;
    return n;
  }
};

int OddBetween(ToolRandom& rng, int lo, int hi) {  // an odd number in lo..hi (lo odd)
  return lo + 2 * rng.Below((hi - lo) / 2 + 1);
}

// Rooms first: two halls, then smaller rooms wherever they fit, each at odd
// rows and columns so the corridor lattice fills the rest exactly.
void PlaceRooms(ToolRandom& rng, Grid& grid, std::vector<Room>& rooms) {
  auto try_place = [&](int h, int w) {
    const int r = OddBetween(rng, 1, kLattice - h + 1);
    const int c = OddBetween(rng, 1, kLattice - w + 1);
    for (int i = r - 1; i <= r + h; ++i) {
      for (int j = c - 1; j <= c + w; ++j) {
        if (grid.Open(i, j)) return false;
      }
    }
    const int id = static_cast<int>(rooms.size());
    rooms.push_back({r, c, h, w});
    for (int i = r; i < r + h; ++i) {
      for (int j = c; j < c + w; ++j) grid.At(i, j) = id;
    }
    return true;
  };
  constexpr int kSmall[] = {3, 3, 5, 5, 5, 7, 7, 9};
  int halls = 0;
  for (int attempt = 0; attempt < 200 && halls < 2; ++attempt) {
    // One draw per statement: the order of a call's arguments is the compiler's.
    const int h = OddBetween(rng, 11, 13);
    const int w = OddBetween(rng, 9, 15);
    halls += try_place(h, w) ? 1 : 0;
  }
  int area = 0;
  for (int attempt = 0; attempt < 400 && area < 1300; ++attempt) {
    const int h = kSmall[rng.Below(8)];
    const int w = kSmall[rng.Below(8)];
    if (try_place(h, w)) area += h * w;
  }
}

// The rest of the odd lattice becomes winding corridors, one growing tree per
// unvisited start; they keep their direction more often than not.
void CarveCorridors(ToolRandom& rng, Grid& grid, int* next_region) {
  for (int r0 = 1; r0 <= kLattice; r0 += 2) {
    for (int c0 = 1; c0 <= kLattice; c0 += 2) {
      if (grid.Open(r0, c0)) continue;
      const int id = (*next_region)++;
      grid.At(r0, c0) = id;
      struct Step {
        int R, C, Dir;
      };
      std::vector<Step> stack = {{r0, c0, -1}};
      while (!stack.empty()) {
        const Step cur = stack.back();
        int choices[4];
        int count = 0;
        for (int d = 0; d < 4; ++d) {
          const int r = cur.R + 2 * kDr[d];
          const int c = cur.C + 2 * kDc[d];
          if (r >= 1 && r <= kLattice && c >= 1 && c <= kLattice && !grid.Open(r, c)) choices[count++] = d;
        }
        if (count == 0) {
          stack.pop_back();
          continue;
        }
        int d = choices[rng.Below(count)];
        if (cur.Dir >= 0 && rng.Chance(55)) {
          for (int i = 0; i < count; ++i) {
            if (choices[i] == cur.Dir) d = cur.Dir;
          }
        }
        grid.At(cur.R + kDr[d], cur.C + kDc[d]) = id;
        grid.At(cur.R + 2 * kDr[d], cur.C + 2 * kDc[d]) = id;
        stack.push_back({cur.R + 2 * kDr[d], cur.C + 2 * kDc[d], d});
      }
    }
  }
}

struct Sets {
  std::vector<int> Parent;
  explicit Sets(int n) : Parent(static_cast<std::size_t>(n)) { std::iota(Parent.begin(), Parent.end(), 0); }
  int Find(int x) {
    while (Up(x) != x) x = Up(x) = Up(Up(x));  // halve the path on the way
    return x;
  }
  bool Join(int a, int b) {
    a = Find(a);
    b = Find(b);
    if (a == b) return false;
    Up(a) = b;
    return true;
  }
  int& Up(int x) { return Parent[static_cast<std::size_t>(x)]; }
};

template <typename T>
void Shuffle(ToolRandom& rng, std::vector<T>& v) {
  for (std::size_t i = v.size(); i > 1; --i)
    std::swap(v[i - 1], v[static_cast<std::size_t>(rng.Below(static_cast<int>(i)))]);
}

// Doors: every rock cell with open cells of two different systems on opposite
// sides is a candidate; they are opened in random order wherever they join
// two parts not yet joined, so every room and corridor is reached.
void OpenDoors(ToolRandom& rng, Grid& grid, int regions) {
  struct Door {
    int R, C, A, B;
  };
  std::vector<Door> doors;
  for (int r = 1; r < kLast; ++r) {
    for (int c = 1; c < kLast; ++c) {
      if (grid.Open(r, c)) continue;
      for (int d = 0; d < 2; ++d) {
        const int ra = r + kDr[d], ca = c + kDc[d], rb = r - kDr[d], cb = c - kDc[d];
        if (grid.Open(ra, ca) && grid.Open(rb, cb) && grid.At(ra, ca) != grid.At(rb, cb)) {
          doors.push_back({r, c, grid.At(ra, ca), grid.At(rb, cb)});
        }
      }
    }
  }
  Shuffle(rng, doors);
  Sets sets(regions);
  for (const Door& door : doors) {
    if (sets.Join(door.A, door.B)) grid.At(door.R, door.C) = kPassage;
  }
}

// Corridor cells with one way out or none are filled back in, again and
// again, until only the corridors that lead somewhere are left.
void FillDeadEnds(Grid& grid, int rooms) {
  bool changed = true;
  while (changed) {
    changed = false;
    for (int r = 1; r < kLast; ++r) {
      for (int c = 1; c < kLast; ++c) {
        if (grid.Open(r, c) && grid.At(r, c) >= rooms && grid.OpenNeighbours(r, c) <= 1) {
          grid.At(r, c) = -1;
          changed = true;
        }
      }
    }
  }
}

// Steps along open cells from (r, c) to (tr, tc), or a large number when the
// target is not reached within `limit` steps.
int WalkDistance(const Grid& grid, int r, int c, int tr, int tc, int limit) {
  std::array<int, kMapCells> dist;
  dist.fill(-1);
  std::queue<int> queue;
  dist[static_cast<std::size_t>(CellIndex(r, c))] = 0;
  queue.push(CellIndex(r, c));
  while (!queue.empty()) {
    const int at = queue.front();
    queue.pop();
    const int ar = at / kN, ac = at % kN;
    const int here = dist[static_cast<std::size_t>(at)];
    if (ar == tr && ac == tc) return here;
    if (here >= limit) continue;
    for (int d = 0; d < 4; ++d) {
      const int nr = ar + kDr[d], nc = ac + kDc[d];
      if (!grid.Open(nr, nc) || dist[static_cast<std::size_t>(CellIndex(nr, nc))] >= 0) continue;
      dist[static_cast<std::size_t>(CellIndex(nr, nc))] = here + 1;
      queue.push(CellIndex(nr, nc));
    }
  }
  return 1 << 20;
}

// Loops: a rock cell between two open cells, with rock on its other two
// sides, is knocked through when the way round from one side to the other is
// long. A chased player can then double back instead of being cornered.
void CutLoops(ToolRandom& rng, Grid& grid, int max_loops, int min_way_round) {
  struct Cut {
    int R, C, Dir;
  };
  std::vector<Cut> cuts;
  for (int r = 1; r < kLast; ++r) {
    for (int c = 1; c < kLast; ++c) {
      if (grid.Open(r, c)) continue;
      for (int d = 0; d < 2; ++d) {
        const int side = d + 1;  // the perpendicular direction
        if (grid.Open(r + kDr[d], c + kDc[d]) && grid.Open(r - kDr[d], c - kDc[d]) &&
            !grid.Open(r + kDr[side], c + kDc[side]) && !grid.Open(r - kDr[side], c - kDc[side])) {
          cuts.push_back({r, c, d});
        }
      }
    }
  }
  Shuffle(rng, cuts);
  int made = 0;
  for (const Cut& cut : cuts) {
    if (made >= max_loops) break;
    if (grid.Open(cut.R, cut.C)) continue;
    const int ar = cut.R + kDr[cut.Dir], ac = cut.C + kDc[cut.Dir];
    const int br = cut.R - kDr[cut.Dir], bc = cut.C - kDc[cut.Dir];
    // Cuts made earlier may have opened a side since the list was drawn up.
    const int side = cut.Dir + 1;
    if (grid.Open(cut.R + kDr[side], cut.C + kDc[side]) || grid.Open(cut.R - kDr[side], cut.C - kDc[side])) continue;
    if (WalkDistance(grid, ar, ac, br, bc, min_way_round) < min_way_round) continue;
    grid.At(cut.R, cut.C) = kPassage;
    ++made;
  }
}

// Pillars stand one cell apart and never touch the room's edge, so the room
// stays open all round them.
void RaisePillars(ToolRandom& rng, const Room& room, std::vector<std::pair<int, int>>& pillars) {
  const int style = rng.Below(4);  // 3: the room stays open
  for (int i = 1; i <= room.Height - 2; i += 2) {
    for (int j = 1; j <= room.Width - 2; j += 2) {
      const bool edge_row = i == 1 || i == room.Height - 2;
      const bool edge_col = j == 1 || j == room.Width - 2;
      bool keep = false;
      if (style == 0) keep = edge_row;                  // two colonnades
      if (style == 1) keep = edge_row || edge_col;      // a ring of pillars
      if (style == 2) keep = (i / 2 + j / 2) % 2 == 0;  // a chequer of pillars
      if (keep) pillars.emplace_back(room.Row + i, room.Col + j);
    }
  }
}

// Nine regions, one per wall texture, around seeds jittered on a 3 x 3 grid.
struct Regions {
  std::array<int, 9> SeedR{}, SeedC{};
  std::array<std::uint8_t, 9> Texture{};
  int Nearest(int r, int c) const {
    int best = 0, best_d = 1 << 30;
    for (int i = 0; i < 9; ++i) {
      const int d = (r - SeedR[static_cast<std::size_t>(i)]) * (r - SeedR[static_cast<std::size_t>(i)]) +
                    (c - SeedC[static_cast<std::size_t>(i)]) * (c - SeedC[static_cast<std::size_t>(i)]);
      if (d < best_d) best = i, best_d = d;
    }
    return best;
  }
};

Regions DrawRegions(ToolRandom& rng) {
  Regions regions;
  std::vector<std::uint8_t> textures = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  Shuffle(rng, textures);
  for (int i = 0; i < 9; ++i) {
    const auto k = static_cast<std::size_t>(i);
    regions.SeedR[k] = 11 + 21 * (i / 3) + rng.Between(-5, 5);
    regions.SeedC[k] = 11 + 21 * (i % 3) + rng.Between(-5, 5);
    regions.Texture[k] = textures[k];
  }
  return regions;
}

}  // namespace

Maze GenerateMaze(std::uint64_t seed) {
  ToolRandom rng(seed);
  Grid grid;
  Maze maze;
  PlaceRooms(rng, grid, maze.Rooms);
  const int rooms = static_cast<int>(maze.Rooms.size());
  int regions = rooms;
  CarveCorridors(rng, grid, &regions);
  OpenDoors(rng, grid, regions);
  FillDeadEnds(grid, rooms);
  CutLoops(rng, grid, 16, 28);

  // The start: the room nearest the middle that has two ways out at least.
  auto exits = [&](const Room& room) {
    int n = 0;
    for (int r = room.Row - 1; r <= room.Row + room.Height; ++r) {
      for (int c = room.Col - 1; c <= room.Col + room.Width; ++c) {
        if (!room.Contains(r, c) && grid.Open(r, c)) ++n;
      }
    }
    return n;
  };
  auto centre_distance = [](const Room& room) {
    const int dr = 2 * room.Row + room.Height - kN;
    const int dc = 2 * room.Col + room.Width - kN;
    return dr * dr + dc * dc;
  };
  std::vector<int> order(static_cast<std::size_t>(rooms));
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    return centre_distance(maze.Rooms[static_cast<std::size_t>(a)]) <
           centre_distance(maze.Rooms[static_cast<std::size_t>(b)]);
  });
  int start_room = order.front();
  for (int i : order) {
    const Room& room = maze.Rooms[static_cast<std::size_t>(i)];
    if (exits(room) >= 2 && room.Height <= 9 && room.Width <= 9) {
      start_room = i;
      break;
    }
  }
  // The game starts the player looking along -X, towards the room's first
  // row: stand in its last row, so the whole room lies ahead, and in line
  // with a doorway of the far wall where there is one (the one nearest the
  // middle), so the first picture looks out of the room and down the way on.
  const Room& start = maze.Rooms[static_cast<std::size_t>(start_room)];
  maze.StartRow = start.Row + start.Height - 1;
  maze.StartCol = start.Col + start.Width / 2;
  int best_offset = -1;
  for (int c = start.Col; c < start.Col + start.Width; ++c) {
    const int off = std::abs(c - (start.Col + start.Width / 2));
    if (grid.Open(start.Row - 1, c) && (best_offset < 0 || off < best_offset)) {
      best_offset = off;
      maze.StartCol = c;
    }
  }

  // Special rooms: the ice chamber, the gallery of portraits, and rooms with
  // a niche in the middle of one wall.
  std::vector<int> others;
  for (int i = 0; i < rooms; ++i) {
    if (i != start_room) others.push_back(i);
  }
  Shuffle(rng, others);
  int ice_room = -1, gallery = -1;
  std::vector<int> niche_rooms;
  for (int i : others) {
    const Room& room = maze.Rooms[static_cast<std::size_t>(i)];
    if (ice_room < 0 && room.Height >= 5 && room.Width >= 5 && room.Height <= 9 && room.Width <= 9) {
      ice_room = i;
    } else if (gallery < 0 && room.Height >= 7 && room.Width >= 7) {
      gallery = i;
    } else if (niche_rooms.size() < kNicheWalls.size() && room.Height >= 5 && room.Width >= 5) {
      niche_rooms.push_back(i);
    }
  }

  // Pillars in the larger rooms.
  std::vector<std::pair<int, int>> pillars;
  for (int i : others) {
    const Room& room = maze.Rooms[static_cast<std::size_t>(i)];
    if (i != ice_room && i != gallery && room.Height >= 7 && room.Width >= 7) RaisePillars(rng, room, pillars);
  }

  // Wall textures by region: a room's walls take the region of its middle,
  // a corridor's walls the region they stand in.
  const Regions reg = DrawRegions(rng);
  std::array<int, kMapCells> floor_region;
  for (int r = 0; r < kN; ++r) {
    for (int c = 0; c < kN; ++c) {
      int region = reg.Nearest(r, c);
      const int id = grid.At(r, c);
      if (id >= 0 && id < rooms) {
        const Room& room = maze.Rooms[static_cast<std::size_t>(id)];
        region = reg.Nearest(room.Row + room.Height / 2, room.Col + room.Width / 2);
      }
      floor_region[static_cast<std::size_t>(CellIndex(r, c))] = region;
    }
  }
  for (int r = 0; r < kN; ++r) {
    for (int c = 0; c < kN; ++c) {
      if (grid.Open(r, c)) {
        maze.At(r, c) = 0;
        continue;
      }
      std::array<int, 9> votes{};
      int best = reg.Nearest(r, c);
      for (int d = 0; d < 4; ++d) {
        const int nr = r + kDr[d], nc = c + kDc[d];
        if (!grid.Open(nr, nc)) continue;
        const int region = floor_region[static_cast<std::size_t>(CellIndex(nr, nc))];
        ++votes[static_cast<std::size_t>(region)];
      }
      for (int i = 0; i < 9; ++i) {
        if (votes[static_cast<std::size_t>(i)] > votes[static_cast<std::size_t>(best)]) best = i;
      }
      maze.At(r, c) = reg.Texture[static_cast<std::size_t>(best)];
    }
  }

  for (const auto& [r, c] : pillars) {
    maze.At(r, c) = reg.Texture[static_cast<std::size_t>(floor_region[static_cast<std::size_t>(CellIndex(r, c))])];
  }

  // The cells round a room: `paint` gets each wall among them, with how far
  // along its side it lies (0 .. length - 1; -1 on a corner).
  auto ring = [&](const Room& room, auto&& paint) {
    for (int r = room.Row - 1; r <= room.Row + room.Height; ++r) {
      for (int c = room.Col - 1; c <= room.Col + room.Width; ++c) {
        if (room.Contains(r, c) || maze.At(r, c) == 0) continue;
        const bool side_row = r == room.Row - 1 || r == room.Row + room.Height;
        const bool side_col = c == room.Col - 1 || c == room.Col + room.Width;
        const int along = side_row && side_col ? -1 : side_row ? c - room.Col : r - room.Row;
        paint(r, c, along, side_row ? room.Width : room.Height);
      }
    }
  };
  for (std::size_t i = 0; i < niche_rooms.size(); ++i) {
    const Room& room = maze.Rooms[static_cast<std::size_t>(niche_rooms[i])];
    bool done = false;
    ring(room, [&](int r, int c, int along, int length) {
      if (!done && along == length / 2) {
        maze.At(r, c) = kNicheWalls[i];
        done = true;
      }
    });
  }
  if (ice_room >= 0) {
    ring(maze.Rooms[static_cast<std::size_t>(ice_room)], [&](int r, int c, int, int) { maze.At(r, c) = kIce; });
  }
  if (gallery >= 0) {
    // Along the middle of each side: portrait, torch, portrait, torch, portrait.
    const Room& room = maze.Rooms[static_cast<std::size_t>(gallery)];
    std::size_t next = 0;
    ring(room, [&](int r, int c, int along, int length) {
      const int off = along - length / 2;
      if (along < 1 || along > length - 2 || std::abs(off) > 2) return;
      maze.At(r, c) = off % 2 == 0 ? kGalleryWalls[next++ % kGalleryWalls.size()] : kTorch;
    });
  }
  return maze;
}

char MapChar(std::uint8_t value) { return value == 0 ? ' ' : static_cast<char>('0' + value); }

std::string MapFileText(const Maze& maze) {
  std::string text = std::to_string(maze.StartRow + 1) + " " + std::to_string(maze.StartCol + 1) + "\r\n";
  for (int r = 0; r < kN; ++r) {
    for (int c = 0; c < kN; ++c) text.push_back(MapChar(maze.At(r, c)));
    text += "\r\n";
  }
  return text;
}

}  // namespace dk::tools
