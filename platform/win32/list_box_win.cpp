#include <windows.h>
#include <commctrl.h>

#include <stdexcept>
#include <string>

#include "platform/win32/late_bound_win.h"
#include "platform/win32/toolkit_internal_win.h"
#include "platform/win32/wide_win.h"

namespace tarnwick::forms {
namespace {

// The system's list box, with an optional tooltip. Until it has a window its rows and selection
// are kept here.
class Win32ListBox final : public HwndWidget<ListBox> {
 public:
  Win32ListBox(const ControlSite& site)
      : HwndWidget<ListBox>(site.definition),
        form_(site.form),
        container_(site.container),
        toolkit_(site.toolkit),
        fontSpec_(site.spec.font),
        font_(site.toolkit.font(site.spec.font, site.form.dpi())),
        caption_(site.spec.caption),
        toolTip_(site.spec.toolTip) {
    const FormControl& c = site.definition;
    if (makeAtBuild(site)) {
      attach(site.createWindow(L"LISTBOX", kStyle, WS_EX_CLIENTEDGE, nullptr));
      made();
    } else {
      unmade_ = Unmade{site.spec.visible, site.spec.enabled, Rect{c.left, c.top, c.left + c.width, c.top + c.height}};
    }
  }

  void append(const std::string& row) override {
    if (unmade_) {
      rows_.push_back(row);
      return;
    }
    if (!hwnd_) return;
    LRESULT r = SendMessageW(hwnd_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(toWide(row).c_str()));
    if (r == LB_ERR || r == LB_ERRSPACE)
      throw std::runtime_error("the list \"" + name() + "\" cannot take another row");
  }
  void clear() override {
    rows_.clear();
    selected_ = -1;
    if (hwnd_) SendMessageW(hwnd_, LB_RESETCONTENT, 0, 0);
  }
  int count() const override {
    if (unmade_) return static_cast<int>(rows_.size());
    return hwnd_ ? static_cast<int>(SendMessageW(hwnd_, LB_GETCOUNT, 0, 0)) : 0;
  }
  int selectedRow() const override {
    if (unmade_) return selected_;
    return hwnd_ ? static_cast<int>(SendMessageW(hwnd_, LB_GETCURSEL, 0, 0)) : -1;
  }
  void selectRow(int row) override {
    if (row < -1 || row >= count()) throw std::out_of_range("the list \"" + name() + "\" has no row " + std::to_string(row));
    if (unmade_) selected_ = row;
    else if (hwnd_) SendMessageW(hwnd_, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
  }
  std::string rowText(int row) const override {
    if (row < 0 || row >= count()) throw std::out_of_range("the list \"" + name() + "\" has no row " + std::to_string(row));
    if (unmade_) return rows_[static_cast<size_t>(row)];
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
    if (unmade_) {
      rows_[static_cast<size_t>(row)] = text;
      return;
    }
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
    if (unmade_) {
      rows_.erase(rows_.begin() + row);
      selected_ = -1;
      return;
    }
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

  // The system list sizes its rows from the font it is given.
  void dpiChanged() override {
    font_ = toolkit_.font(fontSpec_, form_.dpi());
    if (hwnd_) SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
  }

 private:
  static constexpr DWORD kStyle =
      WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | LBS_WANTKEYBOARDINPUT;

  // The window is there: its font, then the rows and selection kept meanwhile, and the tooltip
  // once there is a text to show (a tooltip is a top-level window, which under Wine costs
  // milliseconds to make, and most lists never show one).
  void made() {
    SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    if (!rows_.empty()) {
      ListUpdate update(*this);
      for (const std::string& row : rows_) append(row);
      if (selected_ >= 0) SendMessageW(hwnd_, LB_SETCURSEL, static_cast<WPARAM>(selected_), 0);
    }
    rows_.clear();
    rows_.shrink_to_fit();
    selected_ = -1;
    if (updates_ > 0) SendMessageW(hwnd_, WM_SETREDRAW, FALSE, 0);
    if (!toolTip_.empty()) createToolTip();
  }
  void unmadeChanged(const Rect&) override {
    if (unmade_->visible && container_.childrenMade()) makeWindow();
  }
  void containerShown() override {
    if (unmade_ && unmade_->visible) makeWindow();
  }
  void makeWindow() {
    const Unmade state = *unmade_;
    unmade_.reset();
    attach(createLaterWindow(container_, *this, L"LISTBOX", kStyle, WS_EX_CLIENTEDGE, nullptr, caption_, state.bounds,
                             state.visible, state.enabled));
    form_.adoptWindow(*this);
    made();
  }

  // The tooltip window belongs to the top-level window, which destroys it with itself.
  void createToolTip() {
    if (tip_ || !hwnd_ || !form_.hwnd()) return;
    // The common controls are loaded for the first tooltip, not at start: under Wine loading
    // them registers their classes and holds the first window back (a manifest's version 6
    // classes are found through the manifest either way).
    static const bool registered = [] {
      auto* init = lateBound<decltype(InitCommonControlsEx)>(L"comctl32.dll", "InitCommonControlsEx");
      INITCOMMONCONTROLSEX icc{sizeof icc, ICC_BAR_CLASSES};
      return init && init(&icc);
    }();
    if (!registered) return;
    tip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                           CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, form_.hwnd(), nullptr,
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
    info.hwnd = container_.containerWindow();
    info.uId = reinterpret_cast<UINT_PTR>(hwnd_);
    info.lpszText = text.data();
    SendMessageW(tip_, message, 0, reinterpret_cast<LPARAM>(&info));
  }

  Win32Form& form_;
  Container& container_;
  Win32Toolkit& toolkit_;
  FontSpec fontSpec_;
  HFONT font_;
  std::string caption_;
  std::string toolTip_;
  std::vector<std::string> rows_;  // while it has no window
  int selected_ = -1;
  HWND tip_ = nullptr;
  WNDPROC listProc_ = nullptr;
  int updates_ = 0;
};

}  // namespace

void buildListBox(const ControlSite& site) {
  auto list = std::make_unique<Win32ListBox>(site);
  Win32Node* node = list.get();
  site.adopt(std::move(list), node);
}

}  // namespace tarnwick::forms
