// The tables as one JSON document.
#include "game/tables_json.h"

#include <cstdio>
#include <string_view>

#include "game/tables.h"

namespace retrax {

namespace {

// Builds the JSON text by appending to out. first_ says whether the next value opens its array or
// object: if it does, no comma goes before it. key() sets it after the colon, so the value that
// follows gets no comma. close() clears it, so the next sibling at the outer level gets one.
class Writer {
 public:
  std::string out;

  void str(std::string_view s) {
    out += '"';
    for (const char c : s) {
      if (c == '"' || c == '\\') {
        out += '\\';
        out += c;
      } else if (static_cast<unsigned char>(c) < 0x20) {
        char esc[8];
        std::snprintf(esc, sizeof esc, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
        out += esc;
      } else {
        out += c;
      }
    }
    out += '"';
  }
  void key(std::string_view k) {
    comma();
    str(k);
    out += ':';
    first_ = true;
  }
  void num(int64_t n) {
    comma();
    out += std::to_string(n);
  }
  void boolean(bool b) {
    comma();
    out += b ? "true" : "false";
  }
  void text(std::string_view s) {
    comma();
    str(s);
  }
  void open(char c) {
    comma();
    out += c;
    first_ = true;
  }
  // No comma check here: a closing bracket never follows a comma.
  void close(char c) {
    out += c;
    first_ = false;
  }

 private:
  void comma() {
    if (!first_) out += ',';
    first_ = false;
  }
  bool first_ = true;
};

// The return after the switch covers values outside the three enumerators.
std::string_view ruleName(EnableRule rule) {
  switch (rule) {
    case EnableRule::Always: return "always";
    case EnableRule::Never: return "never";
    case EnableRule::OtherDifficulty: return "otherDifficulty";
  }
  return "always";
}

// Used for each entry of "accelerators" and for the single "close" object.
void accelerator(Writer& w, const Accelerator& a) {
  w.open('{');
  w.key("modifiers");
  w.num(a.modifiers);
  w.key("vk");
  w.num(a.vk);
  w.key("command");
  w.num(a.command);
  w.close('}');
}

}  // namespace

// Trace of the start: open('{') adds no comma because first_ begins true. key("version") adds none
// either, then sets first_ after the colon. text() adds none and clears first_. So
// key("aboutNotice") is the first call to add a comma.
std::string tablesJson() {
  Writer w;
  w.open('{');
  w.key("version");
  w.text(kVersionLabel);
  w.key("aboutNotice");
  w.text(kAboutNotice);
  w.key("roundPauseMs");
  w.num(kRoundPauseMs);

  w.key("difficulties");
  w.open('[');
  for (const DifficultyInfo& d : kDifficulties) {
    w.open('{');
    w.key("level");
    w.num(d.level);
    w.key("name");
    w.text(d.name);
    w.key("strokes");
    w.num(d.strokes);
    w.key("points");
    w.num(d.points);
    w.key("command");
    w.num(d.command);
    w.close('}');
  }
  w.close(']');

  w.key("sounds");
  w.open('[');
  for (const SoundInfo& s : kSounds) {
    w.open('{');
    w.key("id");
    // SoundId is a scoped enum, so it is converted to its number (101 to 104) here.
    w.num(static_cast<int32_t>(s.id));
    w.key("file");
    w.text(s.file);
    w.key("blocks");
    w.boolean(s.blocks);
    w.close('}');
  }
  w.close(']');

  w.key("keys");
  w.open('[');
  for (const KeyInfo& k : kKeys) {
    w.open('{');
    w.key("vk");
    w.num(k.vk);
    w.key("code");
    w.text(k.code);
    w.key("label");
    w.text(k.label);
    w.close('}');
  }
  w.close(']');

  w.key("menus");
  w.open('[');
  for (const Menu& m : kMenus) {
    w.open('{');
    w.key("title");
    w.text(m.title);
    w.key("items");
    w.open('[');
    for (const MenuItem& item : m.items) {
      w.open('{');
      w.key("command");
      w.num(item.command);
      w.key("text");
      w.text(item.text);
      w.key("shortcut");
      w.text(item.shortcut);
      w.key("rule");
      w.text(ruleName(item.rule));
      w.close('}');
    }
    w.close(']');
    w.close('}');
  }
  w.close(']');

  w.key("accelerators");
  w.open('[');
  for (const Accelerator& a : kAccelerators) accelerator(w, a);
  w.close(']');
  w.key("close");
  accelerator(w, kCloseAccelerator);
  w.close('}');
  return w.out;
}

}  // namespace retrax
