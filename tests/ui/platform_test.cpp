// Font heights and faces, the layout fonts, and the key translation table.
#include <gtest/gtest.h>

#include <QFontInfo>

#include "game/types.h"
#include "ui/fonts.h"
#include "ui/key_translation.h"
#include "ui/resources.h"

namespace retrax {
namespace {

TEST(Fonts, CellHeightIsTheAskedHeight) {
  for (const auto& m : faceTable()) {
    for (int h = 4; h <= 200; h += (h < 40 ? 1 : 17)) {
      const Font f(m.face, h);
      SCOPED_TRACE(testing::Message() << m.face << " " << h);
      EXPECT_EQ(f.height(), h);
      // Ascent and descent round separately, so the glyph cell may fall one pixel short, never over.
      const int cell = f.metrics().ascent() + f.metrics().descent();
      EXPECT_LE(cell, h);
      EXPECT_GE(cell, h - 1);
    }
  }
  const Font byDefault("Arial Bold", 0);
  EXPECT_GT(byDefault.height(), 8);
  const Font tiny("Arial Bold", 1);  // the smallest size stands in for heights nothing fits
  EXPECT_GT(tiny.height(), 0);
}

TEST(Fonts, FacesResolveToTheMappedInstalledFonts) {
  EXPECT_TRUE(checkFaces().empty()) << checkFaces().front().toStdString();
  const QFontInfo bold(Font("Arial Bold", 18).qfont());
  EXPECT_EQ(bold.family(), QStringLiteral("Liberation Sans"));
  EXPECT_EQ(bold.weight(), QFont::Bold);
  EXPECT_TRUE(QFontInfo(Font("Century Gothic", 14).qfont()).family().startsWith(QStringLiteral("URW Gothic")));
  EXPECT_EQ(QFontInfo(Font("MS Sans Serif", 14).qfont()).family(), QStringLiteral("Liberation Sans"));
  EXPECT_EQ(QFontInfo(Font("Microsoft Sans Serif", 14).qfont()).weight(), QFont::Normal);
}

TEST(Fonts, LayoutFontsFollowTheClientHeight) {
  GdiResources res;
  res.recreateLayoutFonts(640);
  EXPECT_EQ(res.countBoxFont->height(), 18);
  EXPECT_EQ(res.instructionFont->height(), 14);
  EXPECT_EQ(res.scoresFont->height(), 14);
  EXPECT_EQ(res.playerNameFont->height(), 20);
  res.recreateLayoutFonts(1);  // height 0: the default size, never a failure
  EXPECT_GT(res.countBoxFont->height(), 0);
}

TEST(KeyTranslation, Table) {
  const Qt::KeyboardModifiers none = Qt::NoModifier, pad = Qt::KeypadModifier;
  struct Case { int key; Qt::KeyboardModifiers mods; int32_t vk; };
  const Case cases[] = {
      {Qt::Key_1, pad, 0x61}, {Qt::Key_2, pad, 0x62}, {Qt::Key_3, pad, 0x63}, {Qt::Key_4, pad, 0x64},
      {Qt::Key_5, pad, 0x65}, {Qt::Key_6, pad, 0x66}, {Qt::Key_7, pad, 0x67}, {Qt::Key_8, pad, 0x68},
      {Qt::Key_9, pad, 0x69}, {Qt::Key_8, pad | Qt::ShiftModifier, 0x68},
      {Qt::Key_0, pad, vk::None}, {Qt::Key_1, none, vk::None}, {Qt::Key_9, none, vk::None},
      {Qt::Key_5, Qt::ShiftModifier, vk::None},
      {Qt::Key_Tab, none, vk::Tab}, {Qt::Key_F1, none, vk::F1}, {Qt::Key_End, none, vk::End},
      {Qt::Key_Home, none, vk::Home}, {Qt::Key_Insert, none, vk::Insert}, {Qt::Key_Delete, none, vk::Delete},
      {Qt::Key_End, pad, vk::End}, {Qt::Key_Home, pad, vk::Home}, {Qt::Key_Insert, pad, vk::Insert},
      {Qt::Key_Delete, pad, vk::Delete}, {Qt::Key_Up, pad, vk::None}, {Qt::Key_Clear, pad, vk::None},
      {Qt::Key_Backtab, Qt::ShiftModifier, vk::Tab}, {Qt::Key_F2, none, vk::None},
      {Qt::Key_A, none, vk::None}, {Qt::Key_Escape, none, vk::None}, {Qt::Key_Enter, pad, vk::None},
      {Qt::Key_unknown, none, vk::None}, {0, none, vk::None}};
  for (const Case& c : cases) {
    EXPECT_EQ(translateKey(c.key, c.mods), c.vk) << std::hex << c.key << " mods " << c.mods.toInt();
  }
}

}  // namespace
}  // namespace retrax
