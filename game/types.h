// Shared types and constants of the game: screens, difficulties, directions, keys, commands.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace retrax {

enum class Screen : int32_t { Home = 0, Play = 2, Scores = 8 };

enum Difficulty : int32_t { Easy = 0, Medium = 1, Hard = 2, Hardest = 3 };

// 0 right, then clockwise in 45-degree steps; y grows downwards.
enum Direction : int32_t {
  Right = 0, DownRight = 1, Down = 2, DownLeft = 3, Left = 4, UpLeft = 5, Up = 6, UpRight = 7
};

struct Step {
  int32_t dx;
  int32_t dy;
};

// Indexed by Direction.
inline constexpr std::array<Step, 8> kDirectionStep{{
    {+1, 0}, {+1, +1}, {0, +1}, {-1, +1}, {-1, 0}, {-1, -1}, {0, -1}, {+1, -1}}};

// Entries 0-3: strokes per round; 4-7: points per won round; 9: the dot colour as 0xRRGGBB.
inline constexpr std::array<int32_t, 10> kDifficultyTable{16, 24, 40, 64, 10, 20, 40, 100, 0, 0xFF0000};

inline constexpr int32_t kStrokesEntry = 0;
inline constexpr int32_t kPointsEntry = 4;
inline constexpr int32_t kDotColourEntry = 9;

inline constexpr std::array<std::string_view, 4> kDifficultyNames{"Easy", "Medium", "Hard", "Hardest"};

inline constexpr std::string_view kVersionLabel = "ZU604";

inline constexpr int32_t kRoundsPerGame = 6;

enum class SoundId : int32_t { Stroke = 101, Miss = 102, Win = 103, Loss = 104 };

// Virtual-key codes; only these are acted on.
namespace vk {
inline constexpr int32_t Tab = 0x09;
inline constexpr int32_t End = 0x23;
inline constexpr int32_t Home = 0x24;
inline constexpr int32_t Insert = 0x2D;
inline constexpr int32_t Delete = 0x2E;
inline constexpr int32_t Numpad1 = 0x61;
inline constexpr int32_t Numpad5 = 0x65;
inline constexpr int32_t Numpad9 = 0x69;
inline constexpr int32_t F1 = 0x70;
// Stands for every key the game does not act on.
inline constexpr int32_t None = 0;
}  // namespace vk

// Menu command ids.
namespace cmd {
inline constexpr int32_t FileNew = 57600;
inline constexpr int32_t FileOpen = 57601;
inline constexpr int32_t FileSave = 57603;
inline constexpr int32_t FilePrintSetup = 57606;
inline constexpr int32_t FilePrint = 57607;
inline constexpr int32_t FilePrintPreview = 57609;
inline constexpr int32_t EditCopy = 57634;
inline constexpr int32_t EditCut = 57635;
inline constexpr int32_t EditPaste = 57637;
inline constexpr int32_t EditUndo = 57643;
inline constexpr int32_t AppAbout = 57664;
inline constexpr int32_t AppExit = 57665;
inline constexpr int32_t NextPane = 57680;
inline constexpr int32_t PrevPane = 57681;
inline constexpr int32_t DifficultyEasy = 32771;
inline constexpr int32_t DifficultyMedium = 32772;
inline constexpr int32_t DifficultyHard = 32773;
inline constexpr int32_t DifficultyHardest = 32774;
}  // namespace cmd

struct Point {
  int32_t x = 0;
  int32_t y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

// Edges in client pixels; a filled rectangle covers neither its right nor its bottom edge.
struct Rect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  int32_t width() const { return right - left; }
  int32_t height() const { return bottom - top; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace retrax
