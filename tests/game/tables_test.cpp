// The tables: the JSON the non-C++ front ends read is valid JSON and says what the C++ tables say, and the
// enable rules of the menu model are the ones the game answers with.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "game_fixture.h"
#include "game/tables.h"
#include "game/tables_json.h"

namespace retrax::test {
namespace {

// Just enough JSON (RFC 8259, \u escapes within the BMP) to read the document back; throws on anything else.
struct Json {
  // Only the fields that belong to kind are filled; otherwise boolean stays false and number stays
  // 0.
  enum Kind { Null, Bool, Number, String, Array, Object } kind = Null;
  bool boolean = false;
  double number = 0;
  std::string text;
  std::vector<Json> items;
  std::map<std::string, Json> members;

  // Throws instead of inserting, so a missing key fails the test with its name. On a non-object,
  // members is empty and the find misses too.
  const Json& operator[](const std::string& key) const {
    const auto it = members.find(key);
    if (kind != Object || it == members.end()) throw std::runtime_error("no member " + key);
    return it->second;
  }
  // The reader yields only integers, so the cast drops no fraction from a table value.
  int32_t integer() const {
    if (kind != Number) throw std::runtime_error("not a number");
    return static_cast<int32_t>(number);
  }
};

// A recursive-descent reader over a string_view. pos_ only moves forward, and each error it
// detects throws runtime_error with the offset.
class JsonReader {
 public:
  explicit JsonReader(std::string_view in) : in_(in) {}

  // A whole document is one value followed only by whitespace, so '{} {}' fails here.
  Json document() {
    Json v = value();
    space();
    if (pos_ != in_.size()) fail("text after the document");
    return v;
  }

 private:
  [[noreturn]] void fail(const std::string& what) const {
    throw std::runtime_error(what + " at " + std::to_string(pos_));
  }
  // Skips exactly the four whitespace characters JSON allows.
  void space() {
    while (pos_ < in_.size() && (in_[pos_] == ' ' || in_[pos_] == '\n' || in_[pos_] == '\r' || in_[pos_] == '\t')) {
      ++pos_;
    }
  }
  // Skips whitespace and returns the next character without consuming it, failing at the end of
  // input. Every punctuation check therefore tolerates surrounding whitespace.
  char peek() {
    space();
    if (pos_ >= in_.size()) fail("unexpected end");
    return in_[pos_];
  }
  void expect(char c) {
    if (peek() != c) fail(std::string("expected ") + c);
    ++pos_;
  }
  // Matches a keyword at pos_ without skipping whitespace; value() calls peek first, which has
  // already skipped it.
  bool literal(std::string_view word) {
    if (in_.substr(pos_, word.size()) != word) return false;
    pos_ += word.size();
    return true;
  }

  std::string string() {
    expect('"');
    std::string out;
    while (true) {
      if (pos_ >= in_.size()) fail("unterminated string");
      const char c = in_[pos_++];
      if (c == '"') return out;
      // Raw bytes below 0x20 must be escaped in JSON, so they are rejected here.
      if (static_cast<unsigned char>(c) < 0x20) fail("control character in a string");
      if (c != '\\') {
        out += c;
        continue;
      }
      if (pos_ >= in_.size()) fail("unterminated escape");
      const char e = in_[pos_++];
      switch (e) {
        case '"': case '\\': case '/': out += e; break;
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'u': {
          if (pos_ + 4 > in_.size()) fail("short \\u escape");
          const unsigned code = static_cast<unsigned>(std::stoul(std::string(in_.substr(pos_, 4)), nullptr, 16));
          pos_ += 4;
          if (code >= 0x80) fail("only ASCII escapes are expected");
          out += static_cast<char>(code);
          break;
        }
        default: fail("bad escape");
      }
    }
  }

  Json value() {
    Json v;
    const char c = peek();
    if (c == '{') {
      v.kind = Json::Object;
      ++pos_;
      if (peek() == '}') {
        ++pos_;
        return v;
      }
      // The loop condition consumes a comma and reads another member; ++pos_ is at least 1 there,
      // so it is always true. A trailing comma then fails in string() because '}' is no quote, and
      // a missing comma falls through to expect('}').
      do {
        std::string key = string();
        expect(':');
        // emplace keeps the first value and returns false on a repeated key, which becomes a
        // failure.
        if (!v.members.emplace(std::move(key), value()).second) fail("duplicate key");
      } while (peek() == ',' && ++pos_);
      expect('}');
    } else if (c == '[') {
      v.kind = Json::Array;
      ++pos_;
      if (peek() == ']') {
        ++pos_;
        return v;
      }
      do {
        v.items.push_back(value());
      } while (peek() == ',' && ++pos_);
      expect(']');
    } else if (c == '"') {
      v.kind = Json::String;
      v.text = string();
    } else if (literal("true")) {
      v.kind = Json::Bool;
      v.boolean = true;
    } else if (literal("false")) {
      v.kind = Json::Bool;
    } else if (literal("null")) {
      v.kind = Json::Null;
    } else if (c == '-' || std::isdigit(static_cast<unsigned char>(c))) {
      const size_t start = pos_;
      if (in_[pos_] == '-') ++pos_;
      if (pos_ >= in_.size() || !std::isdigit(static_cast<unsigned char>(in_[pos_]))) fail("bad number");
      // JSON forbids a leading zero, so '01' fails while '0' and '-0' pass.
      if (in_[pos_] == '0' && pos_ + 1 < in_.size() && std::isdigit(static_cast<unsigned char>(in_[pos_ + 1]))) {
        fail("leading zero");
      }
      while (pos_ < in_.size() && std::isdigit(static_cast<unsigned char>(in_[pos_]))) ++pos_;
      v.kind = Json::Number;
      v.number = std::stod(std::string(in_.substr(start, pos_ - start)));
    } else {
      fail("unexpected character");
    }
    return v;
  }

  std::string_view in_;
  size_t pos_ = 0;
};

TEST(TablesJson, ReaderRejectsWhatIsNotJson) {
  // Each input trips a different check: empty input, an unclosed object, a trailing comma, a
  // missing comma, a leading zero, an unclosed string, text after the document, an unquoted key
  // and a misspelled literal.
  for (const char* bad : {"", "{", "{\"a\":1,}", "[1 2]", "{\"a\":01}", "\"x", "{} {}", "{a:1}", "[tru]"}) {
    EXPECT_THROW(JsonReader(bad).document(), std::runtime_error) << bad;
  }
  const Json ok = JsonReader(R"( {"a":[1,-2,"x\"\u0041"],"b":{},"c":true,"d":false} )").document();
  EXPECT_EQ(ok["a"].items.at(2).text, "x\"A");
  EXPECT_TRUE(ok["c"].boolean);
  EXPECT_FALSE(ok["d"].boolean);
}

// Turns table text into std::string so both sides of each comparison below have the same type.
std::string str(std::string_view s) { return std::string(s); }

void expectAccelerator(const Json& j, const Accelerator& a) {
  EXPECT_EQ(j["modifiers"].integer(), a.modifiers);
  EXPECT_EQ(j["vk"].integer(), a.vk);
  EXPECT_EQ(j["command"].integer(), a.command);
}

// Compares each table entry with the JSON array element at the same index, so order matters as
// well as content.
TEST(TablesJson, IsValidJsonSayingWhatTheTablesSay) {
  const Json doc = JsonReader(tablesJson()).document();
  EXPECT_EQ(doc["version"].text, str(kVersionLabel));
  EXPECT_EQ(doc["roundPauseMs"].integer(), kRoundPauseMs);

  // Sizes are asserted so the indexed loop below cannot read past either side.
  ASSERT_EQ(doc["difficulties"].items.size(), kDifficulties.size());
  for (size_t i = 0; i < kDifficulties.size(); ++i) {
    const Json& d = doc["difficulties"].items[i];
    EXPECT_EQ(d["level"].integer(), kDifficulties[i].level);
    EXPECT_EQ(d["name"].text, str(kDifficulties[i].name));
    EXPECT_EQ(d["strokes"].integer(), kDifficulties[i].strokes);
    EXPECT_EQ(d["points"].integer(), kDifficulties[i].points);
    EXPECT_EQ(d["command"].integer(), kDifficulties[i].command);
  }

  ASSERT_EQ(doc["sounds"].items.size(), kSounds.size());
  for (size_t i = 0; i < kSounds.size(); ++i) {
    const Json& s = doc["sounds"].items[i];
    EXPECT_EQ(s["id"].integer(), static_cast<int32_t>(kSounds[i].id));
    EXPECT_EQ(s["file"].text, str(kSounds[i].file));
    // The kind is checked first because a non-Bool value leaves boolean false and would pass for a
    // false table entry.
    ASSERT_EQ(s["blocks"].kind, Json::Bool);
    EXPECT_EQ(s["blocks"].boolean, kSounds[i].blocks);
  }

  ASSERT_EQ(doc["keys"].items.size(), kKeys.size());
  for (size_t i = 0; i < kKeys.size(); ++i) {
    const Json& k = doc["keys"].items[i];
    EXPECT_EQ(k["vk"].integer(), kKeys[i].vk);
    EXPECT_EQ(k["code"].text, str(kKeys[i].code));
    EXPECT_EQ(k["label"].text, str(kKeys[i].label));
  }

  // The JSON names rules as strings. at() throws for a rule with no name here, which fails the
  // test.
  const std::map<EnableRule, std::string> ruleNames{
      {EnableRule::Always, "always"}, {EnableRule::Never, "never"}, {EnableRule::OtherDifficulty, "otherDifficulty"}};
  ASSERT_EQ(doc["menus"].items.size(), kMenus.size());
  for (size_t m = 0; m < kMenus.size(); ++m) {
    const Json& menu = doc["menus"].items[m];
    EXPECT_EQ(menu["title"].text, str(kMenus[m].title));
    ASSERT_EQ(menu["items"].items.size(), kMenus[m].items.size()) << m;
    for (size_t i = 0; i < kMenus[m].items.size(); ++i) {
      const Json& item = menu["items"].items[i];
      const MenuItem& want = kMenus[m].items[i];
      EXPECT_EQ(item["command"].integer(), want.command);
      EXPECT_EQ(item["text"].text, str(want.text));
      EXPECT_EQ(item["shortcut"].text, str(want.shortcut));
      EXPECT_EQ(item["rule"].text, ruleNames.at(want.rule));
    }
  }

  ASSERT_EQ(doc["accelerators"].items.size(), kAccelerators.size());
  for (size_t i = 0; i < kAccelerators.size(); ++i) expectAccelerator(doc["accelerators"].items[i], kAccelerators[i]);
  // The close accelerator is a separate object outside the accelerators array.
  expectAccelerator(doc["close"], kCloseAccelerator);
}

// The menu's difficulty items are the difficulty table's, and each enable rule is what the game answers.
TEST_F(GameFixture, MenuModelEnableRulesAreWhatTheGameAnswers) {
  // The difficulty menu mirrors the difficulty table item for item, and difficultyOfCommand maps
  // each command back to its level.
  ASSERT_EQ(kDifficultyMenuItems.size(), kDifficulties.size());
  for (size_t i = 0; i < kDifficulties.size(); ++i) {
    EXPECT_EQ(kDifficultyMenuItems[i].command, kDifficulties[i].command);
    EXPECT_EQ(kDifficultyMenuItems[i].text, kDifficulties[i].name);
    EXPECT_EQ(difficultyOfCommand(kDifficulties[i].command), kDifficulties[i].level);
  }
  for (const Screen screen : {Screen::Home, Screen::Play, Screen::Scores}) {
    game.mutableState().screen = screen;
    // Medium is current, so its own difficulty item must stay disabled.
    game.mutableState().difficulty = Medium;
    for (const Menu& menu : kMenus) {
      for (const MenuItem& item : menu.items) {
        if (item.command == 0) continue;
        // Always items are enabled on every screen. OtherDifficulty items are enabled only on the
        // home screen and only for a difficulty other than the current one, and Never items never
        // are. For example, Hard on Home is enabled, while Medium on Home and Hard on Play are
        // not.
        const bool want = item.rule == EnableRule::Always ||
                          (item.rule == EnableRule::OtherDifficulty && screen == Screen::Home &&
                           item.command != cmd::DifficultyMedium);
        EXPECT_EQ(game.commandEnabled(item.command), want) << item.text << " on screen " << static_cast<int>(screen);
      }
    }
  }
  // Every accelerator's command is enabled or, being in no menu, taken and dropped.
  for (const Accelerator& a : kAccelerators) {
    // Accelerators whose command has a menu item were checked above; the rest must report enabled.
    if (!menuItem(a.command)) {
      EXPECT_TRUE(game.commandEnabled(a.command)) << a.command;
    }
  }
}

}  // namespace
}  // namespace retrax::test
