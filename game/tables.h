// The tables every front end reads: difficulties, sounds, the menu and its accelerators, the keys, the pause.
//
// A front end builds its menus, shortcuts, key translation and sound list from these and copies none of
// their numbers. The game's own packed constants (kDifficultyTable, the cmd:: ids, SoundId) stay as the
// rules give them; the static_asserts below keep the tables and them in step.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "types.h"

namespace retrax {

// ---- difficulties

struct DifficultyInfo {
  Difficulty level;
  std::string_view name;  // as the menu, the Play screen and the Scores screen show it
  int32_t strokes;        // strokes of a figure, and the Trace Count a round starts with
  int32_t points;         // points for a won round
  int32_t command;        // its Game Difficulty menu command
};

inline constexpr auto kDifficulties = std::to_array<DifficultyInfo>({
    {Easy, "Easy", 16, 10, cmd::DifficultyEasy},
    {Medium, "Medium", 24, 20, cmd::DifficultyMedium},
    {Hard, "Hard", 40, 40, cmd::DifficultyHard},
    {Hardest, "Hardest", 64, 100, cmd::DifficultyHardest},
});

constexpr bool isDifficulty(int32_t d) { return d >= 0 && d < static_cast<int32_t>(kDifficulties.size()); }

// Out-of-range values (a corrupted record) read as the nearest difficulty rather than past the table.
constexpr const DifficultyInfo& difficultyInfo(int32_t d) {
  const int32_t last = static_cast<int32_t>(kDifficulties.size()) - 1;
  return kDifficulties[static_cast<size_t>(d < 0 ? 0 : d > last ? last : d)];
}

// The difficulty a menu command chooses, if it is one of theirs.
constexpr std::optional<Difficulty> difficultyOfCommand(int32_t id) {
  for (const DifficultyInfo& d : kDifficulties) {
    if (d.command == id) return d.level;
  }
  return std::nullopt;
}

constexpr bool difficultyTablesAgree() {
  for (size_t i = 0; i < kDifficulties.size(); ++i) {
    const DifficultyInfo& d = kDifficulties[i];
    if (d.level != static_cast<int32_t>(i) || d.name != kDifficultyNames[i] ||
        d.strokes != kDifficultyTable[kStrokesEntry + i] || d.points != kDifficultyTable[kPointsEntry + i] ||
        d.command != cmd::DifficultyEasy + static_cast<int32_t>(i)) {
      return false;
    }
  }
  return true;
}
static_assert(kDifficulties.size() == kDifficultyNames.size());
static_assert(difficultyTablesAgree(), "kDifficulties must match the packed difficulty table");

// ---- sounds

struct SoundInfo {
  SoundId id;
  std::string_view file;  // under res/sounds/, and under sounds/ beside the web page
  bool blocks;            // the game waits for it to end before it goes on
};

inline constexpr auto kSounds = std::to_array<SoundInfo>({
    {SoundId::Stroke, "stroke.wav", true},
    {SoundId::Miss, "miss.wav", false},
    {SoundId::Win, "win.wav", true},
    {SoundId::Loss, "loss.wav", true},
});

constexpr const SoundInfo* soundInfo(SoundId id) {
  for (const SoundInfo& s : kSounds) {
    if (s.id == id) return &s;
  }
  return nullptr;
}

// ---- the About box

// Its one-line notice: it must fit the line of 119 x 8 dialog units the box gives it.
inline constexpr std::string_view kAboutNotice = "A retracing puzzle. MIT licence.";

// ---- the round pause

// Timer 1: the pause after a round is won or lost, in milliseconds.
inline constexpr int32_t kRoundPauseMs = 2000;

// ---- keys

// The keys the game acts on, by virtual-key code, with the names the platforms give them: the browser's
// KeyboardEvent.code and a readable label. Keypad digits are the keys; Num Lock decides nothing here.
struct KeyInfo {
  int32_t vk;
  std::string_view code;   // KeyboardEvent.code of the key
  std::string_view label;  // as the README and the menus would write it
};

inline constexpr auto kKeys = std::to_array<KeyInfo>({
    {vk::Tab, "Tab", "Tab"},
    {vk::F1, "F1", "F1"},
    {vk::End, "End", "End"},
    {vk::Home, "Home", "Home"},
    {vk::Insert, "Insert", "Insert"},
    {vk::Delete, "Delete", "Delete"},
    {vk::Numpad1 + 0, "Numpad1", "Keypad 1"},
    {vk::Numpad1 + 1, "Numpad2", "Keypad 2"},
    {vk::Numpad1 + 2, "Numpad3", "Keypad 3"},
    {vk::Numpad1 + 3, "Numpad4", "Keypad 4"},
    {vk::Numpad5, "Numpad5", "Keypad 5"},
    {vk::Numpad1 + 5, "Numpad6", "Keypad 6"},
    {vk::Numpad1 + 6, "Numpad7", "Keypad 7"},
    {vk::Numpad1 + 7, "Numpad8", "Keypad 8"},
    {vk::Numpad9, "Numpad9", "Keypad 9"},
});

// Virtual-key codes of keys that only appear in accelerators.
namespace vk {
inline constexpr int32_t Backspace = 0x08;
inline constexpr int32_t F4 = 0x73;
inline constexpr int32_t F6 = 0x75;
inline constexpr int32_t C = 0x43;
inline constexpr int32_t N = 0x4E;
inline constexpr int32_t O = 0x4F;
inline constexpr int32_t P = 0x50;
inline constexpr int32_t S = 0x53;
inline constexpr int32_t V = 0x56;
inline constexpr int32_t X = 0x58;
inline constexpr int32_t Z = 0x5A;
}  // namespace vk

// ---- the menu and its accelerators

enum class EnableRule : int32_t {
  Always,          // enabled whenever the window takes commands
  Never,           // shown, never enabled (the print items: there is no document to print)
  OtherDifficulty  // only on the Home page, and not for the difficulty already chosen
};

struct MenuItem {
  int32_t command;         // 0: a separator
  std::string_view text;   // '&' marks the mnemonic
  std::string_view shortcut;  // shown beside the item only; the accelerator table is what acts on it
  EnableRule rule;
};

struct Menu {
  std::string_view title;  // '&' marks the mnemonic
  std::span<const MenuItem> items;
};

inline constexpr MenuItem kFileMenuItems[] = {
    {0, "", "", EnableRule::Always},
    {cmd::FilePrint, "&Print...", "Ctrl+P", EnableRule::Never},
    {cmd::FilePrintPreview, "Print Pre&view", "", EnableRule::Never},
    {cmd::FilePrintSetup, "P&rint Setup...", "", EnableRule::Never},
    {0, "", "", EnableRule::Always},
    {cmd::AppExit, "E&xit", "", EnableRule::Always},
};
// One item per difficulty, in the table's order, named as the table names it.
inline constexpr auto kDifficultyMenuItems = [] {
  std::array<MenuItem, kDifficulties.size()> items{};
  for (size_t i = 0; i < kDifficulties.size(); ++i) {
    items[i] = MenuItem{kDifficulties[i].command, kDifficulties[i].name, "", EnableRule::OtherDifficulty};
  }
  return items;
}();
inline constexpr MenuItem kHelpMenuItems[] = {
    {cmd::AppAbout, "&About RETRAX...", "", EnableRule::Always},
};

// Menu 128.
inline constexpr auto kMenus = std::to_array<Menu>({
    {"&File", kFileMenuItems},
    {"Game Difficulty", kDifficultyMenuItems},
    {"&Help", kHelpMenuItems},
});

// The menu item with this command, or nullptr.
constexpr const MenuItem* menuItem(int32_t command) {
  for (const Menu& menu : kMenus) {
    for (const MenuItem& item : menu.items) {
      if (item.command != 0 && item.command == command) return &item;
    }
  }
  return nullptr;
}

namespace mod {
inline constexpr int32_t Shift = 1;
inline constexpr int32_t Ctrl = 2;
inline constexpr int32_t Alt = 4;
}  // namespace mod

struct Accelerator {
  int32_t modifiers;  // mod:: flags, all of them held and no other
  int32_t vk;
  int32_t command;
};

// Accelerator table 128. Every entry stays enabled so that it always consumes its keys: Shift+Insert and
// Shift+Delete must never reach the game as Insert and Delete. Commands with no handler do nothing.
inline constexpr auto kAccelerators = std::to_array<Accelerator>({
    {mod::Ctrl, vk::N, cmd::FileNew},
    {mod::Ctrl, vk::O, cmd::FileOpen},
    {mod::Ctrl, vk::S, cmd::FileSave},
    {mod::Ctrl, vk::P, cmd::FilePrint},
    {mod::Ctrl, vk::Z, cmd::EditUndo},
    {mod::Alt, vk::Backspace, cmd::EditUndo},
    {mod::Ctrl, vk::X, cmd::EditCut},
    {mod::Shift, vk::Delete, cmd::EditCut},
    {mod::Ctrl, vk::C, cmd::EditCopy},
    {mod::Ctrl, vk::Insert, cmd::EditCopy},
    {mod::Ctrl, vk::V, cmd::EditPaste},
    {mod::Shift, vk::Insert, cmd::EditPaste},
    {0, vk::F6, cmd::NextPane},
    {mod::Shift, vk::F6, cmd::PrevPane},
});

// The platform's own close key, which the window takes where no window manager does.
inline constexpr Accelerator kCloseAccelerator{mod::Alt, vk::F4, cmd::AppExit};

}  // namespace retrax
