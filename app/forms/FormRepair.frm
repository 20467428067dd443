# The scan window: scan, stop, look at the findings, repair them, return. 786 x 557, no frame,
# no taskbar button, centred over the main window that owns it. Colours are 0x00BBGGRR in
# decimal: 255 red, 49152 green, 33023 orange, 16777215 white.
begin Form FormRepair 0 0 786 557
  caption = "Tarnwick"
  font = font("SimSun", 9)
  taskbar = false
  startposition = "owner"

  # Caption strip and exit button; their pictures are painted at start-up. The exit button's
  # normal picture is a tab stop, so Tab reaches it too.
  begin Label LabelCaption 32 8 96 12
    caption = "Tarnwick"
    transparent = true
  end
  begin Picture ImageCaption 32 0 700 25
  end
  begin Picture ImageExit 752 6 28 15
    index = 0
    tabstop = true
  end
  begin Picture ImageExit 752 6 28 15
    index = 1
    visible = false
  end
  begin Picture ImageExit 752 6 28 15
    index = 2
    visible = false
  end

  # The counts at the right of the banner.
  begin Label LabelErrorsCaption 632 56 56 12
    caption = "错误量："
    transparent = true
    font = font("SimSun", 9, bold)
  end
  begin Label lblStatus 688 48 90 24
    caption = "0"
    transparent = true
    forecolor = 255
    font = font("Verdana", 14.25, bold)
    wordwrap = false
  end
  begin Label LabelRepairedCaption 632 80 56 12
    caption = "已修复："
    transparent = true
    font = font("SimSun", 9, bold)
  end
  begin Label RepairCount 688 72 90 24
    caption = "0"
    transparent = true
    forecolor = 49152
    font = font("Verdana", 14.25, bold)
    wordwrap = false
  end

  # The status line on the orange bar.
  begin Label LabelScanningCaption 24 112 72 12
    caption = "正在扫描："
    transparent = true
    forecolor = 16777215
  end
  begin Label lblCurrentKey 96 112 661 12
    caption = "无"
    transparent = true
    forecolor = 16777215
  end

  # The error list: four lists side by side under their header bars. Each header comes just
  # before its list: accessibility names a list after the text before it.
  begin Label LabelHeaderError 56 152 96 12
    caption = "错误类型"
    transparent = true
    forecolor = 16777215
  end
  begin ListBox ListError 16 168 153 266
    caption = "错误类型"
  end
  begin Label LabelHeaderRoot 248 152 96 12
    caption = "错误源"
    transparent = true
    forecolor = 16777215
  end
  begin ListBox ListRoot 176 168 193 266
    caption = "错误源"
  end
  begin Label LabelHeaderKey 448 152 96 12
    caption = "错误项目"
    transparent = true
    forecolor = 16777215
  end
  begin ListBox ListKey 376 168 193 266
    caption = "错误项目"
  end
  begin Label LabelHeaderValue 640 152 96 12
    caption = "错误数据"
    transparent = true
    forecolor = 16777215
  end
  begin ListBox ListValue 576 168 193 266
    caption = "错误数据"
  end

  # The selected row: three lines between the lists (down to 434) and the buttons (from 488).
  begin Label LabelKeyCaption 24 440 64 12
    caption = "错误项目："
    transparent = true
  end
  begin Label LabelKey 88 440 676 12
    caption = ""
    transparent = true
    wordwrap = false
  end
  begin Label LabelValueCaption 24 456 64 12
    caption = "错误数据："
    transparent = true
  end
  begin Label LabelValue 88 457 676 12
    caption = ""
    transparent = true
    forecolor = 33023
    wordwrap = false
  end
  begin Label LabelMissingCaption 24 472 64 12
    caption = "缺少文件："
    transparent = true
  end
  begin Label LabelMissing 88 472 676 12
    caption = ""
    transparent = true
    wordwrap = false
  end

  begin Command CommandStart 24 488 121 25
    caption = "扫描"
    xptype = 2
  end
  begin Command CommandStop 160 488 121 25
    caption = "停止"
    xptype = 2
  end
  begin Command CommandRepair 416 488 153 25
    caption = "修复"
    xptype = 2
  end
  begin Command CommandReturn 664 488 97 25
    caption = "返回"
    xptype = 2
  end

  # The advertisement line, hidden until a text arrives.
  begin Label LabelAd 24 536 436 12
    caption = "ad"
    transparent = true
    forecolor = 33023
    handpointer = true
    visible = false
  end

  # Switched on by the window that opens this one: the scan starts by itself.
  begin Timer TimerRunScan 0 0 0 0
    interval = 100
    enabled = false
  end
  begin Timer TimerAd 0 0 0 0
    interval = 3000
  end
end
