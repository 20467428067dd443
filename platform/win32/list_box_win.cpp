#include <windows.h>
#include <commctrl.h>

#include <stdexcept>
#include <string>

#include "platform/win32/toolkit_internal_win.h"
#include "platform/win32/wide_win.h"

namespace tarnwick::forms {
namespace {

// The system's list box, with an optional tooltip.
class Win32ListBox final : public HwndWidget<ListBox> {
 public:
  Win32ListBox(const FormControl& d, const ControlSpec& spec) : HwndWidget<ListBox>(d), toolTip_(spec.toolTip) {}
  using HwndWidget<ListBox>::attach;

  void append(const std::string& row) override {
    if (!hwnd_) return;
    LRESULT r = SendMessageW(hwnd_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(toWide(row).c_str()));
    if (r == LB_ERR || r == LB_ERRSPACE)
      throw std::runtime_error("the list \"" + name() + "\" cannot take another row");
  }
  void clear() override {
    if (hwnd_) SendMessageW(hwnd_, LB_RESETCONTENT, 0, 0);
  }
  int count() const override {
    return hwnd_ ? static_cast<int>(SendMessageW(hwnd_, LB_GETCOUNT, 0, 0)) : 0;
  }
  int selectedRow() const override {
    return hwnd_ ? static_cast<int>(SendMessageW(hwnd_, LB_GETCURSEL, 0, 0)) : -1;
  }
  void selectRow(int row) override {
    if (row < -1 || row >= count()) throw std::out_of_range("the list \"" + name() + "\" has no row " + std::to_string(row));
    if (hwnd_) SendMessageW(hwnd_, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
  }
  std::string rowText(int row) const override {
    if (row < 0 || row >= count()) throw std::out_of_range("the list \"" + name() + "\" has no row " + std::to_string(row));
    LRESULT length = SendMessageW(hwnd_, LB_GETTEXTLEN, static_cast<WPARAM>(row), 0);
    if (length == LB_ERR) throw std::out_of_range("the list \"" + name() + "\" has no row " + std::to_string(row));
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    LRESULT got = SendMessageW(hwnd_, LB_GETTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(text.data()));
    text.resize(got == LB_ERR ? 0 : static_cast<size_t>(got));
    return fromWide(text);
  }
  // A list box has no call that changes a row: the row is replaced by a new one at its place,
  // and the selection put back.
  void setRowText(int row, const std::string& text) override {
    if (row < 0 || row >= count()) throw std::out_of_range("the list \"" + name() + "\" has no row " + std::to_string(row));
    const LRESULT selected = SendMessageW(hwnd_, LB_GETCURSEL, 0, 0);
    const LRESULT top = SendMessageW(hwnd_, LB_GETTOPINDEX, 0, 0);
    LRESULT r;
    {
      ListUpdate update(*this);
      SendMessageW(hwnd_, LB_DELETESTRING, static_cast<WPARAM>(row), 0);
      r = SendMessageW(hwnd_, LB_INSERTSTRING, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(toWide(text).c_str()));
      if (selected != LB_ERR) SendMessageW(hwnd_, LB_SETCURSEL, static_cast<WPARAM>(selected), 0);
      SendMessageW(hwnd_, LB_SETTOPINDEX, static_cast<WPARAM>(top), 0);
    }
    if (r == LB_ERR || r == LB_ERRSPACE)
      throw std::runtime_error("the list \"" + name() + "\" cannot take another row");
  }
  void removeRow(int row) override {
    if (row < 0 || row >= count()) throw std::out_of_range("the list \"" + name() + "\" has no row " + std::to_string(row));
    SendMessageW(hwnd_, LB_DELETESTRING, static_cast<WPARAM>(row), 0);
    SendMessageW(hwnd_, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  }
  std::string toolTipText() const override { return toolTip_; }
  void setToolTipText(const std::string& text) override {
    toolTip_ = text;
    if (!tip_ && !toolTip_.empty()) createToolTip();
    else updateTip(TTM_UPDATETIPTEXTW);
  }
  // A visible list box repaints itself and its scroll bar at every row change, which under Wine
  // costs far more than the change; with redraw off it is painted once, when the pump next runs.
  void beginUpdate() override {
    if (updates_++ == 0 && hwnd_) SendMessageW(hwnd_, WM_SETREDRAW, FALSE, 0);
  }
  void endUpdate() override {
    if (updates_ == 0) throw std::logic_error("the list \"" + name() + "\" ends an update it did not begin");
    if (--updates_ == 0 && hwnd_) {
      SendMessageW(hwnd_, WM_SETREDRAW, TRUE, 0);
      InvalidateRect(hwnd_, nullptr, TRUE);
    }
  }

  void notify(UINT code) override {
    if (code == LBN_SELCHANGE && onClick) onClick();
  }

  // The system's list box selects nothing on a right click: the row under the pointer is
  // selected here, as a left click would, before the menu.
  bool contextMenu(POINT at) override {
    if (!hwnd_ || !onContextMenu) return false;
    if (at.x == -1 && at.y == -1) {
      // From the keyboard: under the selected row, or at the list's corner.
      RECT place{};
      const LRESULT row = SendMessageW(hwnd_, LB_GETCURSEL, 0, 0);
      if (row == LB_ERR || SendMessageW(hwnd_, LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&place)) == LB_ERR) {
        place = RECT{0, 0, 0, 0};
      }
      at = POINT{place.left, place.bottom};
      ClientToScreen(hwnd_, &at);
    } else {
      POINT client = at;
      ScreenToClient(hwnd_, &client);
      const LRESULT hit = SendMessageW(hwnd_, LB_ITEMFROMPOINT, 0, MAKELPARAM(client.x, client.y));
      const int row = LOWORD(hit);
      if (HIWORD(hit) == 0 && row < count() && row != selectedRow()) {
        SendMessageW(hwnd_, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
        if (onClick) onClick();
      }
    }
    onContextMenu(Point{at.x, at.y});
    return true;
  }

  bool keyDown(int keyCode) override { return onKeyDown && onKeyDown(keyCode); }

  // The tooltip is made when the list first has a text to show: a tooltip is a top-level window,
  // which under Wine costs milliseconds to make, and most lists never show one.
  void setToolTipOwner(HWND topLevel, HWND container) {
    topLevel_ = topLevel;
    container_ = container;
    if (!toolTip_.empty()) createToolTip();
  }

 private:
  // The tooltip window belongs to the top-level window, which destroys it with itself.
  void createToolTip() {
    if (tip_ || !hwnd_ || !topLevel_) return;
    tip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                           CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, topLevel_, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
    if (!tip_) return;
    SendMessageW(tip_, TTM_SETMAXTIPWIDTH, 0, 600);
    updateTip(TTM_ADDTOOLW);
    // The tooltip hears the pointer through this relay rather than through TTF_SUBCLASS: the
    // common controls' subclassing reads a window property at every message the list gets,
    // which under Wine is a round trip to the server (about 100 us for every row added,
    // changed or counted, where the list itself takes under 2 us).
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(static_cast<WindowHandler*>(this)));
    listProc_ = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&relayProc)));
  }

  static LRESULT CALLBACK relayProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    auto* self = static_cast<Win32ListBox*>(WindowHandler::of(hwnd));
    const WNDPROC listProc = self->listProc_;
    if ((message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) || message == WM_MOUSELEAVE) {
      MSG relayed{hwnd, message, wParam, lParam, static_cast<DWORD>(GetMessageTime()), {}};
      SendMessageW(self->tip_, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relayed));
    } else if (message == WM_NCDESTROY) {
      SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(listProc));
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    }
    return CallWindowProcW(listProc, hwnd, message, wParam, lParam);
  }

  void updateTip(UINT message) {
    if (!tip_ || !hwnd_) return;
    std::wstring text = toWide(toolTip_);
    TOOLINFOW info{};
    info.cbSize = TTTOOLINFOW_V2_SIZE;  // understood by every comctl32, with or without a manifest
    info.uFlags = TTF_IDISHWND;
    info.hwnd = container_;
    info.uId = reinterpret_cast<UINT_PTR>(hwnd_);
    info.lpszText = text.data();
    SendMessageW(tip_, message, 0, reinterpret_cast<LPARAM>(&info));
  }

  std::string toolTip_;
  HWND topLevel_ = nullptr;
  HWND container_ = nullptr;
  HWND tip_ = nullptr;
  WNDPROC listProc_ = nullptr;
  int updates_ = 0;
};

}  // namespace

void buildListBox(const ControlSite& site) {
  auto list = std::make_unique<Win32ListBox>(site.definition, site.spec);
  list->attach(site.createWindow(L"LISTBOX", WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | LBS_WANTKEYBOARDINPUT,
                                 WS_EX_CLIENTEDGE, nullptr));
  SendMessageW(list->hwnd(), WM_SETFONT, reinterpret_cast<WPARAM>(site.toolkit.font(site.spec.font)), FALSE);
  list->setToolTipOwner(site.form.hwnd(), site.container.containerWindow());
  Win32Node* node = list.get();
  site.adopt(std::move(list), node);
}

}  // namespace tarnwick::forms
