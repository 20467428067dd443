#include "app/form_repair.h"

#include <iterator>

#include "app/row_actions.h"
#include "platform/system.h"
#include "repair/messages.h"
#include "repair/settings_store.h"
#include "scan/detection.h"

namespace tarnwick {
namespace {

constexpr const char* kScanFinished = "扫描结束。";
constexpr const char* kScanStopped = "扫描被中止。";
constexpr const char* kNoSystemDrive = "无法确定系统盘，未能扫描。";
constexpr const char* kScanFailed = "扫描因错误中止。";
constexpr const char* kMissingFileCaption = "缺少文件：";
constexpr const char* kMenuLeaveOut = "不修复此项";
constexpr const char* kMenuRepairRow = "修复此项";
constexpr const char* kMenuIgnore = "总是忽略此项";
constexpr const char* kMenuEditor = "在注册表编辑器中打开";
constexpr const char* kMenuCopy = "复制";
constexpr const char* kMenuExport = "导出列表…";
constexpr const char* kEditorNotStarted = "无法启动注册表编辑器。";
constexpr const char* kClipboardBusy = "剪贴板正被其他程序使用，未能复制。";
constexpr const char* kIgnoreFileUnreadable = "忽略列表文件无法完整读取，为免丢失其内容，未作任何修改：";
constexpr const char* kIgnoreFileNotWritten = "无法写入忽略列表文件：";
constexpr const char* kExportNotWritten = "无法写入文件：";

// A walk that failed part-way must not pass for a whole one: the list holds only what was
// found before the failure.
std::string failureText(size_t rows, int32_t reason, const std::string& detail) {
  std::string text = "扫描因错误中止，列表只含中止前找到的 " + std::to_string(rows) + " 个错误。";
  text += text::kLineBreak;
  text += "错误：";
  text += detail.empty() ? "代码 " + std::to_string(reason) : detail;
  return text;
}

std::string summaryText(size_t count) {
  const char* const lines[] = {
      "扫描结果：",
      nullptr,  // the count line
      "",
      "这些错误可能导致：",
      "1、系统缓慢；",
      "2、系统故障、电脑运行出错；",
      "3、网速慢；",
      "4、玩游戏出错；",
      "5、常用软件使用出错；",
      "等等...",
      "",
      "为了您的电脑系统能够正常使用，请立刻修复错误。",
  };
  std::string text;
  for (size_t i = 0; i < std::size(lines); ++i) {
    if (i != 0) text += text::kLineBreak;
    text += lines[i] != nullptr ? std::string(lines[i]) : "共发现： " + std::to_string(count) + " 个错误。";
  }
  return text;
}

}  // namespace

FormRepair::FormRepair(forms::Window& window, forms::Forms& toolkit, Ports& ports, Shell& shell)
    : window_(window),
      toolkit_(toolkit),
      ports_(ports),
      shell_(shell),
      start_(window.get<forms::Button>("CommandStart")),
      stop_(window.get<forms::Button>("CommandStop")),
      repairButton_(window.get<forms::Button>("CommandRepair")),
      return_(window.get<forms::Button>("CommandReturn")),
      listError_(window.get<forms::ListBox>("ListError")),
      listRoot_(window.get<forms::ListBox>("ListRoot")),
      listKey_(window.get<forms::ListBox>("ListKey")),
      listValue_(window.get<forms::ListBox>("ListValue")),
      status_(window.get<forms::Label>("lblStatus")),
      repairCount_(window.get<forms::Label>("RepairCount")),
      currentKey_(window.get<forms::Label>("lblCurrentKey")),
      labelKey_(window.get<forms::Label>("LabelKey")),
      labelValue_(window.get<forms::Label>("LabelValue")),
      labelMissing_(window.get<forms::Label>("LabelMissing")),
      timerRunScan_(window.get<forms::Timer>("TimerRunScan")),
      taskbar_(window, ports.system),
      session_(ports, *this),
      repair_(ports, *this) {
  session_.setIgnored([this](const ValueIdentity& id) { return ignored_.contains(id); });
  start_.onClick = [this] { commandStartClick(); };
  stop_.onClick = [this] { commandStopClick(); };
  repairButton_.onClick = [this] { commandRepairClick(); };
  return_.onClick = [this] { commandReturnClick(); };
  for (forms::ListBox* list : {&listError_, &listRoot_, &listKey_, &listValue_}) {
    list->onClick = [this, list] { listClick(*list); };
    list->onContextMenu = [this](Point at) { rowMenu(at); };
    list->onKeyDown = [this](int keyCode) { return keyCode == forms::kKeySpace && spaceOnRow(); };
  }
  timerRunScan_.onTick = [this] { timerRunScanTick(); };
  window_.onCloseRequest = [this] { closeRequest(); };
  window_.onKeyDown = [this](int keyCode, int modifiers) {
    if (keyCode != forms::kKeyEscape || modifiers != 0) return false;
    commandReturnClick();
    return true;
  };
}

void FormRepair::load() {
  repairButton_.setEnabled(false);
  stop_.setEnabled(false);
  window_.get<forms::Label>("LabelAd").setVisible(false);
  showSelectedRow(std::nullopt);
  // A missing history.log is an empty history; the session yields after every line read.
  session_.loadHistory();
  // Likewise a missing ignore list; one that cannot be read ignores nothing.
  ignored_.load(ports_);
}

void FormRepair::commandStartClick() {
  // Start is disabled while a repair runs; a click that still gets here must not empty the list
  // the repair reads.
  if (repair_.running()) return;
  if (session_.running()) {
    // The stopped walk is still unwinding below this handler: start once it has returned.
    pendingStart_ = true;
    return;
  }
  do {
    pendingStart_ = false;
    runStart();
  } while (pendingStart_ && !pendingClose_ && !window_.closed());
  if (pendingClose_) {
    pendingClose_ = false;
    window_.close();
  }
}

void FormRepair::runStart() {
  repairCount_.setCaption("0");
  status_.setCaption("0");
  listError_.clear();
  listRoot_.clear();
  listKey_.clear();
  listValue_.clear();
  list_.clear();
  // The lines under the lists describe a row of the old list.
  showSelectedRow(std::nullopt);
  rowsShown_ = 0;
  marksPending_.clear();
  countPending_.reset();
  start_.setEnabled(false);
  stop_.setEnabled(true);
  repairButton_.setEnabled(false);
  // Until the walk has counted the first root's top-level keys there is nothing to estimate from.
  taskbar_.indeterminate();
  if (session_.start() == ScanStart::NoSystemDrive) {
    // Without the designator the search text would match every value: nothing is scanned.
    taskbar_.clear();
    start_.setEnabled(true);
    stop_.setEnabled(false);
    window_.messageBox(kNoSystemDrive, forms::MessageIcon::Warning, forms::MessageButtons::Ok);
  }
}

void FormRepair::commandStopClick() {
  showRows();  // ErrorCount below is the count on screen at the click
  start_.setEnabled(true);
  stop_.setEnabled(false);
  enableRepairIfRows();
  session_.stop();
  toolkit_.doEvents();
  const std::string ini = appFilePath(ports_.system, kIniFileName);
  WriteIniString(ports_.profile, ini, kSectionRecords, kKeyErrorCount, status_.caption());
  toolkit_.doEvents();
  WriteIniString(ports_.profile, ini, kSectionRecords, kKeyLastScanTime,
                 ports_.system.generalDateTimeText());
}

void FormRepair::commandRepairClick() {
  if (repair_.running()) return;
  // The repair yields once per row; Start would empty the list it reads, and a second Repair
  // would run inside the first. Both stay off until it is done.
  const bool startWas = start_.enabled();
  const bool repairWas = repairButton_.enabled();
  start_.setEnabled(false);
  repairButton_.setEnabled(false);
  repairRowsDone_ = 0;
  repairRows_ = 0;
  for (size_t i = 0; i < list_.size(); ++i) repairRows_ += list_.leftOut(i) ? 0 : 1;
  taskbar_.show(0);
  repair_.run(list_);
  taskbar_.clear();  // also after a backup that failed, which ends the repair before any row
  showRows();
  if (!window_.closed()) {
    start_.setEnabled(startWas);
    repairButton_.setEnabled(repairWas);
  }
}

void FormRepair::listClick(forms::ListBox& clicked) {
  showRows();
  const int row = clicked.selectedRow();
  if (row < 0 || row >= listKey_.count() || static_cast<size_t>(row) >= list_.size()) return;
  const std::string& missingFile = list_.row(static_cast<size_t>(row)).missingFile;
  if (&clicked == &listValue_ && !missingFile.empty()) {
    clicked.setToolTipText(clicked.rowText(row) + text::kLineBreak + kMissingFileCaption + missingFile);
  } else if (&clicked != &listError_) {
    clicked.setToolTipText(clicked.rowText(row));
  }
  // Selecting raises no click, so the other lists simply follow.
  for (forms::ListBox* list : {&listError_, &listRoot_, &listKey_, &listValue_}) list->selectRow(row);
  showSelectedRow(static_cast<size_t>(row));
}

void FormRepair::showSelectedRow(std::optional<size_t> row) {
  labelKey_.setCaption(row ? listKey_.rowText(static_cast<int>(*row)) : "");
  labelValue_.setCaption(row ? listValue_.rowText(static_cast<int>(*row)) : "");
  labelMissing_.setCaption(row ? list_.row(*row).missingFile : "");
}

// The menu of a row: leave it out of this repair (or put it back), ignore its value for good,
// open its key in the registry editor, copy it, export the list. While a scan or a repair works
// on the list only the two that leave it alone are offered.
void FormRepair::rowMenu(Point at) {
  showRows();
  const int selected = listError_.selectedRow();
  if (selected < 0 || static_cast<size_t>(selected) >= list_.size()) return;
  const size_t row = static_cast<size_t>(selected);
  const bool busy = scanning() || session_.running() || repair_.running();
  enum class Action { LeftOut, Ignore, Editor, Copy, Export };
  std::vector<std::pair<Action, forms::MenuItem>> menu;
  if (!busy) {
    menu.push_back({Action::LeftOut,
                    {list_.leftOut(row) ? kMenuRepairRow : kMenuLeaveOut, list_.mark(row) == RowMark::None}});
    menu.push_back({Action::Ignore, {kMenuIgnore, true}});
  }
  menu.push_back({Action::Editor, {kMenuEditor, true}});
  menu.push_back({Action::Copy, {kMenuCopy, true}});
  if (!busy) menu.push_back({Action::Export, {kMenuExport, true}});
  std::vector<forms::MenuItem> items;
  for (const auto& entry : menu) items.push_back(entry.second);
  const int chosen = window_.popupMenu(items, at);
  if (chosen < 0 || static_cast<size_t>(chosen) >= menu.size() || window_.closed()) return;
  switch (menu[static_cast<size_t>(chosen)].first) {
    case Action::LeftOut: toggleLeftOut(row); break;
    case Action::Ignore: ignoreRow(row); break;
    case Action::Editor:
      if (openInRegistryEditor(ports_, shell_, list_.row(row)) != ShellOpenStatus::Started) warn(kEditorNotStarted);
      break;
    case Action::Copy:
      if (!window_.setClipboardText(rowClipboardText(list_.row(row)))) warn(kClipboardBusy);
      break;
    case Action::Export: exportList(); break;
  }
}

// Space leaves the selected row out or puts it back, where the menu would offer it.
bool FormRepair::spaceOnRow() {
  showRows();
  const int selected = listError_.selectedRow();
  if (selected < 0 || static_cast<size_t>(selected) >= list_.size()) return false;
  const size_t row = static_cast<size_t>(selected);
  if (scanning() || session_.running() || repair_.running() || list_.mark(row) != RowMark::None) return true;
  toggleLeftOut(row);
  return true;
}

void FormRepair::toggleLeftOut(size_t row) {
  list_.setLeftOut(row, !list_.leftOut(row));
  listError_.setRowText(static_cast<int>(row), list_.errorColumnText(row));
}

// Kept by the value's identity, so a value listed twice (by its name and by its data) goes
// from the list whole; the file is read again first, so what another writer added stays.
void FormRepair::ignoreRow(size_t row) {
  const RowTarget target = targetOf(list_.row(row));
  if (!target.valid) return;
  const IgnoreList::Loaded loaded = ignored_.load(ports_);
  if ((loaded.status != FileStatus::Ok && loaded.status != FileStatus::NotFound) || loaded.malformedLines != 0) {
    // Saving would drop what could not be read.
    warn(kIgnoreFileUnreadable + appFilePath(ports_.system, kIgnoreFileName));
    return;
  }
  ignored_.add(target.id);
  if (ignored_.save(ports_) != FileStatus::Ok) {
    ignored_.remove(target.id);
    warn(kIgnoreFileNotWritten + appFilePath(ports_.system, kIgnoreFileName));
    return;
  }
  {
    forms::ListUpdate update({&listError_, &listRoot_, &listKey_, &listValue_});
    for (size_t i = list_.size(); i-- > 0;) {
      const RowTarget t = targetOf(list_.row(i));
      if (!t.valid || !(t.id == target.id)) continue;
      list_.remove(i);
      for (forms::ListBox* list : {&listError_, &listRoot_, &listKey_, &listValue_}) {
        list->removeRow(static_cast<int>(i));
      }
      --rowsShown_;
    }
  }
  status_.setCaption(std::to_string(list_.size()));
  showSelectedRow(std::nullopt);
  enableRepairIfRows();
}

void FormRepair::exportList() {
  const std::vector<forms::FileType> types = {{"CSV 文件 (*.csv)", "*.csv", "csv"}, {"文本文件 (*.txt)", "*.txt", "txt"}};
  const std::optional<forms::SaveChoice> choice = window_.saveFileDialog("错误列表.csv", types);
  if (!choice) return;
  const ExportFormat format = choice->type == 0 ? ExportFormat::Csv : ExportFormat::Text;
  if (ports_.files.writeFile(choice->path, exportRows(list_, format)) != FileStatus::Ok) {
    warn(kExportNotWritten + choice->path);
  }
}

void FormRepair::warn(const std::string& text) {
  window_.messageBox(text, forms::MessageIcon::Warning, forms::MessageButtons::Ok);
}

void FormRepair::timerRunScanTick() {
  commandStartClick();
  timerRunScan_.setEnabled(false);
}

void FormRepair::closeRequest() {
  if (scanning()) {
    window_.messageBox(text::kStopScanFirst, forms::MessageIcon::Warning, forms::MessageButtons::Ok);
    return;
  }
  if (repair_.running()) {
    window_.messageBox(text::kWaitForRepair, forms::MessageIcon::Warning, forms::MessageButtons::Ok);
    return;
  }
  if (session_.running()) {
    // Stopped, still unwinding: the window must outlive the walk on its stack.
    pendingClose_ = true;
    return;
  }
  window_.close();
}

void FormRepair::findingAdded(const Finding& finding) { list_.add(finding); }

void FormRepair::errorCountChanged(size_t count) { countPending_ = count; }

// The lists and lblStatus follow list_ in batches: at a pump once the list interval has passed,
// and before anything that reads them, shows a message or ends a scan or a repair. A batch goes
// in with the lists' painting held: under Wine a list that paints redraws its scroll bar at once
// at every row change, and even once per batch that costs about 8 ms, many times what a row of
// the walk or of the repair costs, so the batches are also kept a few times a second.
void FormRepair::showRows() {
  const bool newRows = rowsShown_ < list_.size();
  if (newRows || !marksPending_.empty()) {
    std::vector<forms::ListBox*> lists{&listError_};
    if (newRows) lists = {&listError_, &listRoot_, &listKey_, &listValue_};
    forms::ListUpdate update(std::move(lists));
    for (; rowsShown_ < list_.size(); ++rowsShown_) {
      const Finding& f = list_.row(rowsShown_);
      listError_.append(list_.errorColumnText(rowsShown_));
      listRoot_.append(f.root);
      listKey_.append(f.key);
      listValue_.append(f.value);
    }
    for (size_t row : marksPending_) {
      if (row < rowsShown_) listError_.setRowText(static_cast<int>(row), list_.errorColumnText(row));
    }
    marksPending_.clear();
  }
  if (countPending_) {
    status_.setCaption(std::to_string(*countPending_));
    countPending_.reset();
  }
}

void FormRepair::currentKeyChanged(const std::string& fullKeyName) {
  currentKey_.setCaption(fullKeyName);
}

void FormRepair::walkProgressed(const WalkProgress& progress) {
  if (const std::optional<double> share = walkShareDone(progress)) taskbar_.show(*share);
}

void FormRepair::pump() {
  const double now = ports_.system.monotonicSeconds();
  if (pumpInterval_ > 0 && now < nextPump_) return;
  nextPump_ = now + pumpInterval_;
  if (now >= nextListUpdate_) {
    nextListUpdate_ = now + listInterval_;
    showRows();
  }
  toolkit_.doEvents();
}

void FormRepair::doEvents() { pump(); }

void FormRepair::scanFinished(int32_t reason) {
  showRows();
  taskbar_.clear();
  // A user who went to other work while the scan ran hears that it has ended.
  window_.flashTaskbarButton();
  if (reason == kReasonStopped) {
    currentKey_.setCaption(kScanStopped);
  } else {
    currentKey_.setCaption(reason == kReasonCompleted ? kScanFinished : kScanFailed);
    start_.setEnabled(true);
    stop_.setEnabled(false);
    enableRepairIfRows();
  }
  if (reason != kReasonCompleted && reason != kReasonStopped) {
    // The records say what the user saw: the partial count, as a stop would have written it.
    writeScanRecords();
    window_.messageBox(failureText(list_.size(), reason, session_.failureText()),
                       forms::MessageIcon::Warning, forms::MessageButtons::Ok);
    return;
  }
  if (list_.size() > 0) {
    window_.messageBox(summaryText(list_.size()), forms::MessageIcon::Information,
                       forms::MessageButtons::Ok);
  }
}

void FormRepair::writeScanRecords() {
  const std::string ini = appFilePath(ports_.system, kIniFileName);
  WriteIniString(ports_.profile, ini, kSectionRecords, kKeyErrorCount, status_.caption());
  WriteIniString(ports_.profile, ini, kSectionRecords, kKeyLastScanTime,
                 ports_.system.generalDateTimeText());
}

void FormRepair::enableRepairIfRows() { repairButton_.setEnabled(list_.size() > 0); }

MessageAnswer FormRepair::showMessage(const Message& message) {
  showRows();  // the window behind the message shows where the repair stands
  return window_.messageBox(message.text, message.icon, message.buttons);
}

void FormRepair::rowMarked(size_t row, RowMark) {
  marksPending_.push_back(row);
  ++repairRowsDone_;
  if (repairRows_ > 0) taskbar_.show(static_cast<double>(repairRowsDone_) / static_cast<double>(repairRows_));
}

// Raised once every row is done, before the summary waits for the user.
void FormRepair::repairCountSet(size_t count) {
  taskbar_.clear();
  showRows();
  repairCount_.setCaption(std::to_string(count));
}

void FormRepair::statusTextSet(const std::string& text) { currentKey_.setCaption(text); }

}  // namespace tarnwick
