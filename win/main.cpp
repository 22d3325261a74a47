// RETRAX on Windows: the main window, its menu and accelerators from the game's tables, and the message
// loop that hands each event to the game.
#include "win/windows_headers.h"

#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "game/tables.h"
#include "win/names_dialog.h"
#include "win/resource_ids.h"
#include "win/win_view.h"

namespace retrax {

namespace {

// The class registered in WinMain and used to create the main window.
constexpr wchar_t kWindowClass[] = L"RetraxMainWindow";
// A caption and a border, no system menu, no sizing: the window is closed with Alt+F4 or File > Exit.
constexpr DWORD kWindowStyle = WS_MAXIMIZE | WS_BORDER | WS_DLGFRAME;

// Created only after CreateWindowExW returns, so the messages sent during creation go to
// DefWindowProcW and WinMain sizes the backend itself.
std::unique_ptr<WinView> view;

double dpiScale(HWND window) {
  const UINT dpi = GetDpiForWindow(window);
  // 96 DPI is scale 1, so 144 DPI gives 1.5; 0 means the call failed.
  return dpi > 0 ? dpi / 96.0 : 1.0;
}

std::wstring wideOf(std::string_view text) { return toWide(std::string(text)); }

HMENU buildMenu() {
  HMENU bar = CreateMenu();
  for (const Menu& menu : kMenus) {
    HMENU popup = CreatePopupMenu();
    for (const MenuItem& item : menu.items) {
      // A command of 0 marks a separator.
      if (item.command == 0) {
        AppendMenuW(popup, MF_SEPARATOR, 0, nullptr);
        continue;
      }
      std::wstring text = wideOf(item.text);
      // Text after a tab is shown right-aligned in the menu, as the shortcut's label.
      if (!item.shortcut.empty()) text += L"\t" + wideOf(item.shortcut);
      AppendMenuW(popup, MF_STRING, static_cast<UINT_PTR>(item.command), text.c_str());
    }
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), wideOf(menu.title).c_str());
  }
  return bar;
}

ACCEL accelOf(const Accelerator& a) {
  // The key is read as a virtual-key code, with each modifier bit mapped to its accelerator flag.
  BYTE flags = FVIRTKEY;
  if (a.modifiers & mod::Shift) flags |= FSHIFT;
  if (a.modifiers & mod::Ctrl) flags |= FCONTROL;
  if (a.modifiers & mod::Alt) flags |= FALT;
  return ACCEL{flags, static_cast<WORD>(a.vk), static_cast<WORD>(a.command)};
}

HACCEL buildAccelerators() {
  std::vector<ACCEL> table;
  for (const Accelerator& a : kAccelerators) table.push_back(accelOf(a));
  // The close accelerator carries Exit, which command handles without asking the game.
  table.push_back(accelOf(kCloseAccelerator));
  return CreateAcceleratorTableW(table.data(), static_cast<int>(table.size()));
}

Rect logicalClient() {
  const Rect r = view->backend().logicalBounds();
  // The origin is forced to 0,0; only the far edges come from the backend.
  return Rect{0, 0, r.right, r.bottom};
}

void resize(HWND window, int32_t width, int32_t height) {
  const double old = view->backend().scale();
  view->backend().resize(width, height, dpiScale(window));
  // The old pixels are at the old scale: a new scale lays the screen out and paints it whole again.
  if (old != view->backend().scale()) view->game().mutableState().layoutReady = 0;
}

void command(HWND window, int32_t id) {
  if (id == cmd::AppExit) {
    DestroyWindow(window);
  } else if (id == cmd::AppAbout) {
    runAboutBox(window);
  } else if (view->game().commandEnabled(id)) {
    // A stale menu must not change a game: the item is asked again.
    view->game().command(id);
  }
}

// WM_SIZE passes the client area's width and height, not the window's.
LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!view) return DefWindowProcW(window, message, wParam, lParam);
  switch (message) {
    case WM_SIZE:
      resize(window, LOWORD(lParam), HIWORD(lParam));
      return 0;
    case WM_DPICHANGED: {
      const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
      SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                   suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
      // A monitor of another scale at the same size sends no WM_SIZE: the new scale is taken here.
      RECT client{};
      GetClientRect(window, &client);
      resize(window, client.right, client.bottom);
      InvalidateRect(window, nullptr, FALSE);
      return 0;
    }
    // Reporting the background as erased keeps Windows from filling the client area before
    // WM_PAINT copies the bitmap over it.
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(window, &ps);
      view->game().paint(logicalClient());
      // The flush shows what the game just painted; present then copies the whole invalid area,
      // which may have been uncovered without being drawn into.
      view->backend().flush();
      view->backend().present(ps.rcPaint);
      EndPaint(window, &ps);
      return 0;
    }
    case WM_KEYDOWN:
      view->game().keyDown(static_cast<int32_t>(wParam));
      break;
    case WM_LBUTTONDOWN:
      // The short casts keep negative coordinates negative instead of reading them as large
      // positives.
      view->game().leftButtonDown(view->backend().toLogical(static_cast<short>(LOWORD(lParam))),
                                  view->backend().toLogical(static_cast<short>(HIWORD(lParam))));
      break;
    case WM_TIMER:
      // Only timer 1 is the game's; any other is passed on.
      if (wParam != 1) return DefWindowProcW(window, message, wParam, lParam);
      view->game().timer();
      break;
    case WM_INITMENUPOPUP: {
      HMENU popup = reinterpret_cast<HMENU>(wParam);
      for (int i = 0, n = GetMenuItemCount(popup); i < n; ++i) {
        const UINT id = GetMenuItemID(popup, i);
        // Separators read as 0 and submenus as -1, and neither is a command.
        if (id == 0 || id == static_cast<UINT>(-1)) continue;
        EnableMenuItem(popup, id, MF_BYCOMMAND | (view->game().commandEnabled(static_cast<int32_t>(id)) ? MF_ENABLED : MF_GRAYED));
      }
      return 0;
    }
    case WM_COMMAND:
      // The low word is the command id, whether from a menu or an accelerator.
      command(window, LOWORD(wParam));
      break;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
  // What a handler drew is on screen before it returns.
  if (view) view->backend().flush();
  return 0;
}

}  // namespace

}  // namespace retrax

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  using namespace retrax;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  // Any change of size repaints the whole client area.
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = windowProc;
  wc.hInstance = instance;
  wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_RETRAX));
  wc.hIconSm = wc.hIcon;
  wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  wc.lpszClassName = kWindowClass;
  if (!RegisterClassExW(&wc)) return 1;

  HWND window = CreateWindowExW(0, kWindowClass, L"RETRAX", kWindowStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, nullptr, buildMenu(), instance, nullptr);
  if (!window) return 1;
  // The process id in the high bits keeps two runs started in the same second from sharing a seed.
  const auto seed = static_cast<uint64_t>(std::time(nullptr)) ^ (uint64_t{GetCurrentProcessId()} << 32);
  view = std::make_unique<WinView>(window, seed);
  RECT client{};
  GetClientRect(window, &client);
  // The WM_SIZE sent during creation found no view, so the backend gets its first size here.
  resize(window, client.right, client.bottom);
  HACCEL accelerators = buildAccelerators();

  ShowWindow(window, SW_SHOWMAXIMIZED);
  UpdateWindow(window);

  MSG msg;
  int status = 0;
  for (;;) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    // 0 means WM_QUIT, whose wParam is the 0 given to PostQuitMessage.
    if (got == 0) {
      status = static_cast<int>(msg.wParam);
      break;
    }
    if (got < 0) {
      status = 1;
      break;
    }
    // An accelerator key becomes a WM_COMMAND sent straight to the window, and the key message
    // itself is not dispatched.
    if (!TranslateAcceleratorW(window, accelerators, &msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  DestroyAcceleratorTable(accelerators);
  // The window is already destroyed; the view and its backend go before WinMain returns.
  view.reset();
  return status;
}
