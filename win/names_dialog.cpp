// The names dialog and the About box over their dialog templates.
#include "win/names_dialog.h"

#include <algorithm>
#include <utility>

#include "game/tables.h"
#include "game/types.h"
#include "win/resource_ids.h"

namespace retrax {

namespace {

// Pixels between the owner's client height and the dialog's bottom edge.
constexpr int kBelowClientBottom = 40;

// One run's state. It lives on runPlayerNamesDialog's stack for the whole modal loop, and
// namesProc reaches it through DWLP_USER.
struct NamesRun {
  std::wstring nameA, nameB;
  int32_t clientWidth, clientHeight;
  std::wstring accepted[2];  // each box's text as last accepted: the one an edit starts from
};

// Views wide text as UTF-16 without copying; wchar_t is a 16-bit UTF-16 unit on Windows.
std::u16string_view u16(const std::wstring& text) { return {reinterpret_cast<const char16_t*>(text.data()), text.size()}; }

// Puts the right edge at clientWidth and the bottom at clientHeight + 40, then clamps into the
// nearest monitor's work area. The std::max keeps each clamp range valid when the dialog is larger
// than the area, which pins it to the left or top edge.
void place(HWND dialog, const NamesRun& run) {
  RECT frame{};
  GetWindowRect(dialog, &frame);
  const int w = frame.right - frame.left, h = frame.bottom - frame.top;
  int x = run.clientWidth - w;
  int y = run.clientHeight + kBelowClientBottom - h;
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  if (GetMonitorInfoW(MonitorFromWindow(dialog, MONITOR_DEFAULTTONEAREST), &monitor)) {
    const RECT& area = monitor.rcWork;
    x = std::clamp(x, static_cast<int>(area.left), std::max<int>(area.left, area.right - w));
    y = std::clamp(y, static_cast<int>(area.top), std::max<int>(area.top, area.bottom - h));
  }
  MoveWindow(dialog, x, y, w, h, TRUE);
}

std::wstring itemText(HWND dialog, int id) {
  HWND edit = GetDlgItem(dialog, id);
  const int n = GetWindowTextLengthW(edit);
  // One extra unit for the terminator GetWindowTextW writes, trimmed again below; an empty box
  // gives an empty string.
  std::wstring text(static_cast<size_t>(n) + 1, L'\0');
  GetWindowTextW(edit, text.data(), n + 1);
  text.resize(static_cast<size_t>(n));
  return text;
}

// Every change to a box goes through the edit rule: what does not fit is taken back at once.
void limitEdit(HWND dialog, int id, std::wstring& accepted) {
  const std::wstring now = itemText(dialog, id);
  // SetDlgItemTextW below raises EN_CHANGE again. By then accepted already holds the new text, so
  // that nested call returns here.
  if (now == accepted) return;
  size_t cursor = 0;
  // accepted is the text before this edit and now is the text after it.
  const std::u16string limited = limitNameEdit(u16(accepted), u16(now), kMaxNameCharacters, cursor);
  accepted.assign(reinterpret_cast<const wchar_t*>(limited.data()), limited.size());
  // The edit fitted as made: the box already shows it and the caret stays where the user left it.
  if (accepted == now) return;
  SetDlgItemTextW(dialog, id, accepted.c_str());
  // The caret goes to the end of what was kept of the insertion.
  SendDlgItemMessageW(dialog, id, EM_SETSEL, cursor, cursor);
}

INT_PTR CALLBACK namesProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null until WM_INITDIALOG stores the pointer; only WM_COMMAND reads it.
  auto* run = reinterpret_cast<NamesRun*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      run = reinterpret_cast<NamesRun*>(lParam);
      // Stored before the boxes are filled, because SetDlgItemTextW below calls back into this
      // procedure with EN_CHANGE.
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      for (const auto& [id, name] : {std::pair{IDC_NAME_A, &run->nameA}, std::pair{IDC_NAME_B, &run->nameB}}) {
        // Caps each box at kMaxNameCodeUnits units, so the edit rule never scans an unbounded
        // paste.
        SendDlgItemMessageW(dialog, id, EM_LIMITTEXT, kMaxNameCodeUnits, 0);
        // The index is the control id minus IDC_NAME_A, so A is 0 and B is 1. accepted is set
        // before the text so that the EN_CHANGE from the next line finds them equal and leaves a
        // given name uncut, even one over 20 characters.
        run->accepted[id - IDC_NAME_A] = *name;
        SetDlgItemTextW(dialog, id, name->c_str());
      }
      place(dialog, *run);
      return TRUE;
    case WM_COMMAND:
      if (HIWORD(wParam) == EN_CHANGE && (LOWORD(wParam) == IDC_NAME_A || LOWORD(wParam) == IDC_NAME_B)) {
        limitEdit(dialog, LOWORD(wParam), run->accepted[LOWORD(wParam) - IDC_NAME_A]);
        return TRUE;
      }
      // Names that came in too long are not cut when the dialog opens, so OK checks both boxes
      // again and keeps the dialog open on the first one over.
      if (LOWORD(wParam) == IDOK) {
        for (int id : {IDC_NAME_A, IDC_NAME_B}) {
          // A name given longer than the box takes (none the dialog made) is refused, not cut.
          if (characterCount(u16(itemText(dialog, id))) > kMaxNameCharacters) {
            MessageBoxW(dialog, L"Please enter no more than 20 characters.", L"RETRAX", MB_OK | MB_ICONEXCLAMATION);
            SetFocus(GetDlgItem(dialog, id));
            return TRUE;
          }
        }
        // Read only after both boxes passed, so a refused OK leaves run's names as given.
        run->nameA = itemText(dialog, IDC_NAME_A);
        run->nameB = itemText(dialog, IDC_NAME_B);
        EndDialog(dialog, IDOK);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

INT_PTR CALLBACK aboutProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) {
    // The version label and notice come from UTF-8 constants and are widened for the wide API.
    SetDlgItemTextW(dialog, IDC_ABOUT_VERSION, (L"RETRAX Version " + toWide(std::string(kVersionLabel))).c_str());
    SetDlgItemTextW(dialog, IDC_ABOUT_NOTICE, toWide(std::string(kAboutNotice)).c_str());
    return TRUE;
  }
  if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
    EndDialog(dialog, LOWORD(wParam));
    return TRUE;
  }
  return FALSE;
}

}  // namespace

// The first call only measures and the second converts into a buffer of that size. Empty input
// returns early, and a measuring failure (n of 0 or less) also yields an empty string.
std::wstring toWide(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(std::max(n, 0)), L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

// Same two-call pattern as toWide, in the other direction.
std::string toUtf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                    nullptr);
  std::string out(static_cast<size_t>(std::max(n, 0)), '\0');
  if (n > 0)
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

bool runPlayerNamesDialog(HWND owner, std::string& nameA, std::string& nameB, int32_t clientWidth,
                          int32_t clientHeight) {
  NamesRun run{toWide(nameA), toWide(nameB), clientWidth, clientHeight, {}};
  // Any result but IDOK, including a failure to create the dialog, leaves both names unchanged.
  if (DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_NAMES), owner, namesProc,
                      reinterpret_cast<LPARAM>(&run)) != IDOK) {
    return false;
  }
  // Written back only after OK, converted from the dialog's wide text.
  nameA = toUtf8(run.nameA);
  nameB = toUtf8(run.nameB);
  return true;
}

void runAboutBox(HWND owner) {
  DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_ABOUT), owner, aboutProc, 0);
}

}  // namespace retrax
