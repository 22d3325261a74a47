// The tables as one JSON document, for front ends that are not C++ (the web page builds its menus from it).
#pragma once

#include <string>

namespace retrax {

// {"version", "aboutNotice", "roundPauseMs", "difficulties":[{level,name,strokes,points,command}],
//  "sounds":[{id,file,blocks}], "keys":[{vk,code,label}],
//  "menus":[{title,items:[{command,text,shortcut,rule}]}] (command 0: a separator; rule "always", "never"
//  or "otherDifficulty"), "accelerators":[{modifiers,vk,command}] (modifiers: 1 Shift, 2 Ctrl, 4 Alt),
//  "close":{modifiers,vk,command}}
std::string tablesJson();

}  // namespace retrax
