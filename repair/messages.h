#pragma once
// Every text the repair side shows the user, in one place: the scan window's repair and
// Return, the restore page, the settings and records pages, and the command line that reuses
// them. Texts are UTF-8; message boxes join lines with CR LF.
#include <string>

namespace tarnwick::text {

inline constexpr const char* kAppTitle = "Tarnwick";
inline constexpr const char* kLineBreak = "\r\n";

// Scan window: repair and Return.
inline constexpr const char* kCreatingBackup = "正在创建备份...";
// The status line once the repair's loop is done: it no longer reads "creating a backup".
inline constexpr const char* kRepairFinished = "修复结束。";
inline constexpr const char* kBackupFile = "Backup file:";
inline constexpr const char* kErrorsRepaired = " 个错误已修复。";
inline constexpr const char* kErrorsFailed = " 个错误修复失败，未能删除。";
inline constexpr const char* kErrorsLeftOut = " 个错误按您的选择未修复。";
inline constexpr const char* kErrorsSkipped = " 个错误已跳过（扫描后数据已变化或文件已存在）。";
inline constexpr const char* kErrorsNotBackedUp =
    " 个错误未备份，未修复（无法读取，或备份文件无法准确保存其名称或数据），仍保留在注册表中：";
inline constexpr const char* kRowsNotLogged =
    " 个已修复的错误未写入 history.log（数据含换行或无法按本机代码页保存的字符）。";
inline constexpr const char* kRecordsNotWritten = "无法把修复个数写入设置文件：";
inline constexpr const char* kHistoryNotWritten = "无法写入修复记录 history.log，下次扫描可能再次列出已修复的项目。";
inline constexpr const char* kBackupFailed = "备份失败，未修改注册表。";
inline constexpr const char* kBackupFolderFailed = "无法创建备份文件夹：";
inline constexpr const char* kBackupWriteFailed = "无法写入备份文件：";
inline constexpr const char* kBackupCheckFailed = "备份文件读回校验不符：";
inline constexpr const char* kStopScanFirst = "请停止扫描后再退出。";
inline constexpr const char* kWaitForRepair = "请等待修复完成后再退出。";

// Row marks in the error-type column.
inline constexpr const char* kMarkRepaired = "已修复";
inline constexpr const char* kMarkFailed = "修复失败";
inline constexpr const char* kMarkSkipped = "已跳过";
inline constexpr const char* kMarkNotBackedUp = "未备份，未修复";
inline constexpr const char* kMarkLeftOut = "不修复";

// Restore page.
inline constexpr const char* kNothingToDelete = "没有文件可删除。";
inline constexpr const char* kConfirmDeleteBefore = "确定要删除：";
inline constexpr const char* kConfirmDeleteAfter = "吗？";
inline constexpr const char* kNothingToRestore = "没有备份文件可用于恢复。";
inline constexpr const char* kSelectBackupFirst = "请先选择一个备份文件。";
inline constexpr const char* kDeleteFailed = "无法删除文件：";
inline constexpr const char* kNoRegHandler =
    "系统中没有可以打开注册表文件的程序。\r\n是否由 Tarnwick 直接导入此备份文件？";
inline constexpr const char* kRestoredBefore = "已从备份恢复 ";
inline constexpr const char* kRestoredAfter = " 个值。";
inline constexpr const char* kRestoreNotDone = "备份未能恢复，无法写入注册表：";
inline constexpr const char* kRegistryUnchanged = "注册表未作任何修改。";
inline constexpr const char* kValuesPutBackBefore = "已写入的 ";
inline constexpr const char* kValuesPutBackAfter = " 个值均已改回原样。";
inline constexpr const char* kValuesNotPutBack = " 个已写入的值无法改回原样：";
inline constexpr const char* kKeysKeptBefore = "恢复时新建的 ";
inline constexpr const char* kKeysKeptAfter = " 个注册表项（连同为其新建的上级项）仍保留。";
inline constexpr const char* kBackupIsLink = "这是一个链接，不是备份文件，未作任何修改：";
inline constexpr const char* kBackupNotAFile = "这不是一个文件，未作任何修改：";
inline constexpr const char* kBackupOutsideFolder = "此文件实际不在备份文件夹中，未作任何修改：";
inline constexpr const char* kBackupNotChecked = "无法检查此文件，未作任何修改：";
inline constexpr const char* kBackupUnreadable = "无法读取备份文件，注册表未作任何修改：";
inline constexpr const char* kBackupMalformed = "备份文件格式不正确，注册表未作任何修改：";
inline constexpr const char* kBackupNotOurs = "备份文件含有删除注册表项的内容，不是本程序写的备份，未作任何修改：";
inline constexpr const char* kLineNumberBefore = "（第 ";
inline constexpr const char* kLineNumberAfter = " 行）";

// Command line only: the questions the windows ask with their own controls.
inline constexpr const char* kConfirmRepairBefore = "修复以上 ";
inline constexpr const char* kConfirmRepairAfter = " 个错误吗？";
inline constexpr const char* kConfirmImport = "确定要将此备份文件导入注册表吗？";
inline constexpr const char* kCancelled = "已取消，未作任何修改。";
inline constexpr const char* kNoErrorsFound = "没有发现错误。";
inline constexpr const char* kBackupNotFound = "找不到备份文件：";
inline constexpr const char* kSettingsNotWritten = "无法写入设置文件：";
inline constexpr const char* kYes = "是";
inline constexpr const char* kNo = "否";
inline constexpr const char* kStoredValueInvalid = "（ro.ini 中的值无效或未设置，按“是”处理）";
inline constexpr const char* kIgnoreAdded = "已加入忽略列表：";
inline constexpr const char* kIgnoreAlready = "已在忽略列表中，未作任何修改：";
inline constexpr const char* kIgnoreRemoved = "已从忽略列表移除：";
inline constexpr const char* kIgnoreNotListed = "不在忽略列表中，未作任何修改：";

// Settings and records pages.
inline constexpr const char* kBackupBeforeFixCaption = "修复错误前进行备份";
inline constexpr const char* kLastScanTimeCaption = "上次扫描时间：";
inline constexpr const char* kErrorCountCaption = "错误个数：";
inline constexpr const char* kFixedCountCaption = "已修复错误：";
inline constexpr const char* kIgnoredCaption = "忽略的项目";
inline constexpr const char* kSelectIgnoredFirst = "请先选择要移除的项目。";
inline constexpr const char* kIgnoreUnreadable = "无法读取忽略列表文件，未作任何修改：";
inline constexpr const char* kIgnoreNotWritten = "无法写入忽略列表文件，列表未作任何修改：";
// A save writes only the lines that read as values: one that does not would be lost.
inline constexpr const char* kIgnoreUnreadLinesBefore = "忽略列表文件中有 ";
inline constexpr const char* kIgnoreUnreadLinesAfter = " 行无法读取；为免丢失这些行，未作任何修改：";

}  // namespace tarnwick::text
