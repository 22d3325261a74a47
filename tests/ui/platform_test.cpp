// Font heights and faces, the layout fonts, and the key translation table.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <optional>

#include "game/tables.h"
#include "game/types.h"
#include "ui/fonts.h"
#include "ui/key_translation.h"
#include "draw/resources.h"

namespace retrax {
namespace {

TEST(Fonts, CellHeightIsTheAskedHeight) {
  for (const auto& m : faceTable()) {
    for (int h = 4; h <= 200; h += (h < 40 ? 1 : 17)) {
      const QtFont f(m.face, h);
      SCOPED_TRACE(testing::Message() << m.face << " " << h);
      EXPECT_EQ(f.height(), h);
      // Ascent and descent round separately, so the glyph cell may fall one pixel short, never over.
      const int cell = f.metrics().ascent() + f.metrics().descent();
      EXPECT_LE(cell, h);
      EXPECT_GE(cell, h - 1);
    }
  }
  const QtFont byDefault("Arial Bold", 0);
  EXPECT_GT(byDefault.height(), 8);
  const QtFont tiny("Arial Bold", 1);  // the smallest size stands in for heights nothing fits
  EXPECT_GT(tiny.height(), 0);
}

TEST(Fonts, FacesResolveToTheMappedInstalledFonts) {
  EXPECT_TRUE(checkFaces().empty()) << checkFaces().front().toStdString();
  const QFontInfo bold(QtFont("Arial Bold", 18).qfont());
  EXPECT_EQ(bold.family(), QStringLiteral("Liberation Sans"));
  EXPECT_EQ(bold.weight(), QFont::Bold);
  EXPECT_TRUE(QFontInfo(QtFont("Century Gothic", 14).qfont()).family().startsWith(QStringLiteral("URW Gothic")));
  EXPECT_EQ(QFontInfo(QtFont("MS Sans Serif", 14).qfont()).family(), QStringLiteral("Liberation Sans"));
  EXPECT_EQ(QFontInfo(QtFont("Microsoft Sans Serif", 14).qfont()).weight(), QFont::Normal);
}

TEST(Fonts, LayoutFontsFollowTheClientHeight) {
  GdiResources res;
  res.recreateLayoutFonts(640);
  EXPECT_EQ(res.countBoxFont->height(), 18);
  EXPECT_EQ(res.instructionFont->height(), 14);
  EXPECT_EQ(res.scoresFont->height(), 14);
  EXPECT_EQ(res.playerNameFont->height(), 20);
  res.recreateLayoutFonts(1);  // height 0: the default size, never a failure
  EXPECT_GT(qtFont(*res.countBoxFont).height(), 0);
}

TEST(KeyTranslation, Table) {
  const Qt::KeyboardModifiers none = Qt::NoModifier, pad = Qt::KeypadModifier, alt = Qt::AltModifier;
  // keysym 0: an event without one (synthesised). X11 sends keypad keys with the keypad modifier and their
  // keysym; Qt 6.4 on Wayland sends the keysym alone.
  struct Case { int key; Qt::KeyboardModifiers mods; uint32_t keysym; int32_t vk; };
  const Case cases[] = {
      {Qt::Key_1, pad, 0, 0x61}, {Qt::Key_2, pad, 0, 0x62}, {Qt::Key_3, pad, 0, 0x63}, {Qt::Key_4, pad, 0, 0x64},
      {Qt::Key_5, pad, 0, 0x65}, {Qt::Key_6, pad, 0, 0x66}, {Qt::Key_7, pad, 0, 0x67}, {Qt::Key_8, pad, 0, 0x68},
      {Qt::Key_9, pad, 0, 0x69}, {Qt::Key_8, pad | Qt::ShiftModifier, 0, 0x68},
      {Qt::Key_0, pad, 0, vk::None}, {Qt::Key_1, none, 0, vk::None}, {Qt::Key_9, none, 0, vk::None},
      {Qt::Key_5, Qt::ShiftModifier, 0, vk::None},
      // X11, Num Lock on
      {Qt::Key_1, pad, 0xffb1, 0x61}, {Qt::Key_5, pad, 0xffb5, 0x65}, {Qt::Key_9, pad, 0xffb9, 0x69},
      {Qt::Key_0, pad, 0xffb0, vk::None},
      // Wayland, Num Lock on
      {Qt::Key_1, none, 0xffb1, 0x61}, {Qt::Key_2, none, 0xffb2, 0x62}, {Qt::Key_3, none, 0xffb3, 0x63},
      {Qt::Key_4, none, 0xffb4, 0x64}, {Qt::Key_6, none, 0xffb6, 0x66}, {Qt::Key_7, none, 0xffb7, 0x67},
      {Qt::Key_8, none, 0xffb8, 0x68}, {Qt::Key_9, none, 0xffb9, 0x69}, {Qt::Key_0, none, 0xffb0, vk::None},
      // The main row's digits are no keypad keys on either platform.
      {Qt::Key_9, none, 0x39, vk::None}, {Qt::Key_1, none, 0x31, vk::None},
      // Num Lock off: X11 (with the modifier) and Wayland (without)
      {Qt::Key_End, pad, 0xff9c, vk::End}, {Qt::Key_Home, pad, 0xff95, vk::Home},
      {Qt::Key_Insert, pad, 0xff9e, vk::Insert}, {Qt::Key_Delete, pad, 0xff9f, vk::Delete},
      {Qt::Key_End, none, 0xff9c, vk::End}, {Qt::Key_Home, none, 0xff95, vk::Home},
      {Qt::Key_Insert, none, 0xff9e, vk::Insert}, {Qt::Key_Delete, none, 0xff9f, vk::Delete},
      {Qt::Key_Up, none, 0xff97, vk::None}, {Qt::Key_PageUp, pad, 0xff9a, vk::None},
      {Qt::Key_Clear, none, 0xff9d, vk::None},
      // Shift with Num Lock on turns KP_8 into KP_Up
      {Qt::Key_Up, pad | Qt::ShiftModifier, 0xff97, vk::None},
      {Qt::Key_Tab, none, 0, vk::Tab}, {Qt::Key_F1, none, 0, vk::F1}, {Qt::Key_End, none, 0, vk::End},
      {Qt::Key_Home, none, 0, vk::Home}, {Qt::Key_Insert, none, 0, vk::Insert}, {Qt::Key_Delete, none, 0, vk::Delete},
      {Qt::Key_End, none, 0xff57, vk::End}, {Qt::Key_F1, none, 0xffbe, vk::F1},
      {Qt::Key_End, pad, 0, vk::End}, {Qt::Key_Home, pad, 0, vk::Home}, {Qt::Key_Insert, pad, 0, vk::Insert},
      {Qt::Key_Delete, pad, 0, vk::Delete}, {Qt::Key_Up, pad, 0, vk::None}, {Qt::Key_Clear, pad, 0, vk::None},
      {Qt::Key_Backtab, Qt::ShiftModifier, 0, vk::Tab}, {Qt::Key_F2, none, 0, vk::None},
      {Qt::Key_A, none, 0, vk::None}, {Qt::Key_Escape, none, 0, vk::None}, {Qt::Key_Enter, pad, 0, vk::None},
      {Qt::Key_unknown, none, 0, vk::None}, {0, none, 0, vk::None},
      // Alt held: the system's key on every platform
      {Qt::Key_End, alt, 0xff57, vk::None}, {Qt::Key_8, alt | pad, 0xffb8, vk::None},
      {Qt::Key_8, alt, 0xffb8, vk::None}, {Qt::Key_Home, alt, 0, vk::None}, {Qt::Key_F1, alt, 0, vk::None},
      {Qt::Key_Tab, alt, 0, vk::None}, {Qt::Key_1, alt | pad, 0, vk::None}};
  for (const Case& c : cases) {
    EXPECT_EQ(translateKey(c.key, c.mods, c.keysym), c.vk)
        << std::hex << c.key << " mods " << c.mods.toInt() << " keysym " << c.keysym;
  }
}

// The accelerator tables' keys as Qt's shortcuts take them; and the keys the game acts on come back as
// themselves through translateKey (keypad digits as a synthesised event gives them).
TEST(KeyCombination, Table) {
  struct Case { int32_t mods; int32_t vk; std::optional<QKeyCombination> keys; };
  const Case cases[] = {
      {mod::Ctrl, vk::N, Qt::CTRL | Qt::Key_N},
      {mod::Alt, vk::Backspace, Qt::ALT | Qt::Key_Backspace},
      {mod::Shift, vk::Delete, Qt::SHIFT | Qt::Key_Delete},
      {mod::Ctrl, vk::Insert, Qt::CTRL | Qt::Key_Insert},
      {0, vk::F6, QKeyCombination(Qt::Key_F6)},
      {mod::Shift, vk::F6, Qt::SHIFT | Qt::Key_F6},
      {mod::Alt, vk::F4, Qt::ALT | Qt::Key_F4},
      {mod::Ctrl | mod::Shift | mod::Alt, vk::Z, Qt::CTRL | Qt::SHIFT | Qt::ALT | Qt::Key_Z},
      {0, 0x30, QKeyCombination(Qt::Key_0)},
      {0, vk::F1 + 23, QKeyCombination(Qt::Key_F24)},
      {0, vk::Numpad5, Qt::KeypadModifier | Qt::Key_5},
      {0, vk::Tab, QKeyCombination(Qt::Key_Tab)},
      {0, vk::None, std::nullopt},
      {0, vk::F1 + 24, std::nullopt},
      {0, 0x0D, std::nullopt},
      {mod::Ctrl, -1, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(keyCombination(c.mods, c.vk), c.keys) << std::hex << c.vk;
  for (const Accelerator& a : kAccelerators) EXPECT_TRUE(keyCombination(a.modifiers, a.vk)) << a.command;
  EXPECT_TRUE(keyCombination(kCloseAccelerator.modifiers, kCloseAccelerator.vk));
  for (const KeyInfo& k : kKeys) {
    const std::optional<QKeyCombination> keys = keyCombination(0, k.vk);
    ASSERT_TRUE(keys) << k.label;
    EXPECT_EQ(translateKey(keys->key(), keys->keyboardModifiers()), k.vk) << k.label;
  }
}

}  // namespace
}  // namespace retrax
