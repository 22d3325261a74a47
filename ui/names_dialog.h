// The "Change Player Name(s)" dialog.
#pragma once

#include <QDialog>
#include <cstdint>
#include <string>

namespace retrax {

// Modal; true for OK with both names written back. The client size of the owner's view places it.
bool runPlayerNamesDialog(QWidget* owner, std::string& nameA, std::string& nameB, int32_t clientWidth,
                          int32_t clientHeight);

}  // namespace retrax
